// A manual application as a user makes it: the program started as a process
// in a program folder of its own, pointed at the local trial centre, driven by
// the real X pointer and keyboard.
#include "ProgramFolder.h"
#include "RecordReader.h"
#include "SecretScan.h"
#include "SiteScreen.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "XTestPointer.h"
#include "app/Globals.h"
#include "persistence/RecordDatabase.h"

#include <QDate>
#include <QProcess>
#include <QTest>
#include <QUrl>

using namespace SiteScreen;

namespace {

constexpr int kWait = 40000;
// On the full-screen window's records page: the account and day selectors
// and the sync button.
const QPoint kUserSelector(160, 193);
const QPoint kDateSelector(480, 193);
const QPoint kSyncButton(218, 776);

const QString kUser = QStringLiteral("alice");
const QString kPassword = QStringLiteral("pa\"ss\\密码'");

} // namespace

class TestManualTrial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void appliesWithF2_data();
    void appliesWithF2();
    void replaysAnotherAccount();

private:
    void logInAndAim(const ProgramFolder& folder, const QString& user, int clickMode,
                     int fast) const;
    QPoint onScreen(const QPoint& pagePoint) const { return m_pageOrigin + pagePoint; }

    TrialSite m_site;
    XTestPointer m_pointer;
    QPoint m_pageOrigin;
};

void TestManualTrial::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_site.start());
    m_pageOrigin = pageOrigin();
}

void TestManualTrial::cleanup()
{
    m_pointer.releaseAll();
    m_site.clearRecords();
}

void TestManualTrial::appliesWithF2_data()
{
    QTest::addColumn<int>("clickMode");
    QTest::addColumn<int>("fast");
    QTest::newRow("real pointer, written pace") << 1 << 0;
    QTest::newRow("window events, fast pace") << 0 << 1;
}

// Autologin with the saved password, and the clicker's positions in the
// current resolution's group on the site's buttons.
void TestManualTrial::logInAndAim(const ProgramFolder& folder, const QString& user, int clickMode,
                                  int fast) const
{
    pointAtSite(folder, m_site);
    folder.setAutoLogin(user, kPassword);
    folder.set("main/showcursor", clickMode);
    folder.set("main/fast", fast);
    setButtonPositions(folder, m_pageOrigin);
}

void TestManualTrial::appliesWithF2()
{
    QFETCH(int, clickMode);
    QFETCH(int, fast);
    ProgramFolder folder;
    logInAndAim(folder, kUser, clickMode, fast);

    QProcess* program = folder.start(this);
    // Logged in by itself, then on the list.
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("首页面地址:")), kWait);
    QCOMPARE(m_site.logins().size(), 1);
    QCOMPARE(m_site.logins().first().user, kUser);
    QCOMPARE(m_site.logins().first().password, kPassword);

    // The first item of the list, clicked until its application page is in.
    QTRY_VERIFY_WITH_TIMEOUT((m_pointer.click(onScreen(kFirstCellCentre)), QTest::qWait(500),
                              folder.log().contains(QStringLiteral("答案是: 红色"))),
                             kWait);
    QTest::qWait(300);
    m_pointer.tapKey("F2");

    QTRY_COMPARE_WITH_TIMEOUT(m_site.applications().size(), 1, kWait);
    const SiteApplication applied = m_site.applications().first();
    QCOMPARE(applied.itemId, 1);
    QCOMPARE(applied.account, kUser);
    QCOMPARE(applied.answer, QStringLiteral("红色"));
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("申请成功")), kWait);

    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    {
        const RecordReader records(folder.databasePath());
        QVERIFY(records.isOpen());
        const QDate today = QDate::currentDate();
        QCOMPARE(records.dayCount(today), 1);
        const QStringList row = {QStringLiteral("Pindor 真空保温杯"),
                                 m_site.applicationUrl(1).toString(), kUser,
                                 today.toString("yyyy-MM-dd"), QStringLiteral("申请成功")};
        QCOMPARE(records.userRows("mname, murl, muser, mdate, mstate"), QStringList{row.join('|')});
    }

    // The saved password reached the login form and nothing else.
    const QStringList leaks =
        SecretScan::leaksInFiles(folder.allFiles(), {{kPassword, QStringLiteral("password")}});
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
}

// Bob replays Alice's day, chosen on the records page with the real pointer
// and keyboard: her successful items in order, the already-applied one counted
// as a failure without stopping the walk, her failed one left out.
void TestManualTrial::replaysAnotherAccount()
{
    ProgramFolder folder;
    // The sync walk at the written pace.
    logInAndAim(folder, QStringLiteral("bob"), 1, 0);
    const QString day = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    const QList<QPair<int, QString>> aliceDay = {{6, QStringLiteral("申请成功")},
                                                 {2, QStringLiteral("申请失败")},
                                                 {14, QStringLiteral("申请成功")},
                                                 {1, QStringLiteral("申请成功")}};
    {
        // Written and closed before the program starts.
        RecordDatabase records;
        QVERIFY(records.open(folder.programDataFolder(), folder.path("")));
        for (const auto& [item, state] : aliceDay) {
            QVERIFY(records.addUserRecord(QStringLiteral("item %1").arg(item),
                                          m_site.applicationUrl(item).toString(),
                                          QStringLiteral("alice"), day, state));
        }
    }

    QProcess* program = folder.start(this);
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("首页面地址:")), kWait);
    QTest::qWait(500);
    // The one account in the list is Alice's, with her one day.
    pickFirstAccountAndDay(m_pointer, kUserSelector, kDateSelector);
    m_pointer.click(kSyncButton);

    // The site's buttons lie on the manual tab's page: only once that tab is
    // current do the clicker's presses reach them.
    QTRY_COMPARE_WITH_TIMEOUT(m_site.applications().size(), 2, 3 * kWait);
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().count(QStringLiteral("申请成功")) == 2, kWait);
    QStringList applied;
    for (const SiteApplication& application : m_site.applications())
        applied << QStringLiteral("%1 %2 %3")
                       .arg(application.itemId)
                       .arg(application.account, application.answer);
    QCOMPARE(applied, (QStringList{QStringLiteral("6 bob 均码"), QStringLiteral("1 bob 红色")}));
    QStringList visited;
    for (const QString& line : folder.log().split('\n')) {
        const qsizetype at = line.indexOf(QStringLiteral("同步的网址:"));
        if (at >= 0)
            visited << line.mid(at + 6).trimmed();
    }
    QCOMPARE(visited,
             (QStringList{m_site.applicationUrl(6).toString(), m_site.applicationUrl(14).toString(),
                          m_site.applicationUrl(1).toString()}));
    QCOMPARE(folder.log().count(QStringLiteral("申请失败")), 1);

    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));
    QCOMPARE(program->exitCode(), 0);
    const RecordReader records(folder.databasePath());
    QVERIFY(records.isOpen());
    // The already-applied page is recorded as skipped under its own address.
    QCOMPARE(records.userRows("murl, mstate", "muser = 'bob'"),
             (QStringList{m_site.applicationUrl(6).toString() + QStringLiteral("|申请成功"),
                          m_site.applicationUrl(14).toString() + QStringLiteral("|已跳过"),
                          m_site.applicationUrl(1).toString() + QStringLiteral("|申请成功")}));
}

PINDOR_TEST_MAIN(TestManualTrial)
#include "tst_manualtrial.moc"
