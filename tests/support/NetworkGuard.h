// Keeps the tests on this machine. Every test executable links it: when its
// application object is made, all traffic of Qt's sockets and of QtWebEngine
// that is not for a loopback address goes to a refusing proxy of the guard's
// own, which records the host. A run that recorded a host fails at its end.
#pragma once

#include <QStringList>

namespace NetworkGuard {

// "host:port" of every request that was refused so far, oldest first; they
// no longer count against the run.
QStringList takeAttempts();

// The guard's proxy, "127.0.0.1:port"; empty before the application starts.
QString proxyAddress();

} // namespace NetworkGuard
