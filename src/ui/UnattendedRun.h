// A run that needs nobody, asked for on the command line: once the window
// is up it runs the automatic walk for every saved account, or the sync of
// one account's latest day to all others; then it writes the day's summary
// to the log, tells the user and ends the program: exit code 0, or 1 when
// no account could log in or there was nothing to replay.
#pragma once

#include "app/RunOptions.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class CShowWebMw;

class UnattendedRun : public QObject
{
    Q_OBJECT

public:
    UnattendedRun(CShowWebMw* window, const RunOptions& options, QObject* parent = nullptr);

    // Begins once the manual tab's first page has loaded, or after
    // kStartWaitMs, so that the switch does not race the start's own login.
    void start();

    static constexpr int kStartWaitMs = 15000;

    // The summary of today's records, as the log and the notice get it.
    static QStringList todaySummary();

private slots:
    void slotBegin();

private:
    void beginAutomatic();
    void beginSync();
    void finish(int exitCode, const QString& title);

    QPointer<CShowWebMw> m_window;
    RunOptions m_options;
    QTimer m_startWait;
    QMetaObject::Connection m_firstLoad;
    bool m_begun = false;
    int m_syncLogins = 0;
};
