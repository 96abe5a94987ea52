#include "AccountSwitcher.h"

#include "AutomaticWalk.h"
#include "ManualSession.h"
#include "SessionLogin.h"
#include "TrialBrowser.h"
#include "TrialCookieJar.h"

#include <QDebug>
#include <QEventLoop>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

AccountSwitcher::AccountSwitcher(ManualSession* manual, AutomaticWalk* automatic, QObject* parent)
    : QObject(parent), m_manual(manual), m_automatic(automatic)
{
    m_verdictPoll.setInterval(kVerdictPollMs);
    connect(&m_verdictPoll, &QTimer::timeout, this, &AccountSwitcher::slotVerdictPoll);
    connect(manual, &ManualSession::sigLoggedIn, this, &AccountSwitcher::slotLoggedIn);
    connect(manual, &ManualSession::sigLoginRefused, this, &AccountSwitcher::slotLoginRefused);
}

void AccountSwitcher::slotSwitchTo(const QString& name, const QString& password)
{
    if (name.trimmed().isEmpty() || !m_manual)
        return;
    m_name = name.trimmed();
    m_password = password;
    qDebug().noquote() << QStringLiteral("切换账号:") + m_name;
    emit sigSwitchStarted(m_name);
    // No further item is opened; an application under way still gets its
    // verdict, recorded under the account it was made for.
    m_manual->stopSync();
    if (m_automatic)
        m_automatic->stopAfterItem();
    m_state = State::Stopping;
    m_verdictWaited.start();
    slotVerdictPoll();
}

bool AccountSwitcher::verdictOwed() const
{
    return (m_manual && m_manual->applyPending()) || (m_automatic && m_automatic->applyPending());
}

void AccountSwitcher::slotVerdictPoll()
{
    if (m_state != State::Stopping)
        return;
    if (verdictOwed() && m_verdictWaited.elapsed() < m_verdictWaitMs) {
        m_verdictPoll.start();
        return;
    }
    // A clicker that never answers must not keep the next account waiting;
    // its verdict, should it come, is still recorded for the account it was made for.
    if (verdictOwed())
        qDebug().noquote() << QStringLiteral("切换账号:等待申请结果超时(%1秒),不再等待")
                                  .arg(m_verdictWaitMs / 1000.0);
    m_verdictPoll.stop();
    logOut();
}

void AccountSwitcher::logOut()
{
    if (m_automatic) {
        m_automatic->stopForAccountChange();
        clearCookies(m_automatic->browser());
    }
    clearCookies(m_manual->browser());
    // Records wait for the new login's name; none goes to the old account.
    m_manual->login()->setAccount({});
    m_manual->login()->switchTo(m_name, m_password);
    m_state = State::LoggingIn;
    m_manual->restartLogin();
    emit sigLoggedOut(m_name);
}

void AccountSwitcher::slotLoggedIn(const QString& account)
{
    // Stopping: this login belongs to the account being left.
    if (m_state == State::Stopping)
        return;
    m_state = State::Idle;
    emit sigAccountChanged(account);
}

void AccountSwitcher::slotLoginRefused()
{
    // Only the login this switch sent: the saved login's refusal at the
    // start is the tab's alone to tell.
    if (m_state != State::LoggingIn)
        return;
    m_state = State::Idle;
    qDebug().noquote() << QStringLiteral("切换账号登录失败:") + m_name;
    emit sigLoginRefused(m_name);
}

void AccountSwitcher::clearCookies(TrialBrowser* browser)
{
    if (!browser)
        return;
    QWebEngineCookieStore* store = browser->profile()->cookieStore();
    TrialCookieJar* jar = browser->cookieJar();
    int owed = jar->count();
    if (owed > 0) {
        // The store removes them on its own thread; a page loaded before
        // that would still send the old login.
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(store, &QWebEngineCookieStore::cookieRemoved, &loop, [&owed, &loop] {
            if (--owed <= 0)
                loop.quit();
        });
        store->deleteAllCookies();
        deadline.start(kCookieWaitMs);
        loop.exec();
        if (owed > 0)
            qDebug("cookie清除未全部确认");
    } else {
        store->deleteAllCookies();
    }
    jar->clear();
}
