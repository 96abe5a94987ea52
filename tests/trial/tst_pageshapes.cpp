// The practice centre's table of page shapes, walked by the tabs with the
// real clicker and pointer at the pace PINDOR_SHAPES_FAST names (0 written,
// 1 fast), with the buttons configured or found on the page: on every shape a
// real application is recorded 申请成功 exactly once, and the list walk opens
// every item once. (A dead apply button beside an animation opens no panel,
// whatever its form: tst_trustedverdicts runs it as a process at both paces
// and both settings.)
// A shape newly met on a site is added to PageShape::table().
#include "ClickerThread.h"
#include "MessageWatcher.h"
#include "PageShape.h"
#include "RecordReader.h"
#include "SiteCatalogue.h"
#include "SitePages.h"
#include "SiteSession.h"
#include "TabHost.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "app/Globals.h"
#include "automation/Clicker.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "trial/AutomaticTrialTab.h"
#include "trial/ManualTrialTab.h"
#include "trial/PageButtonLocator.h"
#include "trial/SessionLogin.h"
#include "trial/TrialView.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(PageShape)

using trialtest::DebugCapture;

namespace {

constexpr int kWait = 40000;
constexpr int kWalkWait = 100000;
constexpr int kVerdictWait = 90000;
const QString kHostTitle = QStringLiteral("Pindor page shapes host");
const QString kUser = QStringLiteral("shaper");
const QString kAllEnded =
    QStringLiteral("提示|<font color=red size=10>所选择的试用已经全部申请结束</font>");

int pace()
{
    return qEnvironmentVariableIntValue("PINDOR_SHAPES_FAST");
}

QString paceName()
{
    return pace() ? QStringLiteral("fast pace") : QStringLiteral("written pace");
}

// The records of one address, as "state".
QStringList statesOf(const RecordDatabase& records, const QUrl& address)
{
    QStringList states;
    for (const QString& row : RecordReader(records.connection()).userRows("murl, mstate")) {
        if (row.section(QLatin1Char('|'), 0, 0) == address.toString())
            states << row.section(QLatin1Char('|'), 1);
    }
    return states;
}

QList<int> walkItems()
{
    QList<int> ids;
    for (int id = SiteCatalogue::kWalkFirstId; id < SiteCatalogue::kWalkFirstId + 8; ++id)
        ids << id;
    return ids;
}

} // namespace

class TestPageShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void appliesOnEveryShape_data();
    void appliesOnEveryShape();
    void listWalkOpensEveryItemOnce_data();
    void listWalkOpensEveryItemOnce();

private:
    // The configured positions on the shape's buttons, or, where the
    // buttons are to be found on the page, on a spot where none lies.
    void aim(const PageShape& shape, int locate);
    // The manual tab shows `page` with its answer found.
    bool showPage(const QUrl& page);
    // The manual tab applies for the item of `page` as F2 does; its verdict.
    bool applyByHand(const QUrl& page);
    // The centre takes an application of `kUser` for each item, so that its
    // page says it was applied for: the walk only opens it.
    void applyAtTheSite(const QList<int>& items);
    void useListShape(const PageShape& shape, int locate, int perPage, int drawMs,
                      const QString& include);
    // Written where a reload of the settings during a walk reads it too.
    void useLocate(int locate);

    TrialSite m_site;
    std::unique_ptr<SessionLogin> m_login;
    QTemporaryDir m_folder;
    RecordDatabase m_records;
    ConfigStore* m_config = nullptr;
    ClickerThread m_clickerThread;
    Clicker* m_clicker = m_clickerThread.clicker();
    TabHost* m_host = nullptr;
    ManualTrialTab* m_manual = nullptr;
    AutomaticTrialTab* m_automatic = nullptr;
};

void TestPageShapes::initTestCase()
{
    QVERIFY(m_site.start());
    qputenv("XDG_DATA_HOME", m_folder.filePath("data").toUtf8());
    const QString ini =
        SiteSession::writeConfig(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"), m_folder.path(),
                                 m_site, kUser, QStringLiteral("secret"));
    QVERIFY(!ini.isEmpty());
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue("main/showcursor", 1);
        // The delivered main/waitwin stays: a success's looks end at the
        // first change, and a machine under load may draw it late.
        settings.setValue("main/fast", pace());
    }
    m_config = new ConfigStore(this, m_folder.path());
    m_config->setScreenSize(1280, 800);
    m_config->loadConfig();
    QVERIFY(m_records.open(m_folder.filePath("data"), m_folder.path()));

    // As the program's sessions: the store's settings, current after every load.
    const TrialSettings* settings = &m_config->trialSettings();
    m_login = std::make_unique<SessionLogin>(settings);
    m_host = new TabHost(kHostTitle);
    m_manual = new ManualTrialTab(m_login.get(), settings, &m_records);
    m_automatic = new AutomaticTrialTab(m_login.get(), settings, m_config, &m_records);
    m_host->addTab(m_manual, QStringLiteral("手动试用"));
    m_host->addTab(m_automatic, QStringLiteral("随机自动试用"));
    m_clickerThread.serve(m_manual);
    m_clickerThread.serve(m_automatic);
    m_clicker->setLocator(Clicker::Request::Manual,
                          std::make_shared<PageButtonLocator>(m_manual->view()));
    m_clicker->setLocator(Clicker::Request::Automatic,
                          std::make_shared<PageButtonLocator>(m_automatic->view()));
    QVERIFY(m_host->showAndWait());
    // The manual tab logs in by itself and shows its list; a load started
    // later would overtake that one.
    QTRY_COMPARE_WITH_TIMEOUT(m_manual->view()->url().toString(), m_site.manualListUrl(), kWait);
    QTest::qWait(1500);
}

void TestPageShapes::init()
{
    m_host->activateWindow();
    m_host->raise();
    QTRY_VERIFY(m_host->isActiveWindow());
    QSqlQuery(m_records.connection()).exec(QStringLiteral("delete from tbUser"));
    m_site.clearRecords();
}

void TestPageShapes::cleanup()
{
    m_automatic->stopForAccountChange();
}

void TestPageShapes::cleanupTestCase()
{
    m_clicker->setLocator(Clicker::Request::Manual, nullptr);
    m_clicker->setLocator(Clicker::Request::Automatic, nullptr);
    delete m_host;
}

void TestPageShapes::useLocate(int locate)
{
    ConfigStore::writeValue(m_config->configFile(), QStringLiteral("main/locate"),
                            QString::number(locate));
    m_config->loadConfig();
}

void TestPageShapes::aim(const PageShape& shape, int locate)
{
    if (locate)
        ClickerThread::aimAtNothing(m_manual->view());
    else
        ClickerThread::aimAtSiteButtons(m_manual->view(), shape);
}

bool TestPageShapes::showPage(const QUrl& page)
{
    TrialView* view = m_manual->view();
    // A load the machine's load held past the page's limit is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSignalSpy finished(view, &TrialView::pageLoadFinished);
        view->load(page);
        // A load still under way when this one began reports its end too.
        const bool loaded =
            QTest::qWaitFor([&] { return !finished.isEmpty() && view->url() == page; }, kWait);
        if (loaded && finished.last().first().toBool())
            return QTest::qWaitFor([this] { return m_manual->answerButton()->isEnabled(); }, kWait);
    }
    return false;
}

bool TestPageShapes::applyByHand(const QUrl& page)
{
    if (!showPage(page))
        return false;
    QSignalSpy verdicts(m_clicker, &Clicker::sigApplyFinished);
    m_manual->slotAnswerButton();
    // Beyond the clicker's own limits, so that the log says which wait ended.
    if (!verdicts.wait(kVerdictWait))
        return false;
    return verdicts.first().at(1).toBool();
}

void TestPageShapes::appliesOnEveryShape_data()
{
    QTest::addColumn<PageShape>("shape");
    QTest::addColumn<int>("locate");
    for (const PageShape& shape : PageShape::table()) {
        for (int locate : {0, 1}) {
            const QString name = shape.name() + QStringLiteral(", ") + paceName() +
                                 (locate ? QStringLiteral(", buttons on the page")
                                         : QStringLiteral(", configured buttons"));
            QTest::newRow(qPrintable(name)) << shape << locate;
        }
    }
}

void TestPageShapes::appliesOnEveryShape()
{
    QFETCH(PageShape, shape);
    QFETCH(int, locate);
    useLocate(locate);
    m_host->setCurrentTab(m_manual);
    aim(shape, locate);
    const QUrl page = m_site.applicationUrl(1, shape);

    DebugCapture capture;
    const bool ok = applyByHand(page);
    // Whether the site took the application tells a click that went astray
    // from a verdict that missed a success.
    QVERIFY2(
        ok, qPrintable(
                QStringLiteral("applications at the site: %1\n").arg(m_site.applications().size()) +
                DebugCapture::lines().join(QLatin1Char('\n')).right(2500)));
    QCOMPARE(m_site.applications().size(), 1);
    QCOMPARE(m_site.applications().first().itemId, 1);
    QCOMPARE(m_site.applications().first().answer, SiteCatalogue::item(1)->answer);
    QTRY_COMPARE(statesOf(m_records, page), QStringList{QStringLiteral("申请成功")});
}

void TestPageShapes::applyAtTheSite(const QList<int>& items)
{
    QNetworkAccessManager network;
    for (int id : items) {
        QNetworkRequest request(m_site.url(QStringLiteral("/apply")));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("Cookie", "lgc=" + QUrl::toPercentEncoding(kUser));
        QNetworkReply* reply = network.post(request, QByteArray("id=") + QByteArray::number(id));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
    }
}

void TestPageShapes::useListShape(const PageShape& shape, int locate, int perPage, int drawMs,
                                  const QString& include)
{
    const QString ini = m_config->configFile();
    const SiteCategory kitchen = SiteCatalogue::walkCategory();
    ConfigStore::writeValue(ini, QStringLiteral("main/mourl"),
                            m_site.listTemplateUrl(shape) + QStringLiteral("&per=%1").arg(perPage) +
                                (drawMs ? QStringLiteral("&draw=%1").arg(drawMs) : QString()));
    ConfigStore::writeValue(ini, QStringLiteral("main/includewords"), include);
    ConfigStore::removeGroup(ini, QStringLiteral("deid"));
    ConfigStore::writeValue(ini, QStringLiteral("deid/id0"),
                            kitchen.name + QLatin1Char('&') + kitchen.id);
    // The grid on the list's cells as the automatic tab shows them.
    const QPoint first = m_automatic->view()->mapToGlobal(SitePages::FirstCellCentre);
    ConfigStore::writeValue(ini, ConfigStore::positionKey("zhi_x"), QString::number(first.x()));
    ConfigStore::writeValue(ini, ConfigStore::positionKey("zhi_y"), QString::number(first.y()));
    ConfigStore::writeValue(ini, ConfigStore::positionKey("zhi_w"),
                            QString::number(SitePages::CellWidth));
    ConfigStore::writeValue(ini, ConfigStore::positionKey("zhi_h"),
                            QString::number(SitePages::CellHeight));
    m_config->loadConfig();
    useLocate(locate);
}

void TestPageShapes::listWalkOpensEveryItemOnce_data()
{
    QTest::addColumn<PageShape>("shape");
    QTest::addColumn<int>("locate");
    QTest::addColumn<int>("drawMs");
    for (PageShape::Links links :
         {PageShape::Links::Query, PageShape::Links::Path, PageShape::Links::Relative,
          PageShape::Links::Extra, PageShape::Links::Script}) {
        PageShape shape;
        shape.links = links;
        // The written pace waits longer than the late list draws.
        for (int drawMs : pace() ? QList<int>{0, 800} : QList<int>{0}) {
            const QString name = shape.name() + QStringLiteral(", ") + paceName() +
                                 (drawMs ? QStringLiteral(", drawn late") : QString());
            QTest::newRow(qPrintable(name + QStringLiteral(", list read on the page")))
                << shape << 1 << drawMs;
        }
    }
    PageShape path;
    path.links = PageShape::Links::Path;
    QTest::newRow(qPrintable(path.name() + QStringLiteral(", ") + paceName() +
                             QStringLiteral(", configured grid")))
        << path << 0 << 0;
}

// The items' pages say they were applied for, so the walk opens each and
// goes on. A list read on the page opens the items the include words name
// and ends its category at the site's own empty page; a list walked by the
// grid (configured, or drawn without readable links) opens every cell.
void TestPageShapes::listWalkOpensEveryItemOnce()
{
    QFETCH(PageShape, shape);
    QFETCH(int, locate);
    QFETCH(int, drawMs);
    const bool byGrid = !locate || shape.links == PageShape::Links::Script;
    const QString include = byGrid ? QString() : QStringLiteral("陶瓷");
    QList<int> expected;
    for (int id : walkItems()) {
        if (SiteCatalogue::item(id)->title.contains(include))
            expected << id;
    }
    m_host->setCurrentTab(m_automatic);
    useListShape(shape, locate, byGrid ? 6 : 8, drawMs, include);
    applyAtTheSite(walkItems());
    const int visitsBefore = int(m_site.applicationVisits().size());
    const auto visits = [&] { return m_site.applicationVisits().mid(visitsBefore); };

    MessageWatcher watcher;
    DebugCapture capture;
    m_automatic->slotCategoriesChosen();
    if (byGrid) {
        // The grid's last page holds two cells: nothing answers the third.
        QTRY_VERIFY2_WITH_TIMEOUT(
            visits().size() >= expected.size(),
            qPrintable(DebugCapture::lines().join(QLatin1Char('\n')).right(2500)), kWalkWait);
        QTest::qWait(3000);
        m_automatic->stopForAccountChange();
    } else {
        QTRY_VERIFY2_WITH_TIMEOUT(
            !watcher.messages.isEmpty(),
            qPrintable(DebugCapture::lines().join(QLatin1Char('\n')).right(1500)), kWalkWait);
        QCOMPARE(watcher.messages, QStringList{kAllEnded});
    }
    QCOMPARE(visits(), expected);
    const QStringList lines = DebugCapture::lines();
    const QString log = lines.join(QLatin1Char('\n'));
    QCOMPARE(log.contains(QStringLiteral("列表页读不到试用品链接,按网格位置点击:")),
             locate == 1 && byGrid);
    // Only the site's own empty page ends the category.
    const QStringList empty = lines.filter(QStringLiteral("列表页没有试用品:"));
    QCOMPARE(empty.size(), byGrid ? 0 : 1);
    for (const QString& line : empty)
        QVERIFY2(line.contains(QStringLiteral("page=2")), qPrintable(line));
}

PINDOR_TEST_MAIN(TestPageShapes)
#include "tst_pageshapes.moc"
