// The manual trial tab inside a window of its own, against the local trial
// centre, with the real clicker in its worker thread and the real pointer.
#include "ClickerThread.h"
#include "RecordReader.h"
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
#include "trial/ManualTrialTab.h"
#include "trial/SessionLogin.h"
#include "trial/TrialPage.h"
#include "trial/TrialView.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

#include "TestSupport.h"

using trialtest::DebugCapture;

namespace {

constexpr int kWait = 40000;
const QString kHostTitle = QStringLiteral("Pindor manual tab host");
const QString kResolutionHint =
    QStringLiteral("<font size=5 color='white'>您电脑分辨率不在软件支持范围内,"
                   "在功能设置里重新设置免费申请按钮位置即可</font>");

QStringList userRows(const RecordDatabase& records)
{
    return RecordReader(records.connection()).userRows("mname, murl, muser, mstate");
}

} // namespace

class TestManualTrialTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void logsInAndShowsTheList();
    void f2WithTheButtonDisabledDoesNothing();
    void appliesAndRecords();
    void failureByHandAsksForTheSettings();
    void verdictCountsForTheRequestedItemOnly();
    void f2AfterAFragmentChangeApplies();
    void syncWalkGoesOnPastStallsAndFailures();
    void raisesItsWindowBeforeApplying();
    void appliesNothingWhenItCannotRaise();
    void alreadyAppliedOutsideSyncOnlyLogs();
    void pageWithoutAnswerKeepsNoEarlierAnswer();
    void escDoesNotHideTheTab();
    void keywordSearch_data();
    void keywordSearch();
    void syncWalk();
    void syncWalkFollowsTheKeywordFilter();
    void syncWalkPassesOverItemsWithoutAnswer();

private:
    bool loadAndWaitForHandler(const QUrl& url);
    bool openItem(int itemId);
    // The clicker's positions on this window's copy of the site's buttons.
    void aimAtTheSiteButtons() { ClickerThread::aimAtSiteButtons(m_tab->view()); }
    QString tip() const { return m_host->tipLabel()->text(); }

    TrialSite m_site;
    TrialSettings m_settings;
    SessionLogin m_login{&m_settings};
    XTestPointer m_pointer;
    QTemporaryDir m_folder;
    RecordDatabase m_records;
    std::unique_ptr<ClickerThread> m_clickerThread;
    Clicker* m_clicker = nullptr;
    TabHost* m_host = nullptr;
    ManualTrialTab* m_tab = nullptr;
};

void TestManualTrialTab::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_site.start());
    QVERIFY(m_records.open(m_folder.filePath("data"), m_folder.path()));
    m_settings = SiteSession::autoLogin(m_site, QStringLiteral("bob"), QStringLiteral("secret"));
    // The clicker reads these in memory, the session in its settings.
    G_MAIN_WAITWIN = m_settings.waitWin = 3;
    G_MAIN_SHENDIFF = 1000;

    // The clicker at the fast pace: the process test applies at the written one.
    G_MAIN_FAST = m_settings.fast = 1;

    m_clickerThread = std::make_unique<ClickerThread>();
    m_clicker = m_clickerThread->clicker();
    m_host = new TabHost(kHostTitle);
    m_tab = new ManualTrialTab(&m_login, &m_settings, &m_records, m_host);
    m_host->addTab(m_tab, QStringLiteral("手动试用"));
    m_clickerThread->serve(m_tab);
    QVERIFY(m_host->showAndWait());
}

void TestManualTrialTab::init()
{
    m_host->activateWindow();
    m_host->raise();
    QTRY_VERIFY(m_host->isActiveWindow());
}

void TestManualTrialTab::cleanup()
{
    m_pointer.releaseAll();
}

void TestManualTrialTab::cleanupTestCase()
{
    delete m_host;
    m_clickerThread.reset();
}

bool TestManualTrialTab::loadAndWaitForHandler(const QUrl& url)
{
    QSignalSpy finished(m_tab->view(), &TrialView::pageLoadFinished);
    m_tab->view()->load(url);
    if (!finished.wait(kWait))
        return false;
    // The handler ran first; let its nested waits end.
    QTest::qWait(200);
    return true;
}

bool TestManualTrialTab::openItem(int itemId)
{
    if (!loadAndWaitForHandler(m_site.applicationUrl(itemId)))
        return false;
    return QTest::qWaitFor([this] { return m_tab->answerButton()->isEnabled(); }, kWait);
}

// First of the run: the tab loads the login page at construction.
void TestManualTrialTab::logsInAndShowsTheList()
{
    QTRY_COMPARE_WITH_TIMEOUT(m_tab->homeAddress(), m_site.manualListUrl(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_tab->view()->url().toString(), m_site.manualListUrl(), kWait);
    QCOMPARE(m_login.account(), QStringLiteral("bob"));
    QCOMPARE(m_site.logins().size(), 1);
    QCOMPARE(m_site.logins().first().password, QStringLiteral("secret"));
}

void TestManualTrialTab::f2WithTheButtonDisabledDoesNothing()
{
    QVERIFY(loadAndWaitForHandler(m_site.url("/list.htm")));
    QVERIFY(!m_tab->answerButton()->isEnabled());
    QSignalSpy requests(m_tab, &ManualTrialTab::sigApplyRequested);
    m_pointer.click(m_tab->view()->mapToGlobal(QPoint(100, 400)));
    m_pointer.tapKey("F2");
    QTest::qWait(500);
    m_tab->slotAnswerButton();
    QCOMPARE(requests.size(), 0);
}

void TestManualTrialTab::appliesAndRecords()
{
    const QStringList before = userRows(m_records);
    const int successes = m_tab->successCount();
    QVERIFY(openItem(2));
    QCOMPARE(m_tab->answer(), QStringLiteral("小米"));
    aimAtTheSiteButtons();
    QSignalSpy results(m_clicker, &Clicker::sigApplyFinished);
    m_pointer.click(m_tab->view()->mapToGlobal(QPoint(900, 560)));
    m_pointer.tapKey("F2");
    QVERIFY(results.wait(kWait));
    QCOMPARE(results.first().at(1).toBool(), true);
    QTRY_COMPARE(m_tab->successCount(), successes + 1);
    QCOMPARE(m_host->counts(), qMakePair(successes + 1, m_tab->failureCount()));
    QCOMPARE(m_site.applications().last().itemId, 2);
    QCOMPARE(m_site.applications().last().answer, QStringLiteral("小米"));
    QCOMPARE(m_site.applications().last().account, QStringLiteral("bob"));
    QCOMPARE(userRows(m_records),
             before + QStringList{QStringLiteral("Pindor 蓝牙耳机|%1|bob|申请成功")
                                      .arg(m_site.applicationUrl(2).toString())});
}

void TestManualTrialTab::failureByHandAsksForTheSettings()
{
    const QStringList before = userRows(m_records);
    const int failures = m_tab->failureCount();
    QVERIFY(openItem(3));
    // Positions on an empty part of the page: nothing changes on the screen.
    const QPoint nothing = m_tab->view()->mapToGlobal(QPoint(900, 600));
    G_POSITION_MAIN_X = nothing.x();
    G_POSITION_MAIN_Y = nothing.y();
    QSignalSpy settingsNeeded(m_tab, &TrialTab::sigSettingsNeeded);
    QSignalSpy results(m_clicker, &Clicker::sigApplyFinished);
    m_tab->slotAnswerButton();
    QVERIFY(results.wait(kWait));
    QCOMPARE(results.first().at(1).toBool(), false);
    QTRY_COMPARE(m_tab->failureCount(), failures + 1);
    QCOMPARE(tip(), kResolutionHint);
    QCOMPARE(settingsNeeded.size(), 1);
    QCOMPARE(userRows(m_records),
             before + QStringList{QStringLiteral("Pindor 跑步鞋|%1|bob|申请失败")
                                      .arg(m_site.applicationUrl(3).toString())});
}

// The verdict is held back until the view shows another item: it counts for
// the item it was asked for. A second press while it is out asks nothing,
// and verdicts with no request out change nothing.
void TestManualTrialTab::verdictCountsForTheRequestedItemOnly()
{
    const QStringList before = userRows(m_records);
    const int successes = m_tab->successCount();
    const int failures = m_tab->failureCount();
    QVERIFY(openItem(8));
    aimAtTheSiteButtons();
    // The verdicts are handed to the tab by hand below.
    QVERIFY(disconnect(m_clicker, &Clicker::sigApplyFinished, m_tab->session(), nullptr));
    const auto reconnect = qScopeGuard([this] {
        connect(m_clicker, &Clicker::sigApplyFinished, m_tab,
                [this](Clicker::Request, bool ok) { m_tab->slotApplyFinished(ok); });
    });
    QSignalSpy requests(m_tab, &ManualTrialTab::sigApplyRequested);
    QSignalSpy results(m_clicker, &Clicker::sigApplyFinished);
    m_tab->slotAnswerButton();
    m_tab->slotAnswerButton();
    QVERIFY(results.wait(kWait));
    QCOMPARE(results.first().at(1).toBool(), true);
    QVERIFY(openItem(11));
    m_tab->slotAnswerButton();
    QCOMPARE(requests.size(), 1);

    m_tab->slotApplyFinished(true);
    const QStringList recorded =
        before + QStringList{QStringLiteral("Pindor 护眼台灯|%1|bob|申请成功")
                                 .arg(m_site.applicationUrl(8).toString())};
    QCOMPARE(userRows(m_records), recorded);
    QCOMPARE(m_tab->successCount(), successes + 1);
    m_tab->slotApplyFinished(false);
    m_tab->slotApplyFinished(true);
    QCOMPARE(userRows(m_records), recorded);
    QCOMPARE(m_tab->successCount(), successes + 1);
    QCOMPARE(m_tab->failureCount(), failures);
    QCOMPARE(results.size(), 1);
    QCOMPARE(m_site.applications().last().itemId, 8);
}

void TestManualTrialTab::f2AfterAFragmentChangeApplies()
{
    QVERIFY(openItem(12));
    aimAtTheSiteButtons();
    trialtest::js(m_tab->view()->page(), QStringLiteral("location.hash = 'detail';"));
    QTRY_COMPARE(m_tab->view()->url().fragment(), QStringLiteral("detail"));
    QVERIFY(m_tab->answerButton()->isEnabled());
    QSignalSpy results(m_clicker, &Clicker::sigApplyFinished);
    m_pointer.click(m_tab->view()->mapToGlobal(QPoint(900, 560)));
    m_pointer.tapKey("F2");
    QVERIFY(results.wait(kWait));
    QCOMPARE(results.first().at(1).toBool(), true);
    QCOMPARE(m_site.applications().last().itemId, 12);
}

// A sync address whose server never answers is given up and the walk goes
// on; a failed application in the walk counts and shows the hint, but opens
// no settings dialog over the page the walk goes on with.
void TestManualTrialTab::syncWalkGoesOnPastStallsAndFailures()
{
    QTcpServer silent;
    QList<QTcpSocket*> held;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    connect(&silent, &QTcpServer::newConnection, &silent,
            [&] { held << silent.nextPendingConnection(); });
    m_tab->view()->trialPage()->setLoadLimit(3000);
    const auto restore = qScopeGuard([this, &held] {
        m_tab->view()->trialPage()->setLoadLimit(0);
        qDeleteAll(held);
    });
    const QStringList before = userRows(m_records);
    const int failures = m_tab->failureCount();
    const int applied = m_site.applications().size();
    const QPoint nothing = m_tab->view()->mapToGlobal(QPoint(900, 600));
    G_POSITION_MAIN_X = nothing.x();
    G_POSITION_MAIN_Y = nothing.y();
    const QString stalling =
        QStringLiteral("http://127.0.0.1:%1/apply.htm?id=18").arg(silent.serverPort());
    QSignalSpy settingsNeeded(m_tab, &TrialTab::sigSettingsNeeded);
    m_tab->slotReplayUrls({stalling, m_site.applicationUrl(18).toString()});
    QTRY_VERIFY_WITH_TIMEOUT(!m_tab->isSyncing() && m_tab->syncList().isEmpty(), 3 * kWait);
    QTRY_COMPARE(m_tab->failureCount(), failures + 1);
    QCOMPARE(settingsNeeded.size(), 0);
    QCOMPARE(tip(), kResolutionHint);
    QCOMPARE(userRows(m_records),
             before + QStringList{QStringLiteral("Pindor 羊绒围巾|%1|bob|申请失败")
                                      .arg(m_site.applicationUrl(18).toString())});
    QCOMPARE(m_site.applications().size(), applied);
}

void TestManualTrialTab::raisesItsWindowBeforeApplying()
{
    QVERIFY(openItem(4));
    aimAtTheSiteButtons();
    auto other = TestSupport::colouredWindow(QRect(100, 100, 300, 200), Qt::darkGreen);
    other->setWindowTitle(QStringLiteral("another program"));
    other->activateWindow();
    QTRY_VERIFY(!m_host->isActiveWindow());

    QSignalSpy results(m_clicker, &Clicker::sigApplyFinished);
    m_tab->slotAnswerButton();
    QTRY_VERIFY(m_host->isActiveWindow());
    QVERIFY(results.wait(kWait));
    QCOMPARE(results.first().at(1).toBool(), true);
    QCOMPARE(m_site.applications().last().itemId, 4);
}

void TestManualTrialTab::appliesNothingWhenItCannotRaise()
{
    QVERIFY(openItem(5));
    m_tab->setMainWindow(m_host, QStringLiteral("a title no window has"));
    QSignalSpy requests(m_tab, &ManualTrialTab::sigApplyRequested);
    const int applied = m_site.applications().size();
    m_tab->slotAnswerButton();
    m_tab->setMainWindow(m_host, kHostTitle);
    QTest::qWait(1000);
    QCOMPARE(requests.size(), 0);
    QCOMPARE(m_site.applications().size(), applied);
    QVERIFY(m_tab->answerButton()->isEnabled());
}

void TestManualTrialTab::alreadyAppliedOutsideSyncOnlyLogs()
{
    const QStringList before = userRows(m_records);
    QSignalSpy requests(m_tab, &ManualTrialTab::sigApplyRequested);
    DebugCapture capture;
    QVERIFY(loadAndWaitForHandler(m_site.applicationUrl(14)));
    QVERIFY(DebugCapture::lines().contains(
        QStringLiteral("此页面已经提交过申请啦 人获得该试用品 申请已结束，名单审核中，因此退出")));
    QCOMPARE(requests.size(), 0);
    QCOMPARE(userRows(m_records), before);
    QVERIFY(!m_tab->answerButton()->isEnabled());
}

void TestManualTrialTab::pageWithoutAnswerKeepsNoEarlierAnswer()
{
    QVERIFY(openItem(1));
    QCOMPARE(m_tab->answer(), QStringLiteral("红色"));
    QCOMPARE(tip(), QStringLiteral("<font size=5>答案按钮初始化完成...</font>"));
    QVERIFY(loadAndWaitForHandler(m_site.applicationUrl(13)));
    QTRY_COMPARE_WITH_TIMEOUT(tip(),
                              QStringLiteral("<font color=white size=5>抱歉，软件未找到答案，"
                                             "自己查看下吧</font>"),
                              kWait);
    QVERIFY(m_tab->answer().isEmpty());
    QVERIFY(!m_tab->answerButton()->isEnabled());

    QVERIFY(loadAndWaitForHandler(m_site.applicationUrl(17)));
    QTRY_COMPARE_WITH_TIMEOUT(
        tip(),
        QStringLiteral("<font size=5 color=white>获取失败,需手动填写个人信息才可申请</font>"),
        kWait);
}

void TestManualTrialTab::escDoesNotHideTheTab()
{
    // What the page leaves unused reaches the tab.
    QTest::keyClick(m_tab, Qt::Key_Escape);
    QVERIFY(m_tab->isVisible());
    QCOMPARE(m_tab->result(), 0);
}

void TestManualTrialTab::keywordSearch_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("from an item page") << m_site.applicationUrl(1).toString();
    // Only the fragment differs from the home address: no finished load comes.
    QTest::newRow("from the home document") << m_site.url("/list.htm#!/search/?tab=1").toString();
}

void TestManualTrialTab::keywordSearch()
{
    QFETCH(QString, start);
    QVERIFY(loadAndWaitForHandler(QUrl(start)));
    m_tab->slotFindKeyButton();
    auto* dialog = m_tab->findChildren<QDialog*>().last();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("查找"));
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("  耳机 "));
    dialog->findChild<QPushButton*>()->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        QUrlQuery(m_tab->view()->url()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
        QStringLiteral("耳机"), kWait);
    QCOMPARE(m_tab->view()->url().path(), QStringLiteral("/list.htm"));
}

// Bob replays Alice's day: every address in order, an already-applied item
// counts as a failure, is recorded as skipped and the walk goes on, a
// duplicate is visited twice.
void TestManualTrialTab::syncWalk()
{
    aimAtTheSiteButtons();
    const QStringList before = userRows(m_records);
    const int failures = m_tab->failureCount();
    const int applied = m_site.applications().size();
    QSignalSpy settingsNeeded(m_tab, &TrialTab::sigSettingsNeeded);
    const QStringList list = {m_site.applicationUrl(6).toString(),
                              m_site.applicationUrl(14).toString(),
                              m_site.applicationUrl(6).toString()};
    DebugCapture capture;
    m_tab->slotReplayUrls(list);
    QVERIFY(m_tab->isSyncing());
    QTRY_VERIFY2_WITH_TIMEOUT(!m_tab->isSyncing() && m_tab->syncList().isEmpty(),
                              qPrintable(DebugCapture::lines().join("\n").right(3000)), 3 * kWait);
    QTRY_COMPARE(m_tab->failureCount(), failures + 2);
    QCOMPARE(m_site.applications().size(), applied + 1);
    QCOMPARE(m_site.applications().last().itemId, 6);
    QCOMPARE(m_site.applications().last().answer, QStringLiteral("均码"));
    // No click went wrong: no resolution hint, and no settings dialog over the page.
    QVERIFY2(tip() != kResolutionHint, qPrintable(DebugCapture::lines().join("\n")));
    QCOMPARE(settingsNeeded.size(), 0);
    // Each row names the item visited: an already-applied one its own.
    const QString item6 = m_site.applicationUrl(6).toString();
    const QStringList rows = {
        QStringLiteral("Pindor 羊毛袜|%1|bob|申请成功").arg(item6),
        QStringLiteral("Pindor 玻璃水杯|%1|bob|已跳过").arg(m_site.applicationUrl(14).toString()),
        QStringLiteral("Pindor 羊毛袜|%1|bob|已跳过").arg(item6)};
    QCOMPARE(userRows(m_records), before + rows);
    QStringList visited;
    for (const QString& line : DebugCapture::lines()) {
        if (line.startsWith(QStringLiteral("同步的网址:")))
            visited << line.mid(6);
    }
    QCOMPARE(visited, list);
}

// An item whose title the filter keeps closed is passed over: no answer, no
// application, no record; the walk goes on with the next address.
void TestManualTrialTab::syncWalkFollowsTheKeywordFilter()
{
    aimAtTheSiteButtons();
    m_settings.excludeWords = QStringLiteral("口红，羊绒");
    const auto restore = qScopeGuard([this] { m_settings.excludeWords.clear(); });
    const QStringList before = userRows(m_records);
    const int applied = m_site.applications().size();
    const QStringList list = {m_site.applicationUrl(10).toString(),
                              m_site.applicationUrl(18).toString(),
                              m_site.applicationUrl(22).toString()};
    DebugCapture capture;
    m_tab->slotReplayUrls(list);
    QTRY_VERIFY_WITH_TIMEOUT(!m_tab->isSyncing() && m_tab->syncList().isEmpty(), 3 * kWait);
    const QStringList lines = DebugCapture::lines();
    QCOMPARE(lines.count(QStringLiteral("不符合过滤条件，跳过:Pindor 滋润口红 ") + list.at(0)), 1);
    QCOMPARE(lines.count(QStringLiteral("不符合过滤条件，跳过:Pindor 羊绒围巾 ") + list.at(1)), 1);
    QTRY_COMPARE(m_site.applications().size(), applied + 1);
    QCOMPARE(m_site.applications().last().itemId, 22);
    QCOMPARE(userRows(m_records),
             before +
                 QStringList{QStringLiteral("Pindor 瑜伽垫 3号|%1|bob|申请成功").arg(list.at(2))});
}

// Nobody answers by hand in a sync walk: an item whose answer is not found
// (nor the test drive's) is recorded as skipped and the walk goes on at once.
void TestManualTrialTab::syncWalkPassesOverItemsWithoutAnswer()
{
    aimAtTheSiteButtons();
    const QStringList before = userRows(m_records);
    const int applied = m_site.applications().size();
    const QStringList list = {m_site.applicationUrl(13).toString(),
                              m_site.applicationUrl(17).toString(),
                              m_site.applicationUrl(23).toString()};
    DebugCapture capture;
    m_tab->slotReplayUrls(list);
    QTRY_VERIFY_WITH_TIMEOUT(!m_tab->isSyncing() && m_tab->syncList().isEmpty(), 3 * kWait);
    QTRY_COMPARE(m_site.applications().size(), applied + 1);
    QCOMPARE(m_site.applications().last().itemId, 23);
    const QStringList rows = {QStringLiteral("Pindor 晴雨伞|%1|bob|已跳过").arg(list.at(0)),
                              QStringLiteral("Pindor 新车试驾|%1|bob|已跳过").arg(list.at(1)),
                              QStringLiteral("Pindor 瑜伽垫 4号|%1|bob|申请成功").arg(list.at(2))};
    // One skipped row per item and day: an earlier visit today may have
    // written it already.
    QStringList expected = before;
    for (const QString& row : rows) {
        if (!before.contains(row))
            expected << row;
    }
    QCOMPARE(userRows(m_records), expected);
    const QStringList lines = DebugCapture::lines();
    QCOMPARE(lines.count(QStringLiteral("同步的网址没有答案,跳过:") + list.at(0)), 1);
    QCOMPARE(lines.count(QStringLiteral("同步的网址没有答案,跳过:") + list.at(1)), 1);
}

PINDOR_TEST_MAIN(TestManualTrialTab)
#include "tst_manualtrialtab.moc"
