/*
 * A 100 ms timer, which also fires inside a box's own event loop, notes the active message box and
 * ends it.
 */
#include "MessageWatcher.h"

#include <QApplication>
#include <QMessageBox>

MessageWatcher::MessageWatcher()
{
    connect(&m_timer, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        messages << box->windowTitle() + QLatin1Char('|') + box->text();
        box->done(0);
    });
    m_timer.start(100);
}
