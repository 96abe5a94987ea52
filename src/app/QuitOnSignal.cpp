#include "app/QuitOnSignal.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
int s_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write.
void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
}
#endif

} // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::slotSignalled);
#endif
}

void QuitOnSignal::install()
{
#ifdef Q_OS_UNIX
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || s_pipe[0] >= 0 || ::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    new QuitOnSignal(app);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks; a second one finds the default and ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#endif
}

void QuitOnSignal::slotSignalled()
{
#ifdef Q_OS_UNIX
    char number = 0;
    while (::read(s_pipe[0], &number, 1) == 1)
        qDebug().noquote() << QStringLiteral("收到信号%1,程序退出").arg(int(number));
    // As the title bar's close button.
    QCoreApplication::quit();
#endif
}
