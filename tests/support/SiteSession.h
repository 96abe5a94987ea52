// The settings a trial tab reads for a session on the practice centre, set
// in memory as a configuration load sets them, for tabs run in the test's
// own process.
#pragma once

#include "TrialSite.h"
#include "app/Globals.h"
#include "persistence/ConfigValues.h"

#include <QCoreApplication>
#include <QFileInfo>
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

} // namespace SiteSession
