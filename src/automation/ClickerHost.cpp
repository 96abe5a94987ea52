#include "ClickerHost.h"

#include "app/QuitWatcher.h"
#include "automation/Clicker.h"

#include <QCoreApplication>

ClickerHost::ClickerHost(QObject* parent) : QObject(parent), m_clicker(new Clicker)
{
    m_clicker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_clicker, &QObject::deleteLater);
    Clicker* clicker = m_clicker;
    connect(QuitWatcher::instance(), &QuitWatcher::quitBegun, this, [clicker] {
        clicker->requestQuit();
        clicker->finishOwedVerdict();
    });
    // Stopped, the clicker ends at once, so the wait for the thread needs
    // no deadline.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ClickerHost::stop);
    m_thread.start(QThread::InheritPriority);
}

ClickerHost::~ClickerHost()
{
    stop();
}

void ClickerHost::stop()
{
    if (!m_thread.isRunning())
        return;
    m_clicker->requestStop();
    m_thread.quit();
    m_thread.wait();
}
