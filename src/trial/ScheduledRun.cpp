#include "ScheduledRun.h"

#include "AccountSwitcher.h"
#include "AutomaticWalk.h"
#include "persistence/RecordDatabase.h"
#include "persistence/RecordNotifier.h"
#include "persistence/RecordSummary.h"
#include "persistence/TrialSettings.h"

#include <QDate>
#include <QDebug>

#include <climits>

ScheduledRun::ScheduledRun(AccountSwitcher* switcher, AutomaticWalk* automatic,
                           const TrialSettings* settings, RecordDatabase* records, QObject* parent)
    : QObject(parent), m_switcher(switcher), m_automatic(automatic), m_settings(settings),
      m_records(records)
{
    for (QTimer* timer : {&m_deadline, &m_accountBound, &m_runBound})
        timer->setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &ScheduledRun::slotDeadline);
    connect(&m_accountBound, &QTimer::timeout, this, &ScheduledRun::slotAccountBound);
    connect(&m_runBound, &QTimer::timeout, this, &ScheduledRun::slotRunBound);
    m_stopPoll.setInterval(kVerdictPollMs);
    connect(&m_stopPoll, &QTimer::timeout, this, &ScheduledRun::slotStopPoll);
    connect(switcher, &AccountSwitcher::sigAccountChanged, this, &ScheduledRun::slotAccountChanged);
    // Told from within the tab's page handler: the next switch starts after it.
    connect(switcher, &AccountSwitcher::sigLoginRefused, this, &ScheduledRun::slotLoginRefused,
            Qt::QueuedConnection);
    connect(automatic, &AutomaticWalk::sigWalkEnded, this, &ScheduledRun::slotWalkEnded);
    connect(automatic, &AutomaticWalk::sigApplyVerdict, this, &ScheduledRun::slotVerdict);
    connect(RecordNotifier::instance(), &RecordNotifier::sigRecordWritten, this,
            &ScheduledRun::slotRecordWritten);
}

void ScheduledRun::setWaits(int loginMs, int idleMs)
{
    m_loginWaitMs = loginMs;
    m_idleWaitMs = idleMs;
}

bool ScheduledRun::start(const QList<Account>& accounts)
{
    if (isRunning() || accounts.isEmpty() || m_settings->chosenCategories.isEmpty() ||
        !m_switcher || !m_automatic)
        return false;
    m_accounts = accounts;
    m_loggedIn = 0;
    m_successes = 0;
    m_index = 0;
    m_runOver = false;
    m_runBoundMs = m_runBoundSet > 0 ? m_runBoundSet : qint64(m_settings->runMinutes) * 60000;
    m_runClock.start();
    m_runBound.start(int(qMin<qint64>(m_runBoundMs, INT_MAX)));
    m_automatic->setUnattended(true);
    startAccount();
    return true;
}

void ScheduledRun::startAccount()
{
    // Moves m_index to the end of the list, so the test below finishes the run.
    if (m_runOver)
        skipRemainingAccounts();
    if (m_index >= m_accounts.size()) {
        // Idle before the signal: a handler of sigFinished sees isRunning() false and may call
        // start() again.
        m_state = State::Idle;
        m_index = -1;
        m_runBound.stop();
        m_automatic->setUnattended(false);
        emit sigFinished(m_loggedIn);
        return;
    }
    const Account& account = m_accounts.at(m_index);
    // State and deadline are set before the switch is asked for, so an answer that comes during
    // that call is recognised.
    m_state = State::LoggingIn;
    m_account.clear();
    emit sigProgress(m_index + 1, int(m_accounts.size()), account.first);
    m_deadline.start(m_loginWaitMs);
    m_switcher->slotSwitchTo(account.first, account.second);
}

void ScheduledRun::skipRemainingAccounts()
{
    for (; m_index < m_accounts.size(); ++m_index) {
        qDebug().noquote() << QStringLiteral("自动运行:账号%1未开始:%2")
                                  .arg(m_accounts.at(m_index).first, runBoundText());
    }
}

void ScheduledRun::slotAccountChanged(const QString& account)
{
    if (m_state != State::LoggingIn || m_switcher->isSwitching())
        return;
    ++m_loggedIn;
    m_account = account;
    if (limitReached()) {
        qDebug().noquote() << QStringLiteral("自动运行:账号%1今日成功已达上限%2,不再试用")
                                  .arg(RecordSummary::accountText(account))
                                  .arg(m_settings->dayLimit);
        endAccount();
        return;
    }
    beginWalk(account);
}

void ScheduledRun::beginWalk(const QString& account)
{
    qDebug().noquote()
        << QStringLiteral("自动运行:账号%1开始自动试用").arg(RecordSummary::accountText(account));
    m_state = State::Walking;
    m_failuresInARow = 0;
    m_accountSucceeded = false;
    m_deadline.start(m_idleWaitMs);
    // Its share of the time left; the last account has what is left, which
    // the run's own bound ends.
    const int accountsLeft = int(m_accounts.size()) - m_index;
    const qint64 left = qMax<qint64>(0, m_runBoundMs - m_runClock.elapsed());
    if (accountsLeft > 1)
        m_accountBound.start(int(qMin<qint64>(left / accountsLeft, INT_MAX)));
    emit sigWalking(account);
    m_automatic->start();
}

void ScheduledRun::slotLoginRefused()
{
    // A switch under way belongs to the next account already.
    if (m_state != State::LoggingIn || m_switcher->isSwitching())
        return;
    qDebug().noquote() << QStringLiteral("自动运行:账号%1登录失败,进入下一个账号")
                              .arg(m_accounts.at(m_index).first);
    endAccount();
}

void ScheduledRun::slotRecordWritten()
{
    if (m_state != State::Walking)
        return;
    // A record is progress, whichever way it went.
    m_deadline.start(m_idleWaitMs);
    if (limitReached())
        stopWalk(QStringLiteral("今日成功已达上限%1").arg(m_settings->dayLimit));
}

void ScheduledRun::slotVerdict(bool ok)
{
    if (m_state == State::Idle)
        return;
    // A verdict owed while stopping still counts for the run.
    if (ok) {
        ++m_successes;
        m_accountSucceeded = true;
        m_failuresInARow = 0;
        return;
    }
    // After one success, failures no longer end this account's walk.
    if (m_state != State::Walking || m_accountSucceeded)
        return;
    // Four failures leave the walk alone, the fifth stops it.
    if (++m_failuresInARow >= kFailuresInARow)
        stopWalk(QStringLiteral("连续%1次申请失败,放弃此账号").arg(kFailuresInARow));
}

void ScheduledRun::slotWalkEnded()
{
    // Only the tab's own end counts here; the run's stop comes while Stopping.
    if (m_state == State::Walking)
        stopWalk(QStringLiteral("所选择的种类已经结束"));
}

void ScheduledRun::slotDeadline()
{
    if (m_state == State::LoggingIn) {
        qDebug().noquote() << QStringLiteral("自动运行:账号%1登录超时,进入下一个账号")
                                  .arg(m_accounts.at(m_index).first);
        endAccount();
    } else if (m_state == State::Walking) {
        // Divided as a double, so a wait of 90000 ms reads 1.5 minutes.
        stopWalk(QStringLiteral("%1分钟没有新的记录,放弃此账号").arg(m_idleWaitMs / 60000.0));
    }
}

void ScheduledRun::slotAccountBound()
{
    if (m_state == State::Walking)
        stopWalk(QStringLiteral("本账号的运行时间已用完,进入下一个账号"));
}

void ScheduledRun::slotRunBound()
{
    if (m_state == State::Idle)
        return;
    // Set before the account is ended, because endAccount() goes straight on to startAccount(),
    // which reads it.
    m_runOver = true;
    qDebug().noquote() << QStringLiteral("自动运行:") + runBoundText();
    if (m_state == State::Walking)
        stopWalk(runBoundText());
    else if (m_state == State::LoggingIn)
        endAccount();
    // Stopping: the stop under way ends the account, and with it the run.
}

QString ScheduledRun::runBoundText() const
{
    return QStringLiteral("运行时间已达上限%1分钟").arg(m_runBoundMs / 60000.0);
}

void ScheduledRun::stopWalk(const QString& why)
{
    qDebug().noquote()
        << QStringLiteral("自动运行:账号%1结束:%2").arg(RecordSummary::accountText(m_account), why);
    m_deadline.stop();
    m_accountBound.stop();
    m_state = State::Stopping;
    m_automatic->stopAfterItem();
    m_stopPolls = 0;
    // Not at once: the record that brought us here is still being handled.
    m_stopPoll.start();
}

void ScheduledRun::slotStopPoll()
{
    // An application under way gets its verdict recorded first, within a limit.
    if (m_automatic->applyPending()) {
        // Polls 1 to 299 return here; the 300th makes 300 * 200 = 60000 ms and gives the verdict
        // up.
        if (++m_stopPolls * kVerdictPollMs < kVerdictWaitMs)
            return;
        qDebug().noquote() << QStringLiteral("自动运行:账号%1等待申请结果超时(%2秒),不再等待")
                                  .arg(m_account)
                                  .arg(kVerdictWaitMs / 1000);
    }
    m_stopPoll.stop();
    // Called while still Stopping, so a sigWalkEnded sent by it is ignored.
    m_automatic->stopForAccountChange();
    endAccount();
}

void ScheduledRun::endAccount()
{
    // A bound left running would cut the next walk short, above all the last account's, which does
    // not restart m_accountBound. m_runBound runs on.
    m_deadline.stop();
    m_accountBound.stop();
    m_stopPoll.stop();
    ++m_index;
    startAccount();
}

bool ScheduledRun::limitReached() const
{
    return successesToday(m_account) >= m_settings->dayLimit;
}

int ScheduledRun::successesToday(const QString& account) const
{
    return RecordSummary::successesOn(*m_records, account, QDate::currentDate());
}
