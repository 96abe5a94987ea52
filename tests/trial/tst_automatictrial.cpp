// The random automatic trial as a user runs it: the program started as a
// process with the automatic tab switched on, pointed at the local trial
// centre, the categories chosen in the picker with the real keyboard, and the
// walk over the list pages made by the program's own clicks.
#include "PickerKeys.h"
#include "ProgramFolder.h"
#include "RecordReader.h"
#include "SiteCatalogue.h"
#include "SitePages.h"
#include "SiteScreen.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "XTestPointer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTest>

using namespace SiteScreen;

namespace {

constexpr int kWait = 40000;
// The whole walk: six applications and a dozen closed items.
constexpr int kWalkWait = 240000;

const QString kUser = QStringLiteral("dora");
const QString kMats = QStringLiteral("瑜伽垫&50014001");
const QString kPoles = QStringLiteral("登山杖&50014002");
const QString kAllEnded = QStringLiteral("所选择的试用已经全部申请结束");

// The clicks the program asked for, in order, as its debug lines tell them.
QList<QPoint> clicksIn(const QString& log)
{
    static const QRegularExpression x(QStringLiteral("m_clickX (\\d+)"));
    static const QRegularExpression y(QStringLiteral("m_clickY (\\d+)"));
    QList<QPoint> clicks;
    auto xs = x.globalMatch(log);
    auto ys = y.globalMatch(log);
    while (xs.hasNext() && ys.hasNext())
        clicks << QPoint(xs.next().captured(1).toInt(), ys.next().captured(1).toInt());
    return clicks;
}

// Whether the centre received one item twice from one account.
bool hasRepeat(const QList<SiteApplication>& applied)
{
    QSet<QString> seen;
    for (const SiteApplication& application : applied) {
        const QString key =
            application.account + QLatin1Char('|') + QString::number(application.itemId);
        if (seen.contains(key))
            return true;
        seen.insert(key);
    }
    return false;
}

} // namespace

class TestAutomaticTrial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void walksChosenCategoriesUntilAllHaveEnded();
    void shortWalkWithWindowEvents();
    void listWalkWithTheRealPointer();

private:
    // Sets `program` as soon as it runs, so that a failed start still ends it.
    // `locate` 0: the grid walk; 1: the walk by the list's items.
    void startWalk(ProgramFolder& folder, int clickMode, int fast, const QStringList& categories,
                   QProcess*& program, int locate = 0);

    TrialSite m_site;
    XTestPointer m_pointer;
    QPoint m_pageOrigin;
};

// The page shows where the manual tab shows it: both tabs have one row of
// buttons above their browser.
void TestAutomaticTrial::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_site.start());
    m_pageOrigin = pageOrigin();
}

void TestAutomaticTrial::cleanup()
{
    m_pointer.releaseAll();
    m_site.clearRecords();
}

// A new user's start: the catalogue comes from the site itself (main/renew),
// the walk's grid is measured on the list page, and the categories are
// ticked in the picker.
void TestAutomaticTrial::startWalk(ProgramFolder& folder, int clickMode, int fast,
                                   const QStringList& categories, QProcess*& program, int locate)
{
    pointAtSite(folder, m_site);
    folder.set("show/showzhi", 1);
    folder.set("main/renew", 1);
    folder.setAutoLogin(kUser, QStringLiteral("walk-Pa55"));
    folder.set("main/showcursor", clickMode);
    folder.set("main/locate", locate);
    folder.set("main/fast", fast);
    setButtonPositions(folder, m_pageOrigin);
    setWalkGrid(folder, m_pageOrigin);

    program = folder.start(this);
    // The manual tab has logged in: the window is up.
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("首页面地址:")), kWait);
    m_pointer.click(kAutomaticTab);
    QTest::qWait(500);
    m_pointer.click(kStartButton);
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("点击自动试用开始按钮")), kWait);
    QTest::qWait(500);
    PickerKeys::choose(m_pointer, categories);
}

// Either category may come first; every way ends with the mats' first page
// applied for and both categories dropped. At the fast pace: the short walk
// keeps the written one.
void TestAutomaticTrial::walksChosenCategoriesUntilAllHaveEnded()
{
    ProgramFolder folder;
    QProcess* program = nullptr;
    startWalk(folder, 1, 1, {kPoles, kMats}, program);
    if (QTest::currentTestFailed()) {
        stop(program);
        return;
    }

    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(kAllEnded), kWalkWait);
    QCOMPARE(m_site.logins().size(), 2); // the manual tab's and the automatic tab's
    const QList<SiteApplication> applied = m_site.applications();
    QCOMPARE(applied.size(), 6);
    QVERIFY2(!hasRepeat(applied), qPrintable(folder.log()));
    for (int i = 0; i < 6; ++i) {
        const SiteItem* item = SiteCatalogue::item(20 + i);
        QCOMPARE(applied.at(i).itemId, item->id);
        QCOMPARE(applied.at(i).account, kUser);
        QCOMPARE(applied.at(i).answer, item->answer);
    }

    // Six clicks a page in the written order, then the next page's first cell.
    const QString log = folder.log();
    const QList<QPoint> clicks = clicksIn(log);
    const QPoint origin = m_pageOrigin + kFirstCellCentre;
    const int w = SitePages::CellWidth;
    const int h = SitePages::CellHeight;
    const QList<QPoint> grid = {origin,
                                origin + QPoint(w, 0),
                                origin + QPoint(0, h),
                                origin + QPoint(w, h),
                                origin + QPoint(0, 2 * h),
                                origin + QPoint(w, 2 * h)};
    QVERIFY(clicks.size() >= 7);
    QCOMPARE(clicks.mid(0, 6), grid);
    QCOMPARE(clicks.at(6), origin);
    QVERIFY(log.contains(QStringLiteral("o_cat_id=50014001&page=2")));

    // Both categories ended for this walk; the file keeps what was ticked.
    QSettings settings(folder.configPath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("deid"));
    QStringList chosen;
    for (const QString& key : settings.childKeys())
        chosen << settings.value(key).toString();
    QStringList ticked = {kPoles, kMats};
    chosen.sort();
    ticked.sort();
    QCOMPARE(chosen, ticked);
    settings.endGroup();
    QVERIFY(settings.contains(QStringLiteral("species/typename5")));

    // The message waits for its confirmation; then the user quits.
    QTest::qWait(1000);
    m_pointer.tapKey("Return");
    QTest::qWait(500);
    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));
    QCOMPARE(program->exitCode(), 0);

    const RecordReader records(folder.databasePath());
    QVERIFY(records.isOpen());
    const QString success = QStringLiteral("mstate = '申请成功'");
    QCOMPARE(records.userRows("murl", success + " and muser = '" + kUser + "'").size(), 6);
    const QStringList urls = records.userRows("murl", success);
    QCOMPARE(QSet<QString>(urls.cbegin(), urls.cend()).size(), 6);
}

// The same walk with the clicks sent as window events, at the written pace,
// until two items of the mats are applied for.
void TestAutomaticTrial::shortWalkWithWindowEvents()
{
    ProgramFolder folder;
    QProcess* program = nullptr;
    startWalk(folder, 0, 0, {kMats}, program);
    if (QTest::currentTestFailed()) {
        stop(program);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_site.applications().size() >= 2, kWalkWait);
    const QList<SiteApplication> applied = m_site.applications();
    QCOMPARE(applied.at(0).itemId, 20);
    QCOMPARE(applied.at(1).itemId, 21);
    QCOMPARE(applied.at(1).answer, SiteCatalogue::item(21)->answer);
    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));
    QVERIFY2(!hasRepeat(m_site.applications()), qPrintable(folder.log()));
    QCOMPARE(program->exitCode(), 0);
}

// The walk by the list's items: the mats' six open items opened one by one
// where their links lie, with the real pointer, then the second page's first
// item, whose trial has ended, ends the only category.
void TestAutomaticTrial::listWalkWithTheRealPointer()
{
    ProgramFolder folder;
    QProcess* program = nullptr;
    startWalk(folder, 1, 1, {kMats}, program, 1);
    if (QTest::currentTestFailed()) {
        stop(program);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(kAllEnded), kWalkWait);
    const QList<SiteApplication> applied = m_site.applications();
    QCOMPARE(applied.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const SiteItem* item = SiteCatalogue::item(20 + i);
        QCOMPARE(applied.at(i).itemId, item->id);
        QCOMPARE(applied.at(i).account, kUser);
        QCOMPARE(applied.at(i).answer, item->answer);
    }
    const QString log = folder.log();
    for (int i = 0; i < 6; ++i) {
        const QString opened =
            QStringLiteral("第 %1/6 个 打开:%2 %3")
                .arg(i + 1)
                .arg(SiteCatalogue::item(20 + i)->title, m_site.applicationUrl(20 + i).toString());
        QVERIFY2(log.contains(opened), qPrintable(opened));
    }
    QVERIFY(log.contains(QStringLiteral("第 1/6 个 打开:%1").arg(SiteCatalogue::item(26)->title)));
    // Every item by its own link: no grid cell was clicked.
    QVERIFY(clicksIn(log).isEmpty());
    QVERIFY(!log.contains(QStringLiteral("列表项的链接无法点击")));

    QTest::qWait(1000);
    m_pointer.tapKey("Return");
    QTest::qWait(500);
    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));
    QCOMPARE(program->exitCode(), 0);
}

PINDOR_TEST_MAIN(TestAutomaticTrial)
#include "tst_automatictrial.moc"
