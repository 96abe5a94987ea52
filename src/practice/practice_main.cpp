// pindor-practice: the practice trial centre that ships with the program.
//   pindor-practice serve [port]      serves the centre on 127.0.0.1 (0 or no
//                                     port: a free one) and prints the port
//   pindor-practice prepare <folder> <port>
//                                     makes <folder>/program a practice program
//                                     folder pointed at the centre on <port>,
//                                     with <folder>/data as its data folder
#include "PracticeFolder.h"
#include "SiteAddresses.h"
#include "TrialSite.h"
#include "app/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

#include <csignal>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: pindor-practice serve [port]\n"
                           "       pindor-practice prepare <folder> <port>"
                        << Qt::endl;
    return 2;
}

int serve(int port)
{
    // Blocked before the server's threads start, so only sigwait sees them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    TrialSite site;
    if (!site.start(port)) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << site.port() << Qt::endl;

    int received = 0;
    sigwait(&endSignals, &received);
    site.stop();
    return 0;
}

int prepare(int argc, char* argv[])
{
    // The desktop the practice program will cover decides its position group;
    // it is asked through the same platform plug-in as the program asks it.
    Startup::choosePlatformPlugin();
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int port = arguments.value(3).toInt();
    if (port <= 0 || port > 65535)
        return usage();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const PracticeFolder folder(QDir(arguments.value(2)).absolutePath());
    QString error;
    if (!folder.prepare(QCoreApplication::applicationDirPath(), SiteAddresses::onLoopback(port),
                        screen->size(), screen->availableGeometry(), &error)) {
        QTextStream(stderr) << "pindor-practice: " << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << folder.programFolder() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("serve") && argc <= 3)
        return serve(argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0);
    if (command == QLatin1String("prepare") && argc == 4)
        return prepare(argc, argv);
    return usage();
}
