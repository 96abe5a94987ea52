/*
 * Starts a small HTTP proxy in its own thread as the application object is constructed, and
 * directs Qt, QtWebEngine and child processes to it. Each new connection is answered by refuse(),
 * which adds the requested host to a list shared under s_mutex. When the application object is
 * destroyed, stopAndJudge() ends the thread and turns a list that is not empty into a failed run.
 */
#include "NetworkGuard.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

QMutex s_mutex;
QStringList s_attempts;
QString s_address;
QThread* s_thread = nullptr;
QTcpServer* s_server = nullptr;

// "CONNECT host:port HTTP/1.1" or "GET http://host/path HTTP/1.1".
QString targetOf(const QByteArray& requestLine)
{
    const QList<QByteArray> words = requestLine.trimmed().split(' ');
    if (words.size() < 2)
        return QString::fromLatin1(requestLine.trimmed());
    const QString target = QString::fromLatin1(words.at(1));
    if (words.first() == "CONNECT")
        return target;
    const QUrl url(target);
    return QStringLiteral("%1:%2").arg(url.host()).arg(url.port(80));
}

void refuse(QTcpSocket* socket)
{
    // The request line may arrive in pieces; the next readyRead tries again.
    if (!socket->canReadLine())
        return;
    const QString target = targetOf(socket->readLine());
    {
        QMutexLocker lock(&s_mutex);
        s_attempts.append(target);
    }
    qWarning("network guard: refused a request for %s", qPrintable(target));
    socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

void startProxy()
{
    s_thread = new QThread;
    s_thread->setObjectName(QStringLiteral("network guard"));
    s_server = new QTcpServer;
    if (!s_server->listen(QHostAddress::LocalHost))
        qFatal("network guard: cannot listen on 127.0.0.1");
    QObject::connect(s_server, &QTcpServer::newConnection, s_server, [] {
        while (QTcpSocket* socket = s_server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { refuse(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Moved before the thread starts, so connections are accepted, and their sockets created and
    // served, in that thread.
    s_server->moveToThread(s_thread);
    s_thread->start();
    s_address = QStringLiteral("127.0.0.1:%1").arg(s_server->serverPort());
}

// Programs that the test starts inherit the proxy through their environment.
void routeChildren()
{
    const QByteArray proxy = "http://" + s_address.toLatin1();
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        qputenv(name, proxy);
    // Keeps child processes able to reach servers on this machine directly.
    qputenv("no_proxy", "localhost,127.0.0.1,::1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += (flags.isEmpty() ? "" : " ") + QByteArray("--proxy-server=") + proxy;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void stopAndJudge()
{
    // The thread must have ended before the server is deleted from this one.
    s_thread->quit();
    s_thread->wait();
    delete s_server;
    delete s_thread;
    const QStringList left = NetworkGuard::takeAttempts();
    if (left.isEmpty())
        return;
    std::fprintf(stderr, "network guard: this run reached for hosts outside the machine: %s\n",
                 qPrintable(left.join(QStringLiteral(", "))));
    std::fflush(stderr);
    // Ends the process at once, so the test's own return value cannot replace the failure.
    std::_Exit(EXIT_FAILURE);
}

void installGuard()
{
    startProxy();
    // Qt itself sends loopback connections past an application proxy;
    // QtWebEngine takes the same proxy from Qt and from its flags.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(
        QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), s_server->serverPort()));
    routeChildren();
    qAddPostRoutine(stopAndJudge);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installGuard)

QStringList NetworkGuard::takeAttempts()
{
    QMutexLocker lock(&s_mutex);
    // Taken and emptied under one lock, so a refusal is in this list or the next, never lost
    // between them.
    return std::exchange(s_attempts, {});
}

QString NetworkGuard::proxyAddress()
{
    return s_address;
}
