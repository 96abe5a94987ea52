// The settings a trial tab reads for a session on the practice centre, set
// in memory as a configuration load sets them, for tabs run in the test's
// own process.
#pragma once

#include "TrialSite.h"
#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>

namespace SiteSession {

// The centre's login page, lists and item pages; the tab logs in by itself
// as `user` and the clicker clicks with the real pointer.
inline void autoLogin(const TrialSite& site, const QString& user, const QString& password)
{
    G_EXENAME = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    G_MAIN_LURL = site.loginUrl();
    G_MAIN_SHOUURL = site.manualListUrl();
    G_MAIN_MOURL = site.listTemplateUrl();
    G_MAIN_ITEMPREFIXES = site.itemPagePrefixes();
    G_MAIN_AUTOLOGIN = 1;
    G_MAIN_LGUSER = user;
    G_MAIN_LGPASSWD = password;
    G_MAIN_SHOWCURSOR = 1;
}

// A copy of the delivered configuration `delivered` in `folder`, pointed at
// the centre and logging in by itself as `user`; its path, or an empty one
// when it cannot be written.
inline QString writeConfig(const QString& delivered, const QString& folder, const TrialSite& site,
                           const QString& user, const QString& password)
{
    const QString ini = ConfigStore::fileIn(folder);
    if (!QFile::copy(delivered, ini))
        return {};
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    site.pointConfigAt(ini);
    QSettings settings(ini, QSettings::IniFormat);
    settings.setValue("main/autologin", 1);
    settings.setValue("main/lguser", QString::fromLatin1(user.toUtf8().toBase64()));
    settings.setValue("main/lgpasswd", ConfigStore::protectedText(password));
    settings.setValue("main/itemprefixes", site.itemPagePrefixes().first());
    return ini;
}

} // namespace SiteSession
