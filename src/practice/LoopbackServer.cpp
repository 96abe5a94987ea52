/*
 * Binds on the calling thread, so a failed bind is known at once, then serves on m_thread until
 * stop() ends and joins it.
 */
#include "LoopbackServer.h"

#include <chrono>

LoopbackServer::~LoopbackServer()
{
    stop();
}

bool LoopbackServer::start(int port)
{
    m_port = port == 0 ? m_http.bind_to_any_port("127.0.0.1")
                       : (m_http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_http.listen_after_bind(); });
    // listen_after_bind sets its running flag first thing: a short wait.
    while (!m_http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LoopbackServer::stop()
{
    // Lets stop() be called twice or after a failed start().
    if (!m_thread.joinable())
        return;
    m_http.stop();
    m_thread.join();
}
