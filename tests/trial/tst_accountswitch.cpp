// Changing the account in a running program, and replaying a day under
// several accounts: the manual and automatic tabs in a window of their own,
// against the local trial centre, with the real clicker and pointer.
#include "ClickerThread.h"
#include "DebugCapture.h"
#include "SiteCatalogue.h"
#include "SitePages.h"
#include "SiteSession.h"
#include "TabHost.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "XTestPointer.h"
#include "app/Globals.h"
#include "automation/Clicker.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "trial/AccountSwitcher.h"
#include "trial/AccountSyncRun.h"
#include "trial/AutomaticTrialTab.h"
#include "trial/LoginAttempts.h"
#include "trial/ManualTrialTab.h"
#include "trial/PageActions.h"
#include "trial/PageButtonLocator.h"
#include "trial/ScheduledRun.h"
#include "trial/SessionLogin.h"
#include "trial/TrialCookieJar.h"
#include "trial/TrialView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kWait = 40000;
const QString kHostTitle = QStringLiteral("Pindor account switch host");

QStringList userRows(const RecordDatabase& records)
{
    QSqlQuery query(records.connection());
    QStringList rows;
    query.exec(QStringLiteral("select murl, muser, mstate from tbUser order by rowid"));
    while (query.next()) {
        rows << QStringList{query.value(0).toString(), query.value(1).toString(),
                            query.value(2).toString()}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestAccountSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void switchingClearsTheLoginsAndRecordsUnderTheNewAccount();
    void aVerdictUnderWayIsRecordedBeforeTheLogout();
    void syncToEveryAccountWalksTheAccountsInOrder();
    void syncGoesOnPastARefusedLogin();
    void scheduledRunGivesUpAWalkWithoutProgress();
    void scheduledRunSharesItsTimeAndEndsAtItsBound();
    void aVerdictThatTakesTooLongHoldsTheSwitchNoLonger();
    void aChangedSavedLoginReplacesTheSwitchedAccount();
    void aRefusedLoginIsSentAtMostTwice_data();
    void aRefusedLoginIsSentAtMostTwice();

private:
    bool openItem(int itemId);
    bool applyAndWait();
    QByteArray loginCookie(TrialView* view) const;

    TrialSite m_site;
    TrialSettings m_settings;
    SessionLogin m_login{&m_settings};
    XTestPointer m_pointer;
    QTemporaryDir m_folder;
    RecordDatabase m_records;
    ClickerThread m_clickerThread;
    Clicker* m_clicker = m_clickerThread.clicker();
    TabHost* m_host = nullptr;
    ManualTrialTab* m_manual = nullptr;
    AutomaticTrialTab* m_automatic = nullptr;
    AccountSwitcher* m_switcher = nullptr;
    QLabel* m_tipLabel = nullptr;
};

void TestAccountSwitch::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_site.start());
    QVERIFY(m_records.open(m_folder.filePath("data"), m_folder.path()));
    m_settings =
        SiteSession::autoLogin(m_site, QStringLiteral("first"), QStringLiteral("first-pw"));
    // The clicker reads it in memory, the sessions in their settings.
    G_MAIN_WAITWIN = m_settings.waitWin = 3;
    G_MAIN_SHENDIFF = 1000;

    m_host = new TabHost(kHostTitle);
    m_tipLabel = m_host->tipLabel();
    m_manual = new ManualTrialTab(&m_login, &m_settings, &m_records);
    m_automatic = new AutomaticTrialTab(&m_login, &m_settings, nullptr, &m_records);
    m_host->addTab(m_manual, QStringLiteral("手动试用"));
    m_host->addTab(m_automatic, QStringLiteral("随机自动试用"));
    m_clickerThread.serve(m_manual);
    m_switcher = new AccountSwitcher(m_manual->manualSession(), m_automatic->walk(), m_host);
    QVERIFY(m_host->showAndWait());
    QTRY_COMPARE_WITH_TIMEOUT(m_login.account(), QStringLiteral("first"), kWait);
}

void TestAccountSwitch::init()
{
    m_host->activateWindow();
    m_host->raise();
    QTRY_VERIFY(m_host->isActiveWindow());
}

void TestAccountSwitch::cleanup()
{
    m_pointer.releaseAll();
}

void TestAccountSwitch::cleanupTestCase()
{
    delete m_host;
}

bool TestAccountSwitch::openItem(int itemId)
{
    QSignalSpy finished(m_manual->view(), &TrialView::pageLoadFinished);
    m_manual->view()->load(m_site.applicationUrl(itemId));
    if (!finished.wait(kWait))
        return false;
    return QTest::qWaitFor([this] { return m_manual->answerButton()->isEnabled(); }, kWait);
}

QByteArray TestAccountSwitch::loginCookie(TrialView* view) const
{
    return trialtest::cookieFor(view->cookieJar(), QUrl(m_site.loginUrl()), "lgc");
}

// Both tabs were logged in as the first account; after the switch neither
// sends that login, no record is written under a name until the new login
// is seen, and the next application is recorded under the new account.
void TestAccountSwitch::switchingClearsTheLoginsAndRecordsUnderTheNewAccount()
{
    // The automatic tab logs itself in on the login page.
    QSignalSpy automaticLoaded(m_automatic->view(), &TrialView::pageLoadFinished);
    m_automatic->view()->load(QUrl(m_site.loginUrl()));
    QTRY_VERIFY_WITH_TIMEOUT(!loginCookie(m_automatic->view()).isEmpty(), kWait);
    QVERIFY(!loginCookie(m_manual->view()).isEmpty());
    QSignalSpy counts(m_manual, &TrialTab::sigCountsChanged);

    QSignalSpy loggedOut(m_switcher, &AccountSwitcher::sigLoggedOut);
    QSignalSpy changed(m_switcher, &AccountSwitcher::sigAccountChanged);
    // The site percent-encodes the name in its cookie; this one needs no encoding.
    QString nameAtLogout = QStringLiteral("unset");
    QByteArray cookieAtLogout = "unset";
    // Its lambdas see locals: they go with it at the end of the test.
    QObject context;
    connect(m_switcher, &AccountSwitcher::sigLoggedOut, &context, [&] {
        nameAtLogout = m_login.account();
        cookieAtLogout = loginCookie(m_manual->view()) + loginCookie(m_automatic->view());
    });
    // The list page after the new login must have loaded before an item is
    // opened: a load started over it would be cut short.
    bool listLoaded = false;
    connect(m_manual->view(), &TrialView::pageLoadFinished, &context, [&](bool ok) {
        listLoaded = listLoaded || (ok && nameAtLogout.isEmpty() &&
                                    m_manual->view()->url().toString() == m_site.manualListUrl());
    });
    const int loginsBefore = int(m_site.logins().size());
    m_switcher->slotSwitchTo(QStringLiteral("second"), QStringLiteral("pw'二\\"));
    QTRY_COMPARE_WITH_TIMEOUT(loggedOut.size(), 1, kWait);
    QCOMPARE(nameAtLogout, QString());
    QCOMPARE(cookieAtLogout, QByteArray());
    // The new account starts counting afresh.
    QVERIFY(!counts.isEmpty());
    QCOMPARE(counts.last(), (QVariantList{0, 0}));

    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, kWait);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("second"));
    QCOMPARE(m_login.account(), QStringLiteral("second"));
    QVERIFY(!m_switcher->isSwitching());
    QCOMPARE(m_site.logins().size(), loginsBefore + 1);
    QCOMPARE(m_site.logins().last().user, QStringLiteral("second"));
    QCOMPARE(m_site.logins().last().password, QStringLiteral("pw'二\\"));
    QTRY_COMPARE_WITH_TIMEOUT(m_manual->view()->url().toString(), m_site.manualListUrl(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(listLoaded, kWait);
    // The automatic tab has left the site and holds no login.
    QVERIFY(loginCookie(m_automatic->view()).isEmpty());

    ClickerThread::aimAtSiteButtons(m_manual->view());
    const QStringList before = userRows(m_records);
    QVERIFY(openItem(2));
    QVERIFY(applyAndWait());
    QCOMPARE(m_site.applications().last().account, QStringLiteral("second"));
    QCOMPARE(userRows(m_records), before + QStringList{m_site.applicationUrl(2).toString() +
                                                       QStringLiteral("|second|申请成功")});
    QCOMPARE(m_manual->successCount(), 1);
}

bool TestAccountSwitch::applyAndWait()
{
    QSignalSpy verdicts(m_clicker, &Clicker::sigApplyFinished);
    m_manual->slotAnswerButton();
    return verdicts.wait(kWait) && QTest::qWaitFor([this] { return !m_manual->applyPending(); });
}

// A switch asked for while the clicker works waits for its verdict, which is
// recorded under the account that applied, before the cookies go.
void TestAccountSwitch::aVerdictUnderWayIsRecordedBeforeTheLogout()
{
    QTRY_COMPARE_WITH_TIMEOUT(m_login.account(), QStringLiteral("second"), kWait);
    ClickerThread::aimAtSiteButtons(m_manual->view());
    QVERIFY(openItem(5));
    const QStringList before = userRows(m_records);
    QStringList rowsAtLogout;
    QObject context;
    connect(m_switcher, &AccountSwitcher::sigLoggedOut, &context,
            [this, &rowsAtLogout] { rowsAtLogout = userRows(m_records); });
    QSignalSpy changed(m_switcher, &AccountSwitcher::sigAccountChanged);

    m_manual->slotAnswerButton();
    QVERIFY(m_manual->applyPending());
    m_switcher->slotSwitchTo(QStringLiteral("third"), QStringLiteral("third-pw"));
    QVERIFY(m_switcher->isSwitching());
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, kWait);

    const QString row = m_site.applicationUrl(5).toString() + QStringLiteral("|second|申请成功");
    QCOMPARE(rowsAtLogout, before + QStringList{row});
    QCOMPARE(m_site.applications().last().account, QStringLiteral("second"));
    QCOMPARE(m_login.account(), QStringLiteral("third"));
}

// Two further accounts, one after another; each applies for every item of
// the list under its own login, and the summary counts them.
void TestAccountSwitch::syncToEveryAccountWalksTheAccountsInOrder()
{
    ClickerThread::aimAtSiteButtons(m_manual->view());
    AccountSyncRun run(m_switcher, m_manual->manualSession());
    QSignalSpy progress(&run, &AccountSyncRun::sigProgress);
    QSignalSpy finished(&run, &AccountSyncRun::sigFinished);
    const QStringList urls = {m_site.applicationUrl(2).toString(),
                              m_site.applicationUrl(6).toString()};
    const int appliedBefore = int(m_site.applications().size());
    const QStringList before = userRows(m_records);

    QVERIFY(run.start({{QStringLiteral("acct-b"), QStringLiteral("pw-b")},
                       {QStringLiteral("acct-c"), QStringLiteral("pw-c")}},
                      urls));
    QVERIFY(!run.start({{QStringLiteral("丁"), QStringLiteral("pw-d")}}, urls));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 6 * kWait);

    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.at(0), (QVariantList{1, 2, QStringLiteral("acct-b")}));
    QCOMPARE(progress.at(1), (QVariantList{2, 2, QStringLiteral("acct-c")}));
    QStringList applied;
    for (const SiteApplication& application : m_site.applications().mid(appliedBefore))
        applied << QStringLiteral("%1|%2").arg(application.itemId).arg(application.account);
    QCOMPARE(applied, (QStringList{"2|acct-b", "6|acct-b", "2|acct-c", "6|acct-c"}));
    QStringList rows;
    for (const QString& account : {QStringLiteral("acct-b"), QStringLiteral("acct-c")}) {
        for (const QString& url : urls)
            rows << url + QLatin1Char('|') + account + QStringLiteral("|申请成功");
    }
    QCOMPARE(userRows(m_records), before + rows);
    QCOMPARE(finished.first().first().toString(),
             QStringLiteral("acct-b: 成功2 失败0 跳过0<BR>acct-c: 成功2 失败0 跳过0"));
    QVERIFY(!run.isRunning());
}

// An account whose login the site turns down is passed over at once, its
// items counted as skipped, and the next account applies.
void TestAccountSwitch::syncGoesOnPastARefusedLogin()
{
    ClickerThread::aimAtSiteButtons(m_manual->view());
    const SiteAccount known = SiteCatalogue::accounts().first();
    const QString wrong = known.password + QStringLiteral("-not");
    AccountSyncRun run(m_switcher, m_manual->manualSession());
    QSignalSpy finished(&run, &AccountSyncRun::sigFinished);
    const QStringList urls = {m_site.applicationUrl(2).toString()};
    const qsizetype loginsBefore = m_site.logins().size();
    const qsizetype appliedBefore = m_site.applications().size();
    DebugCapture debug;
    QElapsedTimer clock;
    clock.start();

    QVERIFY(
        run.start({{known.name, wrong}, {QStringLiteral("acct-e"), QStringLiteral("pw-e")}}, urls));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 3 * kWait);

    QVERIFY2(clock.elapsed() < AccountSyncRun::kLoginWaitMs,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(DebugCapture::lines().count(QStringLiteral("账号同步登录失败,进入下一个账号:") +
                                         known.name),
             1);
    int refusedTries = 0;
    for (const SiteLogin& login : m_site.logins().mid(loginsBefore))
        refusedTries += login.password == wrong ? 1 : 0;
    QCOMPARE(refusedTries, LoginAttempts::kMaxTries);
    QVERIFY(!DebugCapture::lines().join(QLatin1Char('\n')).contains(wrong));
    const QList<SiteApplication> applied = m_site.applications().mid(appliedBefore);
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.first().account, QStringLiteral("acct-e"));
    QCOMPARE(finished.first().first().toString(),
             known.name + QStringLiteral(": 成功0 失败0 跳过1<BR>acct-e: 成功1 失败0 跳过0"));
}

// The automatic walk's clicks reach nothing here (no clicker serves that
// tab), as a click that opens nothing on a real site: without a new record
// the run gives the account up after its bound, says so, and ends.
void TestAccountSwitch::scheduledRunGivesUpAWalkWithoutProgress()
{
    const QString category = QStringLiteral("瑜伽垫&50014001");
    m_settings.categoryUrlTemplate = m_site.listTemplateUrl();
    m_settings.chosenCategories = {category};
    m_settings.locate = 0;
    m_automatic->setListPause(200);
    const auto restore = qScopeGuard([this] {
        m_automatic->setListPause(AutomaticTrialTab::kListPauseMs);
        m_settings.chosenCategories.clear();
    });
    DebugCapture debug;
    ScheduledRun run(m_switcher, m_automatic->walk(), &m_settings, &m_records);
    constexpr int kIdleMs = 4000;
    run.setWaits(kWait, kIdleMs);
    QSignalSpy progress(&run, &ScheduledRun::sigProgress);
    QSignalSpy walking(&run, &ScheduledRun::sigWalking);
    QSignalSpy finished(&run, &ScheduledRun::sigFinished);
    const QStringList before = userRows(m_records);

    QVERIFY(run.start({{QStringLiteral("acct-d"), QStringLiteral("pw-d")}}));
    QVERIFY(run.isRunning());
    QVERIFY(!run.start({{QStringLiteral("acct-e"), QStringLiteral("pw-e")}}));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 3 * kWait);

    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first(), (QVariantList{1, 1, QStringLiteral("acct-d")}));
    QCOMPARE(walking.size(), 1);
    QCOMPARE(finished.first().first().toInt(), 1);
    QVERIFY(!run.isRunning());
    // The walk reached its list page and asked for clicks before it was given up.
    const QStringList lines = debug.lines();
    QVERIFY(lines.contains(QStringLiteral("m_clickNum 1")));
    QVERIFY2(lines.contains(QStringLiteral("自动运行:账号acct-d结束:%1分钟没有新的记录,放弃此账号")
                                .arg(kIdleMs / 60000.0)),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QTRY_COMPARE_WITH_TIMEOUT(m_automatic->view()->url(), QUrl(QStringLiteral("about:blank")),
                              kWait);
    QCOMPARE(userRows(m_records), before);
}

// Two accounts whose walks make no progress and no record, with a long idle
// bound: the first walk ends at its share of the run's time, the second at
// the run's own bound, and the run ends there.
void TestAccountSwitch::scheduledRunSharesItsTimeAndEndsAtItsBound()
{
    m_settings.categoryUrlTemplate = m_site.listTemplateUrl();
    m_settings.chosenCategories = {QStringLiteral("瑜伽垫&50014001")};
    m_settings.locate = 0;
    m_automatic->setListPause(200);
    const auto restore = qScopeGuard([this] {
        m_automatic->setListPause(AutomaticTrialTab::kListPauseMs);
        m_settings.chosenCategories.clear();
    });
    DebugCapture debug;
    ScheduledRun run(m_switcher, m_automatic->walk(), &m_settings, &m_records);
    constexpr int kRunMs = 15000;
    run.setWaits(kWait, 10 * kWait);
    run.setRunBound(kRunMs);
    QSignalSpy walking(&run, &ScheduledRun::sigWalking);
    QSignalSpy finished(&run, &ScheduledRun::sigFinished);
    QElapsedTimer clock;
    clock.start();

    QVERIFY(run.start({{QStringLiteral("acct-h"), QStringLiteral("pw-h")},
                       {QStringLiteral("acct-i"), QStringLiteral("pw-i")}}));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 3 * kWait);

    // Each walked, and nothing ran much past the bound.
    QCOMPARE(walking.size(), 2);
    QCOMPARE(finished.first().first().toInt(), 2);
    QVERIFY2(clock.elapsed() < kRunMs + 5000, qPrintable(QString::number(clock.elapsed())));
    const QStringList lines = debug.lines();
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(lines.contains(
                 QStringLiteral("自动运行:账号acct-h结束:本账号的运行时间已用完,进入下一个账号")),
             qPrintable(all));
    QVERIFY2(lines.contains(QStringLiteral("自动运行:账号acct-i结束:运行时间已达上限0.25分钟")),
             qPrintable(all));
    QVERIFY(!all.contains(QStringLiteral("没有新的记录")));
    QTRY_COMPARE_WITH_TIMEOUT(m_automatic->view()->url(), QUrl(QStringLiteral("about:blank")),
                              kWait);
}

// The clicker is still at work on an application (a dead apply button, its
// verdict a few seconds away) when a switch is asked for: the switch waits
// for it no longer than its limit, says so, and goes on; the verdict, when
// it comes, is recorded for the account that applied.
void TestAccountSwitch::aVerdictThatTakesTooLongHoldsTheSwitchNoLonger()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_login.account().isEmpty(), kWait);
    const QString before = m_login.account();
    G_MAIN_LOCATE = 1;
    m_clicker->setLocator(Clicker::Request::Manual,
                          std::make_shared<PageButtonLocator>(m_manual->view()));
    const auto restore = qScopeGuard([this] {
        G_MAIN_LOCATE = 0;
        m_clicker->setLocator(Clicker::Request::Manual, nullptr);
        m_switcher->setVerdictWait(AccountSwitcher::kVerdictWaitMs);
    });
    ClickerThread::aimAtSiteButtons(m_manual->view());
    QSignalSpy finished(m_manual->view(), &TrialView::pageLoadFinished);
    const QUrl dead = m_site.applicationUrl(3, QStringLiteral("dead"));
    m_manual->view()->load(dead);
    QVERIFY(finished.wait(kWait));
    QTRY_VERIFY_WITH_TIMEOUT(m_manual->answerButton()->isEnabled(), kWait);
    DebugCapture debug;
    bool owedAtLogout = false;
    QObject context;
    connect(m_switcher, &AccountSwitcher::sigLoggedOut, &context,
            [&] { owedAtLogout = m_manual->applyPending(); });
    QSignalSpy changed(m_switcher, &AccountSwitcher::sigAccountChanged);

    m_manual->slotAnswerButton();
    QVERIFY(m_manual->applyPending());
    m_switcher->setVerdictWait(1000);
    m_switcher->slotSwitchTo(QStringLiteral("acct-j"), QStringLiteral("pw-j"));
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, kWait);

    QVERIFY(owedAtLogout);
    QVERIFY2(debug.lines().contains(QStringLiteral("切换账号:等待申请结果超时(1秒),不再等待")),
             qPrintable(debug.lines().join(QLatin1Char('\n'))));
    QCOMPARE(m_login.account(), QStringLiteral("acct-j"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_manual->applyPending(), kWait);
    QCOMPARE(userRows(m_records).last(),
             dead.toString() + QLatin1Char('|') + before + QStringLiteral("|申请失败"));
}

// A saved login changed after a switch (as the settings dialog stores it)
// is the one the next login sends: the switched account is forgotten.
void TestAccountSwitch::aChangedSavedLoginReplacesTheSwitchedAccount()
{
    const auto restore = qScopeGuard([this] {
        m_settings.user = QStringLiteral("first");
        m_settings.password = QStringLiteral("first-pw");
    });
    QSignalSpy changed(m_switcher, &AccountSwitcher::sigAccountChanged);
    m_switcher->slotSwitchTo(QStringLiteral("acct-k"), QStringLiteral("pw-k"));
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, kWait);
    QCOMPARE(m_login.account(), QStringLiteral("acct-k"));

    m_settings.user = QStringLiteral("saved-l");
    m_settings.password = QStringLiteral("pw-l");
    AccountSwitcher::clearCookies(m_manual->view()->browser());
    m_login.setAccount({});
    m_manual->restartLogin();

    QTRY_COMPARE_WITH_TIMEOUT(m_login.account(), QStringLiteral("saved-l"), kWait);
    QCOMPARE(m_site.logins().last().user, QStringLiteral("saved-l"));
    QCOMPARE(m_site.logins().last().password, QStringLiteral("pw-l"));
    QVERIFY(m_login.switchedAccount().isEmpty());
}

void TestAccountSwitch::aRefusedLoginIsSentAtMostTwice_data()
{
    // Where the wrong password comes from: an account switched to, or the
    // saved login; then the right one comes the same way.
    QTest::addColumn<bool>("switched");
    QTest::newRow("switched account") << true;
    QTest::newRow("saved login") << false;
}

// The site answers a wrong password with its login page again: the tab sends
// that login once more, then no more, and says so; the right login then
// gets through.
void TestAccountSwitch::aRefusedLoginIsSentAtMostTwice()
{
    QFETCH(bool, switched);
    const SiteAccount account = SiteCatalogue::accounts().first();
    const QString wrong = account.password + QStringLiteral("-not");
    const auto restore = qScopeGuard([this] {
        m_settings.user = QStringLiteral("first");
        m_settings.password = QStringLiteral("first-pw");
    });
    const QString message = QStringLiteral("自动登录失败,请检查账号和密码");
    DebugCapture debug;
    QSignalSpy tabRefused(m_manual, &TrialTab::sigLoginRefused);
    QSignalSpy switchRefused(m_switcher, &AccountSwitcher::sigLoginRefused);
    QSignalSpy changed(m_switcher, &AccountSwitcher::sigAccountChanged);
    const int before = int(m_site.logins().size());

    if (switched) {
        m_switcher->slotSwitchTo(account.name, wrong);
    } else {
        m_login.switchTo({}, {});
        m_settings.user = account.name;
        m_settings.password = wrong;
        AccountSwitcher::clearCookies(m_manual->view()->browser());
        m_login.setAccount({});
        m_manual->restartLogin();
    }
    QTRY_COMPARE_WITH_TIMEOUT(tabRefused.size(), 1, kWait);
    QVERIFY2(m_tipLabel->text().contains(message), qPrintable(m_tipLabel->text()));
    QVERIFY(!m_tipLabel->text().contains(wrong));
    QCOMPARE(switchRefused.size(), switched ? 1 : 0);
    if (switched)
        QCOMPARE(switchRefused.first().first().toString(), account.name);
    QVERIFY(!m_switcher->isSwitching());
    QVERIFY(m_login.account().isEmpty());

    // Shown again, the refused page gets no further try, and no second word.
    QSignalSpy loaded(m_manual->view(), &TrialView::pageLoadFinished);
    m_manual->view()->load(QUrl(m_site.loginUrl()));
    QVERIFY(loaded.wait(kWait));
    QTest::qWait(1000);
    const QList<SiteLogin> sent = m_site.logins().mid(before);
    QCOMPARE(sent.size(), LoginAttempts::kMaxTries);
    for (const SiteLogin& login : sent) {
        QCOMPARE(login.user, account.name);
        QCOMPARE(login.password, wrong);
    }
    QCOMPARE(debug.lines().count(message), 1);
    QCOMPARE(tabRefused.size(), 1);
    QVERIFY(!debug.lines().join(QLatin1Char('\n')).contains(wrong));
    QCOMPARE(changed.size(), 0);

    if (switched) {
        m_switcher->slotSwitchTo(account.name, account.password);
    } else {
        // A changed saved login is tried afresh on the page shown next.
        m_settings.password = account.password;
        m_manual->view()->load(QUrl(m_site.loginUrl()));
    }
    // The name as the login cookie carries it.
    const QString cookieName = QString::fromLatin1(QUrl::toPercentEncoding(account.name));
    QTRY_COMPARE_WITH_TIMEOUT(m_login.account(), cookieName, kWait);
    QCOMPARE(m_site.logins().size(), before + LoginAttempts::kMaxTries + 1);
    QCOMPARE(m_site.logins().last().password, account.password);
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, kWait);
    QCOMPARE(tabRefused.size(), 1);
}

PINDOR_TEST_MAIN(TestAccountSwitch)
#include "tst_accountswitch.moc"
