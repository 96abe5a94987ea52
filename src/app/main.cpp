#include "app/DebugLog.h"
#include "app/Globals.h"
#include "app/ProgramFolders.h"
#include "app/RunOptions.h"
#include "app/Startup.h"
#include "platform/Platform.h"
#include "trial/TrialCatalogue.h"
#include "ui/CShowWebMw.h"
#include "ui/SiteCheckRun.h"
#include "ui/UnattendedRun.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Before the application object: help and mistakes need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const RunOptions options = RunOptions::parse(arguments);
    if (options.endsAtOnce()) {
        options.printOutput();
        return options.exitCode();
    }

    Startup::choosePlatformPlugin();
    QApplication app(argc, argv);
    ProgramFolders::current().prepare();
    // The site check applies for nothing and keeps nothing but its
    // screenshot: no captures folder, and it may run beside the program.
    if (options.mode() == RunOptions::Mode::CheckSite) {
        installLog();
        Startup::readScreenSize();
        return SiteCheckRun::exec();
    }
    Startup::createImageFolder();
    installLog();
    G_EXENAME = Startup::exeFileName();
    Startup::seedRandom();
    Startup::readScreenSize();

    // One copy per desktop: a second one leaves, saying so for a scheduler's log.
    const auto instanceGuard = platform::instance().acquireSingleInstance("pindor");
    if (!instanceGuard) {
        std::fputs("pindor 已在运行，本次启动结束\n", stderr);
        return 0;
    }
    if (!instanceGuard->isHeld())
        qDebug() << "single-instance lock file cannot be opened; starting without it";

    // The window's configuration load may refresh the catalogue.
    TrialCatalogue::installRefresh();
    const bool unattended = options.mode() != RunOptions::Mode::Window;
    CShowWebMw window(nullptr, options.mode() == RunOptions::Mode::Automatic);
    window.showFullScreen();
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    UnattendedRun run(&window, options);
    if (unattended)
        run.start();
    return app.exec();
}
