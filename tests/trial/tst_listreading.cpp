// The automatic tab walking list pages by their items, in a window of its
// own against the local trial centre, with the real clicker in its worker
// thread and the real pointer: what it opens (the centre's record of the
// application pages served), what it passes over and why, and where a
// category ends.
#include "ClickerThread.h"
#include "MessageWatcher.h"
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
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "trial/AutomaticTrialTab.h"
#include "trial/ListWalker.h"
#include "trial/PageButtonLocator.h"
#include "trial/SessionLogin.h"
#include "trial/TrialView.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using trialtest::DebugCapture;

namespace {

constexpr int kWalkWait = 120000;
const QString kHostTitle = QStringLiteral("Pindor list walk host");
const QString kUser = QStringLiteral("erin");
const QString kAllEnded =
    QStringLiteral("提示|<font color=red size=10>所选择的试用已经全部申请结束</font>");

QList<int> idsOf(const QList<SiteApplication>& applications)
{
    QList<int> ids;
    for (const SiteApplication& application : applications)
        ids << application.itemId;
    return ids;
}

QString titleOf(int id)
{
    return SiteCatalogue::item(id)->title;
}

} // namespace

class TestListReading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void walksEachPageWhole_data();
    void walksEachPageWhole();
    void readsTheItemsOfAPageInOrder();

private:
    void buildTab();
    // The debug line of an item passed over.
    QString skipLine(int number, int total, const QString& why, int id) const
    {
        return QStringLiteral("第 %1/%2 个 %3:%4 %5")
            .arg(number)
            .arg(total)
            .arg(why, titleOf(id), m_site.applicationUrl(id).toString());
    }

    TrialSite m_site;
    std::unique_ptr<SessionLogin> m_login;
    XTestPointer m_pointer;
    QTemporaryDir m_folder;
    RecordDatabase m_records;
    ConfigStore* m_config = nullptr;
    ClickerThread m_clickerThread;
    Clicker* m_clicker = m_clickerThread.clicker();
    TabHost* m_host = nullptr;
    AutomaticTrialTab* m_tab = nullptr;
    QLabel* m_tipLabel = nullptr;
};

void TestListReading::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_site.start());
    qputenv("XDG_DATA_HOME", m_folder.filePath("data").toUtf8());
    const QString ini =
        SiteSession::writeConfig(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"), m_folder.path(),
                                 m_site, kUser, QStringLiteral("secret"));
    QVERIFY(!ini.isEmpty());
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue("main/showcursor", 1);
        settings.setValue("main/locate", 1);
        settings.setValue("main/fast", 1);
        settings.setValue("main/waitwin", 3);
    }
    m_config = new ConfigStore(this, m_folder.path());
    m_config->setScreenSize(1280, 800);
    m_config->loadConfig();
    m_login = std::make_unique<SessionLogin>(&m_config->trialSettings());
    QVERIFY(m_records.open(m_folder.filePath("data"), m_folder.path()));
}

void TestListReading::buildTab()
{
    m_host = new TabHost(kHostTitle);
    m_tipLabel = m_host->tipLabel();
    m_tab = new AutomaticTrialTab(m_login.get(), &m_config->trialSettings(), m_config, &m_records);
    m_host->addTab(m_tab, QStringLiteral("随机自动试用"));
    // As the main window wires them.
    m_clickerThread.serve(m_tab);
    m_clicker->setLocator(Clicker::Request::Automatic,
                          std::make_shared<PageButtonLocator>(m_tab->view()));
    QVERIFY(m_host->showAndWait());
    m_host->activateWindow();
    m_host->raise();
    QTRY_VERIFY(m_host->isActiveWindow());
}

void TestListReading::init()
{
    QSqlQuery(m_records.connection()).exec(QStringLiteral("delete from tbUser"));
    buildTab();
}

void TestListReading::cleanup()
{
    m_clicker->setLocator(Clicker::Request::Automatic, nullptr);
    delete m_host;
    m_pointer.releaseAll();
    m_site.clearRecords();
}

void TestListReading::walksEachPageWhole_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("drawMs");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("exclude");
    QTest::addColumn<QList<int>>("appliedBefore");
    QTest::addColumn<QList<int>>("opened");
    QTest::addColumn<QStringList>("skips");

    const int first = SiteCatalogue::kWalkFirstId;
    const SiteCategory kitchen = SiteCatalogue::walkCategory();
    const SiteGroup group = SiteCatalogue::walkGroup();
    // Its fourth row lies below the view's edge: those links are scrolled to.
    QTest::newRow("a page of eight, one applied for days ago, one excluded")
        << kitchen.name + QLatin1Char('&') + kitchen.id << 8 << 0 << QString()
        << QStringLiteral("硅胶") << QList<int>{first + 3}
        << QList<int>{first, first + 1, first + 2, first + 5, first + 6, first + 7}
        << QStringList{skipLine(4, 8, QStringLiteral("已申请过，跳过"), first + 3),
                       skipLine(5, 8, QStringLiteral("不符合过滤条件，跳过"), first + 4)};
    // The group holds the same items: two pages of four, then an empty one.
    const QString filtered = QStringLiteral("不符合过滤条件，跳过");
    QTest::newRow("pages of four, only what the include words name")
        << group.name + QLatin1Char('&') + group.id << 4 << 0 << QStringLiteral("陶瓷，不锈钢")
        << QString() << QList<int>{} << QList<int>{first + 1, first + 2, first + 5, first + 7}
        << QStringList{skipLine(1, 4, filtered, first), skipLine(4, 4, filtered, first + 3),
                       skipLine(1, 4, filtered, first + 4), skipLine(3, 4, filtered, first + 6)};
    // A slow site: each list page shows its items a second after it loaded,
    // and the empty page after them shows nothing even then.
    QList<int> all;
    for (int id = first; id < first + 8; ++id)
        all << id;
    QTest::newRow("pages of four drawn a second late")
        << kitchen.name + QLatin1Char('&') + kitchen.id << 4 << 1000 << QString() << QString()
        << QList<int>{} << all << QStringList{};
}

// Every item of each page is considered once, in page order; the skipped
// ones are never opened; the empty page after them ends the only category
// chosen with the written message.
void TestListReading::walksEachPageWhole()
{
    QFETCH(QString, category);
    QFETCH(int, perPage);
    QFETCH(int, drawMs);
    QFETCH(QString, include);
    QFETCH(QString, exclude);
    QFETCH(QList<int>, appliedBefore);
    QFETCH(QList<int>, opened);
    QFETCH(QStringList, skips);

    const QString ini = m_config->configFile();
    ConfigStore::writeValue(ini, QStringLiteral("main/mourl"),
                            m_site.listTemplateUrl() + QStringLiteral("&per=%1").arg(perPage) +
                                (drawMs ? QStringLiteral("&draw=%1").arg(drawMs) : QString()));
    ConfigStore::writeValue(ini, QStringLiteral("main/includewords"), include);
    ConfigStore::writeValue(ini, QStringLiteral("main/excludewords"), exclude);
    ConfigStore::removeGroup(ini, QStringLiteral("deid"));
    ConfigStore::writeValue(ini, QStringLiteral("deid/id0"), category);
    m_config->loadConfig();
    const QString daysAgo = RecordDatabase::dateText(QDate::currentDate().addDays(-3));
    for (int id : appliedBefore) {
        m_records.addUserRecord(titleOf(id), m_site.applicationUrl(id).toString(), kUser, daysAgo,
                                RecordDatabase::AppliedState);
    }
    auto* walker = m_tab->findChild<ListWalker*>();
    QVERIFY(walker);
    QSignalSpy tips(walker, &ListWalker::sigTip);
    QStringList applyingTips;
    connect(m_tab, &AutomaticTrialTab::sigApplyRequested, this,
            [this, &applyingTips] { applyingTips << m_tipLabel->text(); });

    MessageWatcher watcher;
    DebugCapture capture;
    m_tab->slotCategoriesChosen();
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.messages.isEmpty(), kWalkWait);
    QCOMPARE(watcher.messages, QStringList{kAllEnded});

    QCOMPARE(m_site.applicationVisits(), opened);
    QCOMPARE(idsOf(m_site.applications()), opened);
    for (const SiteApplication& application : m_site.applications()) {
        QCOMPARE(application.account, kUser);
        QCOMPARE(application.answer, SiteCatalogue::item(application.itemId)->answer);
    }
    QCOMPARE(m_tab->successCount(), opened.size());

    const QStringList lines = DebugCapture::lines();
    const QString log = lines.join(QLatin1Char('\n'));
    for (const QString& skip : skips)
        QVERIFY2(lines.contains(skip), qPrintable(skip + QLatin1Char('\n') + log));
    // Each link was found on the page, the lower ones after a scroll.
    QVERIFY2(!log.contains(QStringLiteral("列表项的链接无法点击")), qPrintable(log));
    const int pages = (8 + perPage - 1) / perPage;
    QCOMPARE(lines.filter(QStringLiteral("本列表页已完成:")).size(), pages);
    QCOMPARE(lines.filter(QStringLiteral("列表页没有试用品:")).size(), 1);
    QVERIFY(lines.filter(QStringLiteral("列表页没有试用品:"))
                .first()
                .contains(QStringLiteral("page=%1").arg(pages + 1)));
    // The category ended for this walk only: the choice stays.
    QCOMPARE(G_DEIDLIST, QStringList{category});
    QCOMPARE(m_config->trialSettings().chosenCategories, QStringList{category});

    // What the user saw: the place of each item, and why one was passed over.
    QStringList tipTexts;
    for (const QList<QVariant>& tip : tips)
        tipTexts << tip.at(0).toString();
    for (const QString& skip : skips) {
        const QString shown = QStringLiteral("<font size=5>%1</font>").arg(skip.section(':', 0, 0));
        QVERIFY2(tipTexts.contains(shown), qPrintable(shown + '\n' + tipTexts.join('\n')));
    }
    QCOMPARE(applyingTips.size(), opened.size());
    for (const QString& tip : applyingTips) {
        QVERIFY2(tip.contains(QStringLiteral("正在试用途中... 第 ")) &&
                     tip.contains(QStringLiteral("/%1 个").arg(perPage)),
                 qPrintable(tip));
    }
}

// The reader on a page of eight: the shown items only, in page order, with
// their titles; a link below the view's edge is scrolled into it.
void TestListReading::readsTheItemsOfAPageInOrder()
{
    const SiteCategory kitchen = SiteCatalogue::walkCategory();
    const QUrl list(m_site.baseUrl() +
                    QStringLiteral("/list.htm#!/search/?o_cat_id=%1&page=1&per=8").arg(kitchen.id));
    // A view of its own, in front of the tab, which would walk the page itself.
    QWebEngineView view;
    view.setGeometry(0, 0, 1000, 600);
    view.show();
    view.raise();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QVERIFY(trialtest::loadAndWait(view.page(), list));
    ListPageReader reader(&view);
    const std::optional<QList<ListItem>> items = reader.items();
    QVERIFY(items);
    QCOMPARE(items->size(), 8);
    for (int i = 0; i < 8; ++i) {
        const int id = SiteCatalogue::kWalkFirstId + i;
        QCOMPARE(items->at(i).url, m_site.applicationUrl(id).toString());
        QCOMPARE(items->at(i).title, titleOf(id));
    }
    const QPoint viewTop = view.mapToGlobal(QPoint(0, 0));
    const auto last = reader.locate(items->last().url);
    QVERIFY(last);
    QVERIFY(last->scrolled);
    QVERIFY(QRect(viewTop, view.size()).contains(last->global));
    // An address the page does not link: nothing to click.
    QVERIFY(!reader.locate(m_site.applicationUrl(1).toString()));

    // The catalogue's other pages and the site's own links are no items.
    // Another document: a move within the page reports no load.
    const QUrl empty(
        m_site.baseUrl() +
        QStringLiteral("/list.htm?catid=1#!/search/?o_cat_id=%1&page=2&per=8").arg(kitchen.id));
    QVERIFY(trialtest::loadAndWait(view.page(), empty));
    const std::optional<QList<ListItem>> none = reader.items();
    QVERIFY(none);
    QVERIFY(none->isEmpty());
}

PINDOR_TEST_MAIN(TestListReading)
#include "tst_listreading.moc"
