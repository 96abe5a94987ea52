// A run that needs nobody, as a scheduler starts it: the program as a
// process with "--run automatic" (or "--run sync --from"), saved practice
// accounts and a small day limit; nothing is clicked by the test. The run
// must end by itself with its exit code, its records and its summary lines.
#include "ProgramFolder.h"
#include "RecordReader.h"
#include "SiteCatalogue.h"
#include "SiteScreen.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "XTestPointer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QUrl>

using namespace SiteScreen;

namespace {

// Two accounts, two applications each, logins included.
constexpr int kRunWait = 300000;
constexpr int kDayLimit = 2;
// Each wait of the signal's test, within the test function's own limit.
constexpr int kSignalWait = 120000;
const QString kMats = QStringLiteral("瑜伽垫&50014001");
const QString kPoles = QStringLiteral("登山杖&50014002");

// The name as records carry it: the login cookie's form. The summary
// shows it decoded, as the user knows it.
QString recordedName(const SiteAccount& account)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(account.name));
}

QStringList chosenCategories(const QString& configPath)
{
    QSettings settings(configPath, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("deid"));
    QStringList values;
    for (const QString& key : settings.childKeys())
        values << settings.value(key).toString();
    return values;
}

} // namespace

class TestScheduledRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void automaticRunThenSync();
    void noAccountLogsIn();
    void syncWithoutRecordsEndsAtOnce();
    void refusedAndNothingToDoEndsWithOne();
    void everyApplyFailingGivesTheAccountUp();
    void sigtermKeepsTheChoiceAndTellsTheSummary();

private:
    // A program folder on the centre: the mats chosen, `accounts` saved
    // with `passwords`, the list walk at the fast pace.
    void prepare(ProgramFolder& folder, const QList<SiteAccount>& accounts) const;
    static void saveAccounts(const ProgramFolder& folder, const QList<SiteAccount>& accounts);
    // Runs the program with `arguments` until it ends by itself; its exit code.
    int runToTheEnd(const ProgramFolder& folder, const QStringList& arguments);

    TrialSite m_site;
    XTestPointer m_pointer;
    QPoint m_pageOrigin;
};

void TestScheduledRun::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_site.start());
    QVERIFY(SiteCatalogue::accounts().size() >= 3);
    m_pageOrigin = pageOrigin();
}

void TestScheduledRun::cleanup()
{
    m_pointer.releaseAll();
    m_site.clearRecords();
}

void TestScheduledRun::prepare(ProgramFolder& folder, const QList<SiteAccount>& accounts) const
{
    m_site.pointConfigAt(folder.configPath());
    folder.set("main/itemprefixes", m_site.itemPagePrefixes().first());
    // The run asks for the automatic walk: the tab comes without show/showzhi.
    folder.set("show/showzhi", 0);
    folder.set("main/renew", 1);
    folder.set("main/autologin", 0);
    folder.set("main/showcursor", 1);
    folder.set("main/locate", 1);
    folder.set("main/fast", 1);
    folder.set("main/daylimit", kDayLimit);
    QSettings(folder.configPath(), QSettings::IniFormat).remove(QStringLiteral("deid"));
    folder.set("deid/id0", kMats);
    saveAccounts(folder, accounts);
    setButtonPositions(folder, m_pageOrigin);
    setWalkGrid(folder, m_pageOrigin);
    folder.addMarker("debug");
}

void TestScheduledRun::saveAccounts(const ProgramFolder& folder, const QList<SiteAccount>& accounts)
{
    for (int i = 0; i < accounts.size(); ++i) {
        folder.set(QStringLiteral("accounts/name%1").arg(i),
                   QString::fromLatin1(accounts.at(i).name.toUtf8().toBase64()));
        folder.setSecret(QStringLiteral("accounts/passwd%1").arg(i), accounts.at(i).password);
    }
}

int TestScheduledRun::runToTheEnd(const ProgramFolder& folder, const QStringList& arguments)
{
    QProcess* program = folder.start(this, arguments);
    const auto stopProgram = qScopeGuard([program] { stop(program); });
    if (!program->waitForStarted() || !program->waitForFinished(kRunWait) ||
        program->exitStatus() != QProcess::NormalExit)
        return -1000;
    return program->exitCode();
}

// Each account logs in in turn and applies until the limit; the second one
// starts at the category's first page again, and finds the category still
// chosen although the first one's walk moved on along it. Then a sync from
// the command line in the same folder.
void TestScheduledRun::automaticRunThenSync()
{
    const QList<SiteAccount> accounts = SiteCatalogue::accounts().mid(0, 2);
    ProgramFolder folder;
    prepare(folder, accounts);

    QCOMPARE(runToTheEnd(folder, {"--run", "automatic"}), 0);

    QStringList applied;
    for (const SiteApplication& application : m_site.applications())
        applied << QStringLiteral("%1|%2").arg(application.account).arg(application.itemId);
    QStringList expected;
    for (const SiteAccount& account : accounts) {
        for (int item : {20, 21})
            expected << QStringLiteral("%1|%2").arg(account.name).arg(item);
    }
    QCOMPARE(applied, expected);

    const RecordReader records(folder.databasePath());
    QVERIFY(records.isOpen());
    QStringList rows;
    for (const SiteAccount& account : accounts) {
        for (int item : {20, 21})
            rows << QStringList{m_site.applicationUrl(item).toString(), recordedName(account),
                                QStringLiteral("申请成功")}
                        .join(QLatin1Char('|'));
    }
    QCOMPARE(records.userRows("murl, muser, mstate"), rows);

    const QString log = folder.log();
    for (const SiteAccount& account : accounts) {
        // The log names the account as the user knows it, like the summary.
        QVERIFY2(log.contains(QStringLiteral("自动运行:账号%1结束:今日成功已达上限%2")
                                  .arg(account.name)
                                  .arg(kDayLimit)),
                 qPrintable(log));
        const QString summary =
            QStringLiteral("运行汇总:%1: 成功%2 ").arg(account.name).arg(kDayLimit);
        QVERIFY2(log.contains(summary), qPrintable(summary));
    }
    QVERIFY(log.contains(QStringLiteral("自动运行结束,退出码0")));
    QCOMPARE(chosenCategories(folder.configPath()), QStringList{kMats});

    // A third account saved since: the sync from the command line replays
    // the first one's day under the other two. The second has both items
    // already and applies for nothing; the third applies for both.
    const QList<SiteAccount> three = SiteCatalogue::accounts().mid(0, 3);
    saveAccounts(folder, three);
    QCOMPARE(runToTheEnd(folder, {"--run", "sync", "--from", three.first().name}), 0);
    QStringList synced;
    for (const SiteApplication& application : m_site.applications().mid(expected.size()))
        synced << QStringLiteral("%1|%2").arg(application.account).arg(application.itemId);
    QCOMPARE(synced, (QStringList{QStringLiteral("%1|20").arg(three.at(2).name),
                                  QStringLiteral("%1|21").arg(three.at(2).name)}));
    const QString success = QStringLiteral("mstate = '申请成功' and muser = '%1'");
    QCOMPARE(
        records.userRows("murl", success.arg(recordedName(three.at(2)))),
        (QStringList{m_site.applicationUrl(20).toString(), m_site.applicationUrl(21).toString()}));
    QCOMPARE(records.userRows("murl", success.arg(recordedName(three.at(1)))).size(), 2);
    const QString syncLog = folder.log();
    QVERIFY(syncLog.contains(QStringLiteral("自动运行:同步%1的2条记录").arg(three.first().name)));
    QVERIFY(syncLog.contains(QStringLiteral("运行汇总:%1: 成功2 ").arg(three.at(2).name)));
}

// The only saved account's password is wrong: nothing is applied for, and
// the run ends with exit code 1 once the site has turned the login down.
void TestScheduledRun::noAccountLogsIn()
{
    SiteAccount wrong = SiteCatalogue::accounts().first();
    wrong.password += QStringLiteral("-not");
    ProgramFolder folder;
    prepare(folder, {wrong});

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runToTheEnd(folder, {"--run", "automatic"}), 1);
    // The refusal moves the run on; the login wait of a minute is not spent.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));

    QVERIFY(m_site.applications().isEmpty());
    QVERIFY(!m_site.logins().isEmpty());
    // The first answer and the one more try for a page that reloaded.
    QVERIFY(m_site.logins().size() <= 2);
    const QString log = folder.log();
    QVERIFY2(log.contains(QStringLiteral("自动运行:账号%1登录失败,进入下一个账号").arg(wrong.name)),
             qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("自动登录失败,请检查账号和密码")));
    QVERIFY(!log.contains(QStringLiteral("登录超时")));
    QVERIFY(!log.contains(wrong.password));
    QVERIFY(log.contains(QStringLiteral("自动运行结束,退出码1")));
    const RecordReader records(folder.databasePath());
    QVERIFY(records.isOpen());
    QVERIFY(records.userRows("murl").isEmpty());
}

// An account without success records: nothing to replay, no login, exit code 1.
void TestScheduledRun::syncWithoutRecordsEndsAtOnce()
{
    const QList<SiteAccount> accounts = SiteCatalogue::accounts().mid(0, 2);
    ProgramFolder folder;
    prepare(folder, accounts);

    QCOMPARE(runToTheEnd(folder, {"--run", "sync", "--from", accounts.first().name}), 1);

    QVERIFY(m_site.logins().isEmpty());
    QVERIFY(m_site.applications().isEmpty());
    const QString log = folder.log();
    QVERIFY2(log.contains(
                 QStringLiteral("自动运行:账号%1没有可同步的成功记录").arg(accounts.first().name)),
             qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("自动运行结束,退出码1")));
}

// One account's login is refused, the other finds only closed trials: nothing
// was applied for and a login was refused, so the run exits 1; the summary
// names both accounts although neither has a record today.
void TestScheduledRun::refusedAndNothingToDoEndsWithOne()
{
    SiteAccount wrong = SiteCatalogue::accounts().first();
    wrong.password += QStringLiteral("-not");
    const SiteAccount idle = SiteCatalogue::accounts().at(1);
    ProgramFolder folder;
    prepare(folder, {wrong, idle});
    // Every pole's trial has closed.
    folder.set("deid/id0", kPoles);

    QCOMPARE(runToTheEnd(folder, {"--run", "automatic"}), 1);

    QVERIFY(m_site.applications().isEmpty());
    const QString log = folder.log();
    QVERIFY2(log.contains(QStringLiteral("运行汇总:%1: 登录失败").arg(wrong.name)),
             qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("运行汇总:%1: 成功0 失败0 跳过0").arg(idle.name)),
             qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("自动运行结束,退出码1")));
    QCOMPARE(chosenCategories(folder.configPath()), QStringList{kPoles});
}

// The apply position misses the button, so every application fails: the
// account is given up after five failures in a row, and says so.
void TestScheduledRun::everyApplyFailingGivesTheAccountUp()
{
    const SiteAccount account = SiteCatalogue::accounts().first();
    ProgramFolder folder;
    prepare(folder, {account});
    // The grid walk, and an apply position on the page's empty left margin.
    folder.set("main/locate", 0);
    folder.set("main/waitwin", 1);
    const QString group = QStringLiteral("postion%1%2/").arg(1280).arg(800);
    folder.set(group + "main_x", m_pageOrigin.x() + 40);
    folder.set(group + "main_y", m_pageOrigin.y() + 600);

    QCOMPARE(runToTheEnd(folder, {"--run", "automatic"}), 0);

    QVERIFY(m_site.applications().isEmpty());
    const QString log = folder.log();
    // The log names the account as the user knows it.
    QVERIFY2(
        log.contains(
            QStringLiteral("自动运行:账号%1结束:连续5次申请失败,放弃此账号").arg(account.name)),
        qPrintable(log));
    // The sixth item of the page is never tried.
    QCOMPARE(log.count(QStringLiteral("wait shenqsize")), 5);
    QVERIFY(!log.contains(QStringLiteral("所选择的种类已经结束")));
    QVERIFY(log.contains(QStringLiteral("运行汇总:%1: 成功0 失败0 跳过0").arg(account.name)));
}

// Ended by SIGTERM in the middle of its walk, after one chosen category
// has ended: the run quits as its close button would, tells its summary and
// exit code, and the chosen categories are as the user chose them.
void TestScheduledRun::sigtermKeepsTheChoiceAndTellsTheSummary()
{
    const SiteAccount account = SiteCatalogue::accounts().first();
    ProgramFolder folder;
    prepare(folder, {account});
    folder.set("main/daylimit", 100);
    m_site.setEndless(true);
    const auto notEndless = qScopeGuard([this] { m_site.setEndless(false); });
    const QString endless = SiteCatalogue::endlessCategory().name + QLatin1Char('&') +
                            SiteCatalogue::endlessCategory().id;
    folder.set("deid/id0", kPoles);
    folder.set("deid/id1", endless);
    const QStringList chosen = chosenCategories(folder.configPath());
    QCOMPARE(chosen.size(), 2);

    QProcess* program = folder.start(this, {"--run", "automatic"});
    const auto stopProgram = qScopeGuard([program] { stop(program); });
    QVERIFY(program->waitForStarted());
    const QString ended = QStringLiteral("种类已结束:") + kPoles;
    QVERIFY2(QTest::qWaitFor([&] { return folder.log().contains(ended); }, kSignalWait),
             qPrintable(folder.log().right(4000)));
    // On along the category that is left.
    const auto opened = [&folder, &ended] {
        const QString log = folder.log();
        return log.mid(log.indexOf(ended)).contains(QStringLiteral(" 打开:"));
    };
    QVERIFY2(QTest::qWaitFor(opened, kSignalWait), qPrintable(folder.log().right(4000)));
    QCOMPARE(program->state(), QProcess::Running);

    program->terminate();
    QVERIFY(program->waitForFinished(60000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    QCOMPARE(chosenCategories(folder.configPath()), chosen);
    const QString log = folder.log();
    const qsizetype signalled = log.indexOf(QStringLiteral("收到信号15"));
    QVERIFY2(signalled >= 0, qPrintable(log));
    const QString after = log.mid(signalled);
    QVERIFY2(after.contains(QStringLiteral("运行汇总(自动运行被中断):")), qPrintable(after));
    QVERIFY(after.contains(QStringLiteral("运行汇总:%1: ").arg(account.name)));
    QVERIFY(after.contains(QStringLiteral("自动运行结束,退出码0")));
}

PINDOR_TEST_MAIN(TestScheduledRun)
#include "tst_scheduledrun.moc"
