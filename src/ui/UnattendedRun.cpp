#include "ui/UnattendedRun.h"

#include "app/QuitWatcher.h"
#include "persistence/RecordDatabase.h"
#include "persistence/RecordSummary.h"
#include "trial/AccountSwitcher.h"
#include "trial/AccountSyncRun.h"
#include "trial/ManualSession.h"
#include "trial/ScheduledRun.h"
#include "trial/TrialPage.h"
#include "trial/TrialSessions.h"
#include "ui/MainWindow.h"
#include "ui/RunNotifier.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QUrl>

#include <cstdio>

namespace {

// Said on standard error as well: a scheduler keeps what a run printed.
void tell(const QString& line)
{
    // Without noquote() QDebug would put the line in quotation marks and escape characters in it.
    qDebug().noquote() << line;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

} // namespace

UnattendedRun::UnattendedRun(RecordDatabase* records, TrialSessions* sessions, MainWindow* window,
                             const RunOptions& options, QObject* parent)
    : QObject(parent), m_records(records), m_sessions(sessions), m_window(window),
      m_options(options)
{
    m_startWait.setSingleShot(true);
    connect(&m_startWait, &QTimer::timeout, this, &UnattendedRun::slotBegin);
}

void UnattendedRun::start()
{
    m_window->setUnattended(true);
    // This run tells its end once, for all the walks it drives.
    m_window->setNoticesByHand(false);
    m_firstLoad = connect(m_sessions->manual()->page(), &TrialPage::pageLoadFinished, this,
                          &UnattendedRun::slotBegin);
    // After the clicker's own wait for a verdict owed, made when the window was built.
    connect(QuitWatcher::instance(), &QuitWatcher::quitBegun, this, &UnattendedRun::slotQuitBegun);
    followSwitches();
    m_startWait.start(kStartWaitMs);
}

void UnattendedRun::followSwitches()
{
    AccountSwitcher* switcher = m_sessions->switcher();
    connect(switcher, &AccountSwitcher::sigSwitchStarted, this,
            [this](const QString& name) { m_roster.switchStarted(name); });
    connect(switcher, &AccountSwitcher::sigAccountChanged, this,
            [this](const QString& account) { m_roster.loggedIn(account); });
    connect(switcher, &AccountSwitcher::sigLoginRefused, this,
            [this](const QString& name) { m_roster.refused(name); });
}

void UnattendedRun::slotBegin()
{
    // Whichever trigger comes first takes the other one down: a page loaded after the timeout must
    // not begin a second run, nor must the timer fire after the load.
    disconnect(m_firstLoad);
    m_startWait.stop();
    if (m_begun)
        return;
    m_begun = true;
    if (m_options.mode() == RunOptions::Mode::Automatic)
        beginAutomatic();
    else
        beginSync();
}

namespace {

QStringList namesOf(const QList<AccountSyncRun::Account>& accounts)
{
    QStringList names;
    for (const AccountSyncRun::Account& account : accounts)
        names << account.first;
    return names;
}

} // namespace

void UnattendedRun::beginAutomatic()
{
    ScheduledRun* run = m_sessions->scheduledRun();
    const QList<AccountSyncRun::Account> accounts = m_sessions->runAccounts();
    tell(QStringLiteral("自动运行开始:随机自动试用,%1个账号").arg(accounts.size()));
    m_roster.setAccounts(namesOf(accounts));
    m_codeSoFar = [this, run] { return m_roster.exitCode(run->successCount()); };
    connect(run, &ScheduledRun::sigFinished, this,
            [this] { finish(m_codeSoFar(), QStringLiteral("自动试用完成")); });
    if (accounts.isEmpty()) {
        tell(QStringLiteral("自动运行:没有已保存的账号"));
        finish(1, QStringLiteral("自动试用未运行"));
    } else if (!run->start(accounts)) {
        tell(QStringLiteral("自动运行:还没有选择试用商品种类"));
        finish(1, QStringLiteral("自动试用未运行"));
    }
}

void UnattendedRun::beginSync()
{
    const QString source = m_options.syncSource();
    tell(QStringLiteral("自动运行开始:同步账号%1最近一天的记录").arg(source));
    // Records name the account as its login cookie does, maybe percent-encoded.
    const QStringList names = {source, QString::fromLatin1(QUrl::toPercentEncoding(source))};
    const QString day = m_records->latestAppliedDay(names);
    const QStringList urls = m_records->appliedUrls(names, day);
    const QList<AccountSyncRun::Account> others = m_sessions->accountsOtherThan(source);
    if (urls.isEmpty()) {
        tell(QStringLiteral("自动运行:账号%1没有可同步的成功记录").arg(source));
        finish(1, QStringLiteral("同步未运行"));
        return;
    }
    if (others.isEmpty()) {
        tell(QStringLiteral("自动运行:没有其他已保存的账号"));
        finish(1, QStringLiteral("同步未运行"));
        return;
    }
    qDebug().noquote()
        << QStringLiteral("自动运行:同步%1的%2条记录(%3)").arg(source).arg(urls.size()).arg(day);
    m_roster.setAccounts(namesOf(others));
    AccountSyncRun* sync = m_sessions->syncRun();
    m_codeSoFar = [this, sync] {
        int successes = 0;
        for (const AccountSyncRun::Tally& tally : sync->tallies())
            successes += tally.successes;
        return m_roster.exitCode(successes);
    };
    connect(sync, &AccountSyncRun::sigFinished, this,
            [this] { finish(m_codeSoFar(), QStringLiteral("同步到所有账号完成")); });
    sync->start(others, urls);
}

QStringList UnattendedRun::todaySummary() const
{
    const QDate today = QDate::currentDate();
    return m_roster.summary(RecordSummary::byAccount(*m_records, today, today));
}

bool UnattendedRun::tellEnd(int exitCode, const QString& title, QStringList* lines)
{
    // The first teller wins. If finish(0, ...) has told the end and the user closes the window
    // while the notice is still up, the quit gets false here and m_exitCode stays 0.
    if (m_told)
        return false;
    m_told = true;
    m_exitCode = exitCode;
    *lines = todaySummary();
    tell(QStringLiteral("运行汇总(%1):").arg(title));
    for (const QString& line : *lines)
        tell(QStringLiteral("运行汇总:") + line);
    tell(QStringLiteral("自动运行结束,退出码%1").arg(exitCode));
    return true;
}

void UnattendedRun::finish(int exitCode, const QString& title)
{
    QStringList lines;
    if (!tellEnd(exitCode, title, &lines))
        return;
    m_window->showRunState(title);
    // The program ends once the notice is shown and its mail sent or given up.
    RunNotifier* notifier = m_window->runNotifier();
    // Connected before announce() so that the signal cannot be missed. The queued connection runs
    // exit() from the event loop, after announce() has returned, even if the notifier signals at
    // once.
    connect(
        notifier, &RunNotifier::sigAnnounced, qApp,
        [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
    notifier->announce(title, lines);
}

void UnattendedRun::slotQuitBegun()
{
    // Quit before the run's end: the clicker has recorded the verdict it
    // owed by now; what was done is told, and the program ends with it.
    QStringList lines;
    // The function is empty until a walk or sync has been set up; a quit before that counts as a
    // run that did nothing and gives 1.
    const int code = m_codeSoFar ? m_codeSoFar() : 1;
    if (tellEnd(code, QStringLiteral("自动运行被中断"), &lines))
        qDebug("自动运行被中断,程序退出");
}
