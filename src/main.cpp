#include "app/DebugLog.h"
#include "app/DisplayCheck.h"
#include "app/Globals.h"
#include "app/ProgramFolders.h"
#include "app/QuitOnSignal.h"
#include "app/RunOptions.h"
#include "app/Startup.h"
#include "app/Unattended.h"
#include "automation/ClickerHost.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "platform/Platform.h"
#include "trial/TrialCatalogue.h"
#include "trial/TrialSessions.h"
#include "ui/MainWindow.h"
#include "ui/SiteCheckRun.h"
#include "ui/UnattendedRun.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QProcessEnvironment>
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
    // Qt would abort without its display: a run started before the desktop
    // session was ready leaves with a code a scheduler can try again on.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!DisplayCheck::hasDisplay(environment)) {
        std::fprintf(stderr, "%s\n",
                     DisplayCheck::missingText(environment).toLocal8Bit().constData());
        return RunOptions::kTryLaterExitCode;
    }
    Unattended::setActive(options.mode() != RunOptions::Mode::Window);
    QApplication app(argc, argv);

    // One copy per desktop: a second one leaves, saying so for a scheduler's
    // log, before it touches any file the running copy uses.
    const auto instanceGuard = platform::instance().acquireSingleInstance("pindor");
    if (!instanceGuard) {
        std::fputs("pindor 已在运行，本次启动结束\n", stderr);
        // A scheduler may try again later; a start by hand has nothing to retry.
        return options.mode() == RunOptions::Mode::Window ? 0 : RunOptions::kTryLaterExitCode;
    }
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
    if (!instanceGuard->isHeld())
        qDebug() << "single-instance lock file cannot be opened; starting without it";

    // What the program runs on, owned here for its whole run: the
    // configuration (whose load may refresh the catalogue), the records,
    // the clicker's thread, the sessions with the runs that drive them, and
    // the window.
    ConfigStore config;
    TrialCatalogue::refreshOnRenew(&config);
    if (!config.isPresent())
        MainWindow::exitForMissingConfig();
    config.loadConfig();
    ProgramFolders::logProgramFolderAccess();
    RecordDatabase records;
    if (!records.open())
        MainWindow::exitForMissingRecords();
    records.cleanOldRecords();
    ClickerHost clicker;
    // The automatic walk where the configuration shows its tab, or a run
    // asks for it.
    const bool automatic = options.mode() == RunOptions::Mode::Automatic;
    TrialSessions sessions(&config, &records, G_SHOW_SHOWZHI == 1 || automatic);
    const bool unattended = options.mode() != RunOptions::Mode::Window;
    MainWindow window(&config, &records, clicker.clicker(), &sessions);
    window.showFullScreen();
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    UnattendedRun run(&records, &sessions, &window, options);
    if (unattended)
        run.start();
    // SIGTERM and SIGINT quit as the close button does.
    QuitOnSignal::install();
    return run.exitCodeAfter(app.exec());
}
