// The automatic trial tab in a window of its own, against the local trial
// centre. The clicker is a stand-in named as such (FakeClicker): where the
// real one would click a list cell, it opens that cell's link the way the
// page's link delegation does, and it answers an apply request at once. The
// real pointer walks the same tab in the process-level test.
#include "MessageWatcher.h"
#include "RecordReader.h"
#include "SiteCatalogue.h"
#include "SiteSession.h"
#include "TabHost.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "trial/AutomaticTrialTab.h"
#include "trial/CategoryPicker.h"
#include "trial/SessionLogin.h"
#include "trial/TrialCatalogue.h"
#include "trial/TrialPage.h"
#include "trial/TrialView.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

#include "TestSupport.h"

using trialtest::DebugCapture;
using trialtest::js;

namespace {

constexpr int kWait = 40000;
const QString kHostTitle = QStringLiteral("Pindor automatic tab host");
const QString kMats = QStringLiteral("瑜伽垫&50014001");
// The whole group: the mats first, then the poles. Every test picks another
// category, since how often one was picked decides its page for the run.
const QString kOutdoors = QStringLiteral("运动户外&50013886");
// The walk's grid as the fake clicker reads it back.
constexpr int kX0 = 100;
constexpr int kY0 = 200;
constexpr int kW = 300;
constexpr int kH = 150;
// The list pause of every case but the one at the program's own pace: the
// site draws its list before the page reports it loaded.
constexpr int kShortListPause = 300;

// Stands in for the clicker (see the file comment).
class FakeClicker : public QObject
{
    Q_OBJECT

public:
    explicit FakeClicker(AutomaticTrialTab* tab) : m_tab(tab)
    {
        connect(tab, &AutomaticTrialTab::sigClickPosition, this, &FakeClicker::slotClickPosition);
        connect(tab, &AutomaticTrialTab::sigApplyRequested, this, &FakeClicker::slotApply);
    }

    QList<QPoint> clicks;
    QStringList clickedPages;
    // Every address a click opened, in order.
    QStringList openedItems;
    int applyRequests = 0;
    bool applyResult = true;
    // False: a click opens nothing, as on a page whose cells moved.
    bool openLinks = true;
    // Set: the next click opens this address instead of the cell's link.
    QUrl nextClickOpens;
    // Runs right after each verdict has been handed over.
    std::function<void()> afterVerdict;

public slots:
    void slotClickPosition(int x, int y)
    {
        clicks << QPoint(x, y);
        // The cell of the grid the walk clicks by.
        const QRect grid = m_tab->walk()->settings()->listGrid;
        const int cell = (y - grid.y()) / grid.height() * 2 + (x - grid.x()) / grid.width();
        // As the real clicker: a pause, then the click opens the link there.
        QTimer::singleShot(300, this, [this, cell] {
            clickedPages << m_tab->view()->url().fragment();
            if (!openLinks)
                return;
            if (!nextClickOpens.isEmpty()) {
                const QUrl instead = std::exchange(nextClickOpens, QUrl());
                openedItems << instead.toString();
                m_tab->slotOpenUrl(instead);
                return;
            }
            const QString href =
                js(m_tab->view()->page(),
                   QStringLiteral("(function () { var shown = [].slice.call(document."
                                  "querySelectorAll('#J_ItemList .item')).filter(function (c) {"
                                  " return c.style.display === 'block'; });"
                                  " return shown[%1] ? shown[%1].href : ''; })()")
                       .arg(cell))
                    .toString();
            if (href.isEmpty())
                return;
            openedItems << href;
            m_tab->slotOpenUrl(QUrl(href));
        });
    }
    void slotApply()
    {
        ++applyRequests;
        QTimer::singleShot(100, m_tab, [this] {
            m_tab->slotApplyFinished(applyResult);
            if (afterVerdict)
                afterVerdict();
        });
    }

private:
    AutomaticTrialTab* m_tab;
};

QStringList userUrls(const RecordDatabase& records, const QString& condition)
{
    return RecordReader(records.connection()).userRows("murl", condition);
}

QStringList userRows(const RecordDatabase& records)
{
    return RecordReader(records.connection()).userRows("mname, mstate");
}

int storedDayCount(const RecordDatabase& records)
{
    return RecordReader(records.connection()).dayCount(QDate::currentDate());
}

} // namespace

class TestAutomaticTrialTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void walksTheGridAndStopsWhenAllHaveEnded();
    void settingsConfirmedRestartTheGridOnTheNextPage();
    void emptyChoiceLoadsNothing();
    void accountChangeEndsTheWalkOnce();
    void pageLoadedAfterTheStopIsLeftAlone_data();
    void pageLoadedAfterTheStopIsLeftAlone();
    void nextWalkStartsAtTheFirstCellAndPage();
    void limitTipAfterTwentySuccessesAndTheDayCountIsShared();
    void failedLoadGoesBackOnce();
    void walkOpensNoItemTwice();
    void lateVerdictLeavesTheListAlone();
    void stalledItemPageHoldsNothingUp();
    void catalogueDownloadsOnlyOutOfThePickersReach();
    void escDoesNotHideTheTab();

private:
    void choose(const QStringList& categories);
    void buildTab();

    TrialSite m_site;
    std::unique_ptr<SessionLogin> m_login;
    QTemporaryDir m_folder;
    RecordDatabase m_records;
    ConfigStore* m_config = nullptr;
    TabHost* m_host = nullptr;
    AutomaticTrialTab* m_tab = nullptr;
    FakeClicker* m_clicker = nullptr;
};

void TestAutomaticTrialTab::initTestCase()
{
    QVERIFY(m_site.start());
    qputenv("XDG_DATA_HOME", m_folder.filePath("data").toUtf8());
    const QString ini =
        SiteSession::writeConfig(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"), m_folder.path(),
                                 m_site, QStringLiteral("carol"), QStringLiteral("secret"));
    QVERIFY(!ini.isEmpty());
    {
        QSettings settings(ini, QSettings::IniFormat);
        // The grid walk; the walk by the list's items has a test of its own.
        settings.setValue("main/locate", 0);
    }
    m_config = new ConfigStore(this, m_folder.path());
    m_config->setScreenSize(1280, 800);
    // As the program's sessions: the store's settings, current after every load and write.
    m_login = std::make_unique<SessionLogin>(&m_config->trialSettings());
    QVERIFY(m_records.open(m_folder.filePath("data"), m_folder.path()));
}

void TestAutomaticTrialTab::buildTab()
{
    m_host = new TabHost(kHostTitle);
    m_tab = new AutomaticTrialTab(m_login.get(), &m_config->trialSettings(), m_config, &m_records,
                                  m_host);
    m_host->addTab(m_tab, QStringLiteral("随机自动试用"));
    m_tab->setListPause(kShortListPause);
    m_clicker = new FakeClicker(m_tab);
    QVERIFY(m_host->showAndWait());
    m_host->activateWindow();
    QTRY_VERIFY(m_host->isActiveWindow());
}

// Each case starts a run as a fresh start would: walk parameters, the choice
// and the tab as built by the window.
void TestAutomaticTrialTab::init()
{
    const QString group = QStringLiteral("postion1280800/");
    const QString ini = m_config->configFile();
    ConfigStore::writeValue(ini, group + "zhi_x", QString::number(kX0));
    ConfigStore::writeValue(ini, group + "zhi_y", QString::number(kY0));
    ConfigStore::writeValue(ini, group + "zhi_w", QString::number(kW));
    ConfigStore::writeValue(ini, group + "zhi_h", QString::number(kH));
    m_config->loadConfig();
    QSqlQuery(m_records.connection()).exec(QStringLiteral("delete from tbUser"));
    buildTab();
}

void TestAutomaticTrialTab::cleanup()
{
    delete m_clicker;
    delete m_host;
    m_site.clearRecords();
}

void TestAutomaticTrialTab::choose(const QStringList& categories)
{
    const QString ini = m_config->configFile();
    ConfigStore::removeGroup(ini, QStringLiteral("deid"));
    for (int i = 0; i < categories.size(); ++i)
        ConfigStore::writeValue(ini, QStringLiteral("deid/id%1").arg(i), categories.at(i));
    m_config->loadConfig();
}

// The mats' first page holds six open items, their second page six closed
// ones: six applications at the grid, then the next page, where the first
// closed item drops the category, and with it the last one, the run ends.
// This case walks at the program's own list pause.
void TestAutomaticTrialTab::walksTheGridAndStopsWhenAllHaveEnded()
{
    m_tab->setListPause(AutomaticTrialTab::kListPauseMs);
    MessageWatcher watcher;
    choose({kMats});
    const int dayCountBefore = storedDayCount(m_records);
    // The end is told before the box that waits for the user, with the run's count.
    QList<int> endedWith;
    bool boxWasUp = false;
    connect(m_tab, &AutomaticTrialTab::sigWalkEnded, this, [&] {
        endedWith << m_tab->successCount();
        boxWasUp = QApplication::activeModalWidget() != nullptr;
    });
    m_tab->slotCategoriesChosen();
    QVERIFY(m_tab->isWalking());

    QTRY_VERIFY_WITH_TIMEOUT(!watcher.messages.isEmpty(), 3 * kWait);
    QCOMPARE(watcher.messages,
             QStringList{QStringLiteral(
                 "提示|<font color=red size=10>所选择的试用已经全部申请结束</font>")});
    QCOMPARE(endedWith, QList<int>{6});
    QVERIFY(!boxWasUp);
    QVERIFY(!m_tab->isWalking());
    const QList<QPoint> grid = {{kX0, kY0},          {kX0 + kW, kY0},
                                {kX0, kY0 + kH},     {kX0 + kW, kY0 + kH},
                                {kX0, kY0 + 2 * kH}, {kX0 + kW, kY0 + 2 * kH}};
    QCOMPARE(m_clicker->clicks.mid(0, 6), grid);
    // The seventh visit only opens the next page, whose walk starts at its
    // first cell once: its first item has ended, and with it the run.
    QCOMPARE(m_clicker->clicks.mid(6), QList<QPoint>{QPoint(kX0, kY0)});
    for (int i = 0; i < 6; ++i)
        QVERIFY2(m_clicker->clickedPages.at(i).contains("page=1"), qPrintable(QString::number(i)));
    QVERIFY(m_clicker->clickedPages.value(6).contains("page=2"));
    QCOMPARE(m_clicker->openedItems.size(), 7);
    QCOMPARE(QSet<QString>(m_clicker->openedItems.begin(), m_clicker->openedItems.end()).size(), 7);
    QCOMPARE(m_clicker->applyRequests, 6);

    // Every open item was recorded for the account that logged in.
    QCOMPARE(m_site.logins().size(), 1);
    QStringList expected;
    for (int id = 20; id < 26; ++id)
        expected << SiteCatalogue::item(id)->title + QStringLiteral("|申请成功");
    QCOMPARE(userRows(m_records), expected);
    QCOMPARE(storedDayCount(m_records), dayCountBefore + 6);
    QCOMPARE(m_tab->successCount(), 6);
    QCOMPARE(m_host->counts().first, 6);

    // The ended category is the walk's own to know: the user's choice, in
    // the file and in memory, is as it was made.
    QSettings settings(m_config->configFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("deid"));
    QCOMPARE(settings.childKeys(), QStringList{QStringLiteral("id0")});
    QCOMPARE(settings.value(QStringLiteral("id0")).toString(), kMats);
    QCOMPARE(G_DEIDLIST, QStringList{kMats});
    QCOMPARE(m_config->trialSettings().chosenCategories, QStringList{kMats});
}

void TestAutomaticTrialTab::settingsConfirmedRestartTheGridOnTheNextPage()
{
    choose({kOutdoors});
    m_tab->slotCategoriesChosen();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 2, kWait);
    // The settings dialog is confirmed while the second item is open; it
    // stores the values through the store, which the walk's settings follow.
    ConfigStore::store(ConfigStore::positionKey("zhi_x"), G_POSITION_LIST_X, kX0 + 20);
    ConfigStore::store(ConfigStore::positionKey("zhi_y"), G_POSITION_LIST_Y, kY0 + 10);
    QCOMPARE(m_tab->walk()->settings()->listGrid, QRect(kX0 + 20, kY0 + 10, kW, kH));
    m_config->announceSettingsChanged();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 3, kWait);
    // The count goes on; the third click is the first of a new row.
    QCOMPARE(m_clicker->clicks.at(2), QPoint(kX0 + 20, kY0 + 10 + kH));
    // One restart per confirmation: the fourth click goes on along the row.
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 4, kWait);
    QCOMPARE(m_clicker->clicks.at(3), QPoint(kX0 + 20 + kW, kY0 + 10 + kH));
}

void TestAutomaticTrialTab::emptyChoiceLoadsNothing()
{
    MessageWatcher watcher;
    choose({});
    QSignalSpy ended(m_tab, &AutomaticTrialTab::sigWalkEnded);
    m_tab->slotCategoriesChosen();
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.messages.isEmpty(), kWait);
    // Nothing to walk: the walk has ended as soon as it knows.
    QCOMPARE(ended.size(), 1);
    QVERIFY(watcher.messages.first().startsWith(QStringLiteral("提示|")));
    QVERIFY(watcher.messages.first().contains(QStringLiteral("选择")));
    QTest::qWait(3000);
    // Logged in, and no list page opened, nothing clicked.
    QCOMPARE(m_tab->view()->url().path(), QStringLiteral("/my.htm"));
    QVERIFY(m_clicker->clicks.isEmpty());
}

// Stopped by an account change, a walk under way ends, and only once; with
// no walk under way nothing has ended.
void TestAutomaticTrialTab::accountChangeEndsTheWalkOnce()
{
    QSignalSpy ended(m_tab, &AutomaticTrialTab::sigWalkEnded);
    m_tab->stopForAccountChange();
    QCOMPARE(ended.size(), 0);

    choose({kOutdoors});
    m_tab->slotCategoriesChosen();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 1, kWait);
    QCOMPARE(ended.size(), 0);
    m_tab->stopForAccountChange();
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_tab->isWalking());
    m_tab->stopForAccountChange();
    QCOMPARE(ended.size(), 1);
}

void TestAutomaticTrialTab::pageLoadedAfterTheStopIsLeftAlone_data()
{
    QTest::addColumn<bool>("accountChange");
    QTest::addColumn<bool>("item");
    QTest::newRow("list, account change") << true << false;
    QTest::newRow("list, run's stop") << false << false;
    QTest::newRow("application, account change") << true << true;
    QTest::newRow("application, run's stop") << false << true;
}

// A page that finishes loading after the walk was stopped (the list, or an
// item opened just before a run ended its account) is not walked, answered
// or applied for: a click there would land on the next account's pages.
void TestAutomaticTrialTab::pageLoadedAfterTheStopIsLeftAlone()
{
    QFETCH(bool, accountChange);
    QFETCH(bool, item);
    m_clicker->openLinks = false;
    choose({kOutdoors});
    m_tab->slotCategoriesChosen();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 1, kWait);
    const QUrl late =
        item ? m_site.applicationUrl(SiteCatalogue::kEndlessFirstId + 650) : m_tab->view()->url();
    if (accountChange)
        m_tab->stopForAccountChange();
    else
        m_tab->walk()->stopAfterItem();
    QVERIFY(!m_tab->isWalking());
    QSignalSpy finished(m_tab->view(), &TrialView::pageLoadFinished);
    m_tab->slotOpenUrl(late);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && m_tab->view()->url() == late, kWait);
    // Several list pauses, and time enough to fetch an answer.
    QTest::qWait(10 * kShortListPause);
    QCOMPARE(m_clicker->clicks.size(), 1);
    QCOMPARE(m_clicker->applyRequests, 0);
    QVERIFY(m_tab->walk()->answer().isEmpty());
}

// The walk after an account change begins where the first one did: its
// first cell, on the category's first page, however far the walk before got.
void TestAutomaticTrialTab::nextWalkStartsAtTheFirstCellAndPage()
{
    choose({kOutdoors});
    m_tab->slotCategoriesChosen();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 3, 2 * kWait);
    QVERIFY(m_clicker->clickedPages.first().contains("page=1"));
    m_tab->stopForAccountChange();
    // Whatever the stand-in still had under way for the first walk.
    QTest::qWait(1000);
    m_clicker->clicks.clear();
    m_clicker->clickedPages.clear();

    m_tab->slotCategoriesChosen();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 1, 2 * kWait);
    QCOMPARE(m_clicker->clicks.first(), QPoint(kX0, kY0));
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clickedPages.size(), 1, kWait);
    QVERIFY2(m_clicker->clickedPages.first().contains("page=1"),
             qPrintable(m_clicker->clickedPages.first()));
}

// The manual tab's successes of the morning stay in today's count: each
// automatic success adds one to it, while the tab shows its own run.
void TestAutomaticTrialTab::limitTipAfterTwentySuccessesAndTheDayCountIsShared()
{
    const QString limit = QStringLiteral("<font color=white size=5>淘宝试用上限已到...</font>");
    if (m_login->account().isEmpty())
        m_login->setAccount(QStringLiteral("carol"));
    // Five successes this morning, as a start reads them from the file.
    QVERIFY(m_records.saveSuccessCount(5));
    QVERIFY(m_records.open(m_folder.filePath("data"), m_folder.path()));
    QCOMPARE(m_records.daySuccessCount(), 5);
    QStringList tips;
    m_clicker->afterVerdict = [this, &tips] { tips << m_host->tipLabel()->text(); };
    const QUrl neutral = m_site.itemUrl(1);
    QSignalSpy finished(m_tab->view(), &TrialView::pageLoadFinished);
    m_tab->slotOpenUrl(neutral);
    QVERIFY(finished.wait(kWait));
    // 21 items of the endless category, each applied for once.
    for (int i = 1; i <= 21; ++i) {
        const qsizetype loadsBefore = finished.size();
        m_tab->slotOpenUrl(m_site.applicationUrl(SiteCatalogue::kEndlessFirstId + 700 + i));
        QTRY_COMPARE_WITH_TIMEOUT(m_tab->successCount(), i, kWait);
        // Back on the neutral page, loaded: the next visit does not cut its
        // way back short, as no walk would.
        QTRY_VERIFY_WITH_TIMEOUT(
            finished.size() >= loadsBefore + 2 && m_tab->view()->url() == neutral, kWait);
    }
    m_clicker->afterVerdict = nullptr;
    QCOMPARE(tips.size(), 21);
    for (int i = 0; i < 21; ++i)
        QCOMPARE(tips.at(i) == limit, i >= 20);
    QCOMPARE(storedDayCount(m_records), 26);
    QCOMPARE(userRows(m_records).size(), 21);
    QCOMPARE(m_host->counts(), qMakePair(21, 0));
    // The run goes on: the answer is cleared for the next item.
    QVERIFY(m_tab->answer().isEmpty());
}

void TestAutomaticTrialTab::failedLoadGoesBackOnce()
{
    DebugCapture capture;
    const QUrl list = m_site.url(QStringLiteral("/list.htm"));
    m_tab->slotOpenUrl(list);
    QTRY_COMPARE_WITH_TIMEOUT(m_tab->view()->url(), list, kWait);
    QSignalSpy finished(m_tab->view(), &TrialView::pageLoadFinished);
    QVERIFY(finished.wait(kWait));
    const QUrl itemPage = m_site.itemUrl(1);
    m_tab->slotOpenUrl(itemPage);
    QVERIFY(finished.wait(kWait));
    const quint16 closedPort = TestSupport::closedLocalPort();
    m_tab->slotOpenUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    // The failure goes back one step, to the page before it.
    QTRY_COMPARE_WITH_TIMEOUT(m_tab->view()->url(), itemPage, kWait);
    QTest::qWait(2000);
    QCOMPARE(DebugCapture::lines().count(QStringLiteral("页面加载未完成退出")), 1);
    QCOMPARE(m_tab->view()->url(), itemPage);
}

void TestAutomaticTrialTab::escDoesNotHideTheTab()
{
    m_tab->setFocus();
    QTest::keyClick(m_tab, Qt::Key_Escape);
    QVERIFY(m_tab->isVisible());
}

// Every item of the whole catalogue in site order, six a page: each opened
// once over three list pages. One item this account applied for today is
// not applied for again, and the records name each item once; the seeded
// item and those without an answer are recorded as skipped.
void TestAutomaticTrialTab::walkOpensNoItemTwice()
{
    MessageWatcher watcher;
    if (m_login->account().isEmpty())
        m_login->setAccount(QStringLiteral("carol"));
    const QString account = m_login->account();
    const QString day = RecordDatabase::dateText(QDate::currentDate());
    const QString seeded = m_site.applicationUrl(3).toString();
    m_records.addUserRecord(SiteCatalogue::item(3)->title, seeded, account, day,
                            RecordDatabase::AppliedState);
    choose({QStringLiteral("全部&100")});
    DebugCapture capture;
    m_tab->slotCategoriesChosen();
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.messages.isEmpty(), 4 * kWait);

    const QStringList opened = m_clicker->openedItems;
    QStringList expected;
    for (int id = 1; id <= 15; ++id)
        expected << m_site.applicationUrl(id).toString();
    QCOMPARE(opened, expected);
    QCOMPARE(DebugCapture::lines().count(
                 QStringLiteral("此商品今天已经申请成功,不再申请,返回列表:") + seeded),
             1);
    // Applied for: all that the automatic search answers but the seeded one;
    // 7, 9, 10 and 13 it does not answer, 14 was applied for earlier, 15 has ended.
    QStringList applied{seeded};
    for (int id : {1, 2, 4, 5, 6, 8, 11, 12})
        applied << m_site.applicationUrl(id).toString();
    QVERIFY2(m_clicker->applyRequests == applied.size() - 1,
             qPrintable(DebugCapture::lines().join(QLatin1Char('\n'))));
    QCOMPARE(userUrls(m_records, "mstate <> '已跳过'"), applied);
    // Skipped: the seeded item, and 7 and 13, whose item pages hold no value
    // (9's value is too long and 10 links to no item page: not recorded).
    QStringList skipped{seeded};
    for (int id : {7, 13})
        skipped << m_site.applicationUrl(id).toString();
    QCOMPARE(userUrls(m_records, "mstate = '已跳过'"), skipped);
    QCOMPARE(m_tab->successCount(), applied.size() - 1);
}

// A verdict with no request out, on the list page the walk is on, neither
// counts nor sends the view back.
void TestAutomaticTrialTab::lateVerdictLeavesTheListAlone()
{
    m_clicker->openLinks = false;
    choose({kMats});
    m_tab->slotCategoriesChosen();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 1, kWait);
    const QUrl list = m_tab->view()->url();
    QCOMPARE(list.path(), QStringLiteral("/list.htm"));
    DebugCapture capture;
    m_tab->slotApplyFinished(true);
    m_tab->slotApplyFinished(false);
    QTest::qWait(2500);
    QCOMPARE(m_tab->view()->url(), list);
    QCOMPARE(m_tab->successCount(), 0);
    QVERIFY(userRows(m_records).isEmpty());
    QCOMPARE(DebugCapture::lines().count(QStringLiteral("没有等待结果的申请,此结果不计")), 2);
    QVERIFY(!DebugCapture::lines().join('\n').contains(QStringLiteral("urlxxxxxxxxxxx")));
}

// An item page whose server accepts and never answers: given up after the
// page's load limit, the walk goes on along the same list. The limit is
// short here; tst_trialbrowser checks the delivered one.
void TestAutomaticTrialTab::stalledItemPageHoldsNothingUp()
{
    constexpr int kLoadLimitMs = 3000;
    m_tab->view()->trialPage()->setLoadLimit(kLoadLimitMs);
    MessageWatcher watcher;
    QTcpServer silent;
    QList<QTcpSocket*> held;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    connect(&silent, &QTcpServer::newConnection, &silent,
            [&] { held << silent.nextPendingConnection(); });
    const QUrl stalling(
        QStringLiteral("http://127.0.0.1:%1/apply.htm?id=20").arg(silent.serverPort()));
    m_clicker->nextClickOpens = stalling;
    choose({kOutdoors});
    DebugCapture capture;
    m_tab->slotCategoriesChosen();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 1, kWait);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 2, kWait);
    QVERIFY2(clock.elapsed() >= kLoadLimitMs - 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_clicker->clicks.at(1), QPoint(kX0 + kW, kY0));
    QTRY_COMPARE(m_clicker->clickedPages.size(), 2);
    QCOMPARE(m_clicker->clickedPages.at(1), m_clicker->clickedPages.at(0));
    QVERIFY(DebugCapture::lines().contains(QStringLiteral("页面加载超时,停止加载:") +
                                           stalling.toString()));
    QCOMPARE(m_clicker->applyRequests, 0);
    qDeleteAll(held);
}

// With main/renew = 1 a configuration load downloads the catalogue in a
// nested loop. The picker's confirmation does so with the picker out of
// reach, and the run starts; a success downloads nothing between its count
// and its record.
void TestAutomaticTrialTab::catalogueDownloadsOnlyOutOfThePickersReach()
{
    // The picker offers the catalogue as the last load brought it.
    TrialCatalogue::refresh(m_config->trialSettings().categoryUrlTemplate);
    m_config->loadConfig();
    ConfigStore::writeValue(m_config->configFile(), QStringLiteral("main/renew"),
                            QStringLiteral("1"));
    QList<bool> pickerUsable;
    QPointer<CategoryPicker> picker;
    const QMetaObject::Connection download =
        connect(m_config, &ConfigStore::sigCatalogueRenewDue, this, [&] {
            pickerUsable << (picker && picker->isVisible() && picker->isEnabled());
            TrialCatalogue::refresh(m_config->trialSettings().categoryUrlTemplate);
        });
    const auto restore = qScopeGuard([this, download] {
        disconnect(download);
        ConfigStore::writeValue(m_config->configFile(), QStringLiteral("main/renew"),
                                QStringLiteral("0"));
        m_config->loadConfig();
    });
    m_clicker->openLinks = false;
    m_tab->slotStartButton();
    picker = m_tab->findChild<CategoryPicker*>();
    QVERIFY(picker);
    QCheckBox* mats = picker->findChild<QCheckBox*>(kMats);
    QVERIFY(mats);
    mats->setChecked(true);
    QSignalSpy confirmed(picker, &CategoryPicker::sigCategoriesChosen);
    picker->slotButtonClick();
    QCOMPARE(pickerUsable, QList<bool>{false});
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(m_config->trialSettings().chosenCategories, QStringList{kMats});
    QTRY_COMPARE_WITH_TIMEOUT(m_clicker->clicks.size(), 1, kWait);
    QTRY_VERIFY(!picker);

    // A success while renew is on: counted and recorded, nothing downloaded.
    const QUrl item(m_site.applicationUrl(2).toString() + QStringLiteral("&renew=1"));
    m_tab->slotOpenUrl(item);
    QTRY_COMPARE_WITH_TIMEOUT(m_tab->successCount(), 1, kWait);
    QCOMPARE(userRows(m_records),
             QStringList{SiteCatalogue::item(2)->title + QStringLiteral("|申请成功")});
    QCOMPARE(pickerUsable.size(), 1);
}

PINDOR_TEST_MAIN(TestAutomaticTrialTab)
#include "tst_automatictrialtab.moc"
