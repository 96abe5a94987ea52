#include "app/QuitWatcher.h"

#include <QCoreApplication>
#include <QEvent>

std::atomic<bool> QuitWatcher::s_begun{false};

QuitWatcher::QuitWatcher(QObject* parent) : QObject(parent)
{
    // Closing the last window and quit() both send this event first; exit()
    // alone skips it and is seen at aboutToQuit.
    parent->installEventFilter(this);
    // Not qApp: with the widgets' header seen it casts to QApplication, which
    // a program without widgets does not link.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &QuitWatcher::markBegun);
}

QuitWatcher* QuitWatcher::instance()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* watcher = app->findChild<QuitWatcher*>(QString(), Qt::FindDirectChildrenOnly);
    return watcher ? watcher : new QuitWatcher(app);
}

bool QuitWatcher::hasBegun()
{
    return s_begun.load();
}

bool QuitWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Quit)
        markBegun();
    return false;
}

void QuitWatcher::markBegun()
{
    if (!s_begun.exchange(true))
        emit quitBegun();
}
