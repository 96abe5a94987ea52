#include "app/DebugLog.h"
#include "app/Globals.h"
#include "app/ProgramFolders.h"
#include "app/Startup.h"
#include "platform/Platform.h"
#include "trial/TrialCatalogue.h"
#include "ui/CShowWebMw.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    Startup::choosePlatformPlugin();
    QApplication app(argc, argv);
    ProgramFolders::current().prepare();
    Startup::createImageFolder();
    installLog();
    G_EXENAME = Startup::exeFileName();
    Startup::seedRandom();
    Startup::readScreenSize();

    // One copy per desktop: a second one leaves quietly.
    const auto instanceGuard = platform::instance().acquireSingleInstance("pindor");
    if (!instanceGuard)
        return 0;
    if (!instanceGuard->isHeld())
        qDebug() << "single-instance lock file cannot be opened; starting without it";

    // The window's configuration load may refresh the catalogue.
    TrialCatalogue::installRefresh();
    CShowWebMw window;
    window.showFullScreen();
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    return app.exec();
}
