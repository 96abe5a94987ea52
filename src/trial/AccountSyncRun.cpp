#include "AccountSyncRun.h"

#include "AccountSwitcher.h"
#include "ManualSession.h"
#include "TrialPage.h"

#include <QDebug>

AccountSyncRun::AccountSyncRun(AccountSwitcher* switcher, ManualSession* manual, QObject* parent)
    : QObject(parent), m_switcher(switcher), m_manual(manual)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &AccountSyncRun::slotDeadline);
    connect(switcher, &AccountSwitcher::sigAccountChanged, this,
            &AccountSyncRun::slotAccountChanged);
    connect(manual, &ManualSession::sigSyncFinished, this, &AccountSyncRun::slotWalkFinished);
    // Told from within the session's page handler: the next switch starts after it.
    connect(switcher, &AccountSwitcher::sigLoginRefused, this, &AccountSyncRun::slotLoginRefused,
            Qt::QueuedConnection);
}

bool AccountSyncRun::start(const QList<Account>& accounts, const QStringList& urls)
{
    if (isRunning() || accounts.isEmpty() || urls.isEmpty() || !m_switcher || !m_manual)
        return false;
    m_accounts = accounts;
    m_urls = urls;
    m_tallies.clear();
    m_index = 0;
    startAccount();
    return true;
}

void AccountSyncRun::startAccount()
{
    if (m_index >= m_accounts.size()) {
        m_index = -1;
        emit sigFinished(summary(m_tallies));
        return;
    }
    const Account& account = m_accounts.at(m_index);
    m_tallies.append({account.first, 0, 0, 0});
    m_walking = false;
    emit sigProgress(m_index + 1, int(m_accounts.size()), account.first);
    m_deadline.start(kLoginWaitMs);
    m_switcher->slotSwitchTo(account.first, account.second);
}

void AccountSyncRun::slotAccountChanged(const QString& account)
{
    if (!isRunning() || m_walking || m_switcher->isSwitching())
        return;
    qDebug().noquote() << QStringLiteral("同步到账号:") + account;
    m_walking = true;
    m_deadline.start(kItemWaitMs * int(m_urls.size()));
    // The session is loading its list after the login; a walk that replaced that
    // load would see the abandoned load end and skip its first address.
    disconnect(m_homeLoaded);
    m_homeLoaded = connect(m_manual->page(), &TrialPage::pageLoadFinished, this, [this] {
        disconnect(m_homeLoaded);
        if (isRunning() && m_walking)
            m_manual->replay(m_urls);
    });
}

void AccountSyncRun::slotWalkFinished()
{
    if (isRunning() && m_walking)
        endAccount();
}

void AccountSyncRun::slotDeadline()
{
    if (!isRunning())
        return;
    qDebug().noquote() << QStringLiteral("账号同步超时,进入下一个账号:") +
                              m_accounts.at(m_index).first;
    m_manual->stopSync();
    endAccount();
}

void AccountSyncRun::slotLoginRefused(const QString& name)
{
    if (!isRunning() || m_walking || m_switcher->isSwitching())
        return;
    qDebug().noquote() << QStringLiteral("账号同步登录失败,进入下一个账号:") + name;
    endAccount();
}

void AccountSyncRun::endAccount()
{
    m_deadline.stop();
    disconnect(m_homeLoaded);
    Tally& tally = m_tallies.last();
    if (m_walking) {
        // The switch restarted the session's counts: they are this account's.
        tally.successes = m_manual->successCount();
        tally.failures = m_manual->failureCount();
    }
    tally.skipped = qMax(0, int(m_urls.size()) - tally.successes - tally.failures);
    m_walking = false;
    ++m_index;
    startAccount();
}

QString AccountSyncRun::summary(const QList<Tally>& tallies)
{
    QStringList lines;
    for (const Tally& tally : tallies) {
        lines << QStringLiteral("%1: 成功%2 失败%3 跳过%4")
                     .arg(tally.account.toHtmlEscaped())
                     .arg(tally.successes)
                     .arg(tally.failures)
                     .arg(tally.skipped);
    }
    return lines.join(QStringLiteral("<BR>"));
}
