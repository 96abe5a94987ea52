// The settings a trial session reads for a session on the practice centre,
// as a configuration load gives them, for tabs run in the test's own process.
#pragma once

#include "TrialSite.h"
#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/TrialSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>

namespace SiteSession {

// The centre's login page, lists and item pages; the session logs in by
// itself as `user`. The program's name and the cursor are set in memory,
// where the tab and the clicker read them: the clicker clicks with the real pointer.
inline TrialSettings autoLogin(const TrialSite& site, const QString& user, const QString& password)
{
    G_EXENAME = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    G_MAIN_SHOWCURSOR = 1;
    TrialSettings settings;
    settings.loginUrl = site.loginUrl();
    settings.manualListUrl = site.manualListUrl();
    settings.categoryUrlTemplate = site.listTemplateUrl();
    settings.itemPrefixes = site.itemPagePrefixes();
    settings.autoLogin = 1;
    settings.user = user;
    settings.password = password;
    return settings;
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
