// Runs the local trial centre on its own, for a look with a browser:
// pindor_testsite_run [port]; Ctrl-C ends it.
#include "TrialSite.h"

#include <QTextStream>

#include <csignal>

int main(int argc, char* argv[])
{
    // Blocked before the server's threads start, so only sigwait sees them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    const int port = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    TrialSite site;
    if (!site.start(port)) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << site.baseUrl() << Qt::endl;

    int received = 0;
    sigwait(&endSignals, &received);
    site.stop();
    return 0;
}
