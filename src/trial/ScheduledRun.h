// The automatic walk for several accounts with nobody at the screen: each
// account in turn is switched to and logged in, then walks the chosen
// categories until its successes today reach the day's limit or the
// categories end; then the next. Every account walks the same categories,
// and the choice is left in the file as the run found it.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class AccountSwitcher;
class CZhiSWdg;

class ScheduledRun : public QObject
{
    Q_OBJECT

public:
    // Name and password.
    using Account = QPair<QString, QString>;

    ScheduledRun(AccountSwitcher* switcher, CZhiSWdg* automatic, QObject* parent = nullptr);

    // False, and nothing started, without accounts or chosen categories or
    // while a run is under way.
    bool start(const QList<Account>& accounts);
    bool isRunning() const { return m_state != State::Idle; }
    // Accounts whose login was seen in this run.
    int loggedInCount() const { return m_loggedIn; }

    // A login that is neither seen nor turned down in this time counts its
    // account as not logged in, as a turned-down one does at once.
    static constexpr int kLoginWaitMs = 60000;
    // A walk without a new record for this long is given up for its account.
    static constexpr int kIdleWaitMs = 10 * 60000;
    // How often a verdict still owed is looked for before the walk stops,
    // and how long it is waited for at most.
    static constexpr int kVerdictPollMs = 200;
    static constexpr int kVerdictWaitMs = 60000;
    // Tests shorten the waits; the program keeps the constants.
    void setWaits(int loginMs, int idleMs);

    // The account's successes today as the records count them.
    static int successesToday(const QString& account);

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
    void slotWalkEnded();
    void slotDeadline();
    void slotStopPoll();

private:
    enum class State { Idle, LoggingIn, Walking, Stopping };

    void startAccount();
    void stopWalk(const QString& why);
    void endAccount();
    bool limitReached() const;
    void restoreCategories();

    QPointer<AccountSwitcher> m_switcher;
    QPointer<CZhiSWdg> m_automatic;
    QList<Account> m_accounts;
    QStringList m_categories;
    State m_state = State::Idle;
    int m_index = -1;
    int m_loggedIn = 0;
    QString m_account;
    int m_loginWaitMs = kLoginWaitMs;
    int m_idleWaitMs = kIdleWaitMs;
    QTimer m_deadline;
    QTimer m_stopPoll;
    int m_stopPolls = 0;
};
