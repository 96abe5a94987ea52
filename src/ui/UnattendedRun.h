// A run that needs nobody, asked for on the command line: once the window
// is up it runs the automatic walk for every saved account, or the sync of
// one account's latest day to all others; then it writes the day's summary
// to the log, tells the user and ends the program: exit code 0, or 1 when
// no account could log in, when nothing went through and a login was
// refused, or when there was nothing to replay. Quitting before the end (the
// close button, SIGTERM, SIGINT) writes the summary of what was done.
#pragma once

#include "app/RunOptions.h"
#include "ui/RunRoster.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class MainWindow;
class RecordDatabase;
class TrialSessions;

class UnattendedRun : public QObject
{
    Q_OBJECT

public:
    // Drives the runs of `sessions`; `window` shows where the run stands.
    // What to sync and the day's summary come from `records`.
    UnattendedRun(RecordDatabase* records, TrialSessions* sessions, MainWindow* window,
                  const RunOptions& options, QObject* parent = nullptr);

    // Begins once the manual tab's first page has loaded, or after
    // kStartWaitMs, so that the switch does not race the start's own login.
    void start();

    static constexpr int kStartWaitMs = 15000;

    // The summary of today's records and of every account of this run, as
    // the log and the notice get it.
    QStringList todaySummary() const;
    // What the program ends with: the run's code once it has told one, else `loopResult`.
    int exitCodeAfter(int loopResult) const { return m_told ? m_exitCode : loopResult; }

private slots:
    void slotBegin();
    void slotQuitBegun();

private:
    void beginAutomatic();
    void beginSync();
    void followSwitches();
    // The summary to the log, the exit code to standard error; false when told already.
    bool tellEnd(int exitCode, const QString& title, QStringList* lines);
    void finish(int exitCode, const QString& title);

    RecordDatabase* m_records;
    TrialSessions* m_sessions;
    QPointer<MainWindow> m_window;
    RunOptions m_options;
    QTimer m_startWait;
    QMetaObject::Connection m_firstLoad;
    bool m_begun = false;
    bool m_told = false;
    int m_exitCode = 0;
    RunRoster m_roster;
    // The exit code of the run so far, for a quit before its end.
    std::function<int()> m_codeSoFar;
};
