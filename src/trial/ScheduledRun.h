// The automatic walk for several accounts with nobody at the screen: each
// account in turn is switched to and logged in, then walks the chosen
// categories until its successes today reach the day's limit or the
// categories end; then the next. Every account walks the same categories
// from their first page; the walk never rewrites the user's choice.
//
// Nothing waits for ever: the whole run ends after main/runminutes; an
// account's walk ends after its share of the time left, after a stretch
// without a new record, and after kFailuresInARow failures without a
// success; each end says why in the log.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class AccountSwitcher;
class AutomaticWalk;
class RecordDatabase;
struct TrialSettings;

class ScheduledRun : public QObject
{
    Q_OBJECT

public:
    // Name and password.
    using Account = QPair<QString, QString>;

    // The chosen categories, the day's limit and the run's time are read
    // from `settings` (the walk's), which outlive the run; the day limit is
    // counted in `records`, where `automatic` writes.
    ScheduledRun(AccountSwitcher* switcher, AutomaticWalk* automatic, const TrialSettings* settings,
                 RecordDatabase* records, QObject* parent = nullptr);

    // False, and nothing started, without accounts or chosen categories or
    // while a run is under way.
    bool start(const QList<Account>& accounts);
    bool isRunning() const { return m_state != State::Idle; }
    // Accounts whose login was seen in this run.
    int loggedInCount() const { return m_loggedIn; }
    // Applications that went through in this run, over every account.
    int successCount() const { return m_successes; }

    // A login that is neither seen nor turned down in this time counts its
    // account as not logged in, as a turned-down one does at once.
    static constexpr int kLoginWaitMs = 60000;
    // A walk without a new record for this long is given up for its account.
    static constexpr int kIdleWaitMs = 10 * 60000;
    // How often a verdict still owed is looked for before the walk stops,
    // and how long it is waited for at most.
    static constexpr int kVerdictPollMs = 200;
    static constexpr int kVerdictWaitMs = 60000;
    // An account that fails this often in a row, without any success, is
    // given up: the positions or the screen do not let it apply.
    static constexpr int kFailuresInARow = 5;
    // Tests shorten the waits; the program keeps the constants.
    void setWaits(int loginMs, int idleMs);
    // The whole run's time; the program takes main/runminutes when it starts.
    void setRunBound(qint64 milliseconds) { m_runBoundSet = milliseconds; }

    // The account's successes today as the records count them.
    int successesToday(const QString& account) const;

signals:
    // `index` counted from 1: the switch to this account begins.
    void sigProgress(int index, int count, const QString& account);
    // Logged in, the walk begins: the automatic tab should be in front.
    void sigWalking(const QString& account);
    void sigFinished(int loggedIn);

private slots:
    void slotAccountChanged(const QString& account);
    void slotLoginRefused();
    void slotRecordWritten();
    void slotVerdict(bool ok);
    void slotWalkEnded();
    void slotDeadline();
    void slotAccountBound();
    void slotRunBound();
    void slotStopPoll();

private:
    enum class State { Idle, LoggingIn, Walking, Stopping };

    void startAccount();
    void skipRemainingAccounts();
    void beginWalk(const QString& account);
    void stopWalk(const QString& why);
    void endAccount();
    bool limitReached() const;
    QString runBoundText() const;

    QPointer<AccountSwitcher> m_switcher;
    QPointer<AutomaticWalk> m_automatic;
    const TrialSettings* m_settings;
    RecordDatabase* m_records;
    QList<Account> m_accounts;
    State m_state = State::Idle;
    int m_index = -1;
    int m_loggedIn = 0;
    int m_successes = 0;
    QString m_account;
    int m_loginWaitMs = kLoginWaitMs;
    int m_idleWaitMs = kIdleWaitMs;
    qint64 m_runBoundSet = 0;
    qint64 m_runBoundMs = 0;
    QElapsedTimer m_runClock;
    bool m_runOver = false;
    // This account's walk: failures since its last success, and whether it had one.
    int m_failuresInARow = 0;
    bool m_accountSucceeded = false;
    QTimer m_deadline;
    QTimer m_accountBound;
    QTimer m_runBound;
    QTimer m_stopPoll;
    int m_stopPolls = 0;
};
