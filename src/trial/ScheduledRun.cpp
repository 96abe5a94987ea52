#include "ScheduledRun.h"

#include "AccountSwitcher.h"
#include "CZhiSWdg.h"
#include "persistence/CConfig.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordNotifier.h"
#include "persistence/RecordSummary.h"

#include <QDate>
#include <QDebug>

ScheduledRun::ScheduledRun(AccountSwitcher* switcher, CZhiSWdg* automatic, QObject* parent)
    : QObject(parent), m_switcher(switcher), m_automatic(automatic)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &ScheduledRun::slotDeadline);
    m_stopPoll.setInterval(kVerdictPollMs);
    connect(&m_stopPoll, &QTimer::timeout, this, &ScheduledRun::slotStopPoll);
    connect(switcher, &AccountSwitcher::sigAccountChanged, this, &ScheduledRun::slotAccountChanged);
    // Told from within the tab's page handler: the next switch starts after it.
    connect(switcher, &AccountSwitcher::sigLoginRefused, this, &ScheduledRun::slotLoginRefused,
            Qt::QueuedConnection);
    connect(automatic, &CZhiSWdg::sigWalkEnded, this, &ScheduledRun::slotWalkEnded);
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
    if (isRunning() || accounts.isEmpty() || G_DEIDLIST.isEmpty() || !m_switcher || !m_automatic)
        return false;
    m_accounts = accounts;
    m_categories = G_DEIDLIST;
    m_loggedIn = 0;
    m_index = 0;
    m_automatic->setUnattended(true);
    startAccount();
    return true;
}

void ScheduledRun::startAccount()
{
    if (m_index >= m_accounts.size()) {
        m_state = State::Idle;
        m_index = -1;
        restoreCategories();
        m_automatic->setUnattended(false);
        emit sigFinished(m_loggedIn);
        return;
    }
    const Account& account = m_accounts.at(m_index);
    m_state = State::LoggingIn;
    m_account.clear();
    emit sigProgress(m_index + 1, int(m_accounts.size()), account.first);
    m_deadline.start(m_loginWaitMs);
    m_switcher->slotSwitchTo(account.first, account.second);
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
                                  .arg(G_MAIN_DAYLIMIT);
        endAccount();
        return;
    }
    qDebug().noquote()
        << QStringLiteral("自动运行:账号%1开始自动试用").arg(RecordSummary::accountText(account));
    // The account before may have ended categories that this one has not tried.
    restoreCategories();
    m_state = State::Walking;
    m_deadline.start(m_idleWaitMs);
    emit sigWalking(account);
    m_automatic->slotZhiComm();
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
        stopWalk(QStringLiteral("今日成功已达上限%1").arg(G_MAIN_DAYLIMIT));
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
        stopWalk(QStringLiteral("%1分钟没有新的记录,放弃此账号").arg(m_idleWaitMs / 60000.0));
    }
}

void ScheduledRun::stopWalk(const QString& why)
{
    qDebug().noquote()
        << QStringLiteral("自动运行:账号%1结束:%2").arg(RecordSummary::accountText(m_account), why);
    m_deadline.stop();
    m_state = State::Stopping;
    m_stopPolls = 0;
    // Not at once: the record that brought us here is still being handled.
    m_stopPoll.start();
}

void ScheduledRun::slotStopPoll()
{
    // An application under way gets its verdict recorded first.
    if (m_automatic->applyPending() && ++m_stopPolls * kVerdictPollMs < kVerdictWaitMs)
        return;
    m_stopPoll.stop();
    m_automatic->stopForAccountChange();
    endAccount();
}

void ScheduledRun::endAccount()
{
    m_deadline.stop();
    m_stopPoll.stop();
    ++m_index;
    startAccount();
}

bool ScheduledRun::limitReached() const
{
    return successesToday(m_account) >= G_MAIN_DAYLIMIT;
}

int ScheduledRun::successesToday(const QString& account)
{
    return RecordSummary::successesOn(account, QDate::currentDate());
}

void ScheduledRun::restoreCategories()
{
    if (G_DEIDLIST != m_categories)
        CConfig::storeList(QStringLiteral("deid/id"), G_DEIDLIST, m_categories);
}
