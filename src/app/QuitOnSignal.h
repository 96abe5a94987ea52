// SIGTERM and SIGINT (a scheduler's time limit, a logout, a shutdown,
// Ctrl-C) end the program as its close button does: through the
// application's quit, so that what quitting waits for (a verdict owed, a
// run's summary) is done first. The handler only writes a byte to a pipe;
// the GUI thread reads it. A second signal ends the process at once.
#pragma once

#include <QObject>

class QSocketNotifier;

class QuitOnSignal : public QObject
{
    Q_OBJECT

public:
    // Once, after the application object exists. Does nothing where there
    // are no such signals (Windows).
    static void install();

private slots:
    void slotSignalled();

private:
    explicit QuitOnSignal(QObject* parent);

    QSocketNotifier* m_notifier = nullptr;
};
