#include "app/DebugLog.h"
#include "app/Globals.h"
#include "app/ProgramFolders.h"
#include "app/QuitOnSignal.h"
#include "app/RunOptions.h"
#include "app/Startup.h"
#include "platform/Platform.h"
#include "trial/TrialCatalogue.h"
#include "ui/CShowWebMw.h"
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
    Startup::createImageFolder();
    installLog();
    G_EXENAME = Startup::exeFileName();
    Startup::seedRandom();
    Startup::readScreenSize();

    // One copy per desktop: a second one leaves, saying so for a scheduler's log.
    const auto instanceGuard = platform::instance().acquireSingleInstance("pindor");
    if (!instanceGuard) {
        std::fputs("pindor 已在运行，本次启动结束\n", stderr);
        // A scheduler may try again later; a start by hand has nothing to retry.
        return options.mode() == RunOptions::Mode::Window ? 0 : RunOptions::kTryLaterExitCode;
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
    // SIGTERM and SIGINT quit as the close button does.
    QuitOnSignal::install();
    return run.exitCodeAfter(app.exec());
}
