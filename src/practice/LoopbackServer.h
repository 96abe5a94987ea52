// An HTTP server on 127.0.0.1 that serves from a thread of its own: the
// practice centre's, and the small ones of tests.
#pragma once

#include <httplib.h>

#include <thread>

class LoopbackServer
{
public:
    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Where the routes are added, before start().
    httplib::Server& http() { return m_http; }
    // Listens on `port` (0: a free one) and returns once requests are
    // served; false when the port cannot be had.
    bool start(int port = 0);
    void stop();
    bool isRunning() const { return m_http.is_running(); }
    int port() const { return m_port; }

private:
    httplib::Server m_http;
    std::thread m_thread;
    int m_port = 0;
};
