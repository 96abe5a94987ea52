// The accounts of a run that needs nobody: its summary names every one of
// them, and its exit code says whether anything could be done.
#include "TestRunner.h"
#include "ui/RunRoster.h"

#include <QTest>
#include <QUrl>

namespace {

// "name|successes|failures|skipped", as today's records count them.
QList<AccountTally> talliesOf(const QStringList& rows)
{
    QList<AccountTally> tallies;
    for (const QString& row : rows) {
        // A row needs all four fields, as at() asserts on a missing one. A count that is not a
        // number becomes 0 without complaint.
        const QStringList parts = row.split(QLatin1Char('|'));
        AccountTally tally;
        tally.account = parts.at(0);
        tally.successes = parts.at(1).toInt();
        tally.failures = parts.at(2).toInt();
        tally.skipped = parts.at(3).toInt();
        tallies << tally;
    }
    return tallies;
}

// Percent-encodes the UTF-8 bytes: "乙" becomes "%E4%B9%99", while "a" stays "a", so rows with
// ASCII names can use them unencoded.
QString encoded(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

class TestRunRoster : public QObject
{
    Q_OBJECT

private slots:
    void summaryAndExitCode_data();
    void summaryAndExitCode();
};

void TestRunRoster::summaryAndExitCode_data()
{
    QTest::addColumn<QStringList>("accounts");
    // "switch:name", "login:recorded name", "refuse:name", in the order they happen.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("today");
    // Handed to exitCode() as it stands, not summed from `today`: the row with "hand" gives 1
    // although its records hold 3 successes.
    QTest::addColumn<int>("successes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("every account applied")
        << QStringList{"a", "b"} << QStringList{"switch:a", "login:a", "switch:b", "login:b"}
        << QStringList{"a|2|0|0", "b|1|1|0"} << 3
        << QStringList{"a: 成功2 失败0 跳过0", "b: 成功1 失败1 跳过0"} << 0;
    // The login arrives encoded and must still be matched to the plain "乙", or that account would
    // read as not logged in.
    QTest::newRow("one refused, the other had nothing to do")
        << QStringList{"甲", "乙"}
        << QStringList{"switch:甲", "refuse:甲", "switch:乙", "login:" + encoded("乙")}
        << QStringList{} << 0 << QStringList{"甲: 登录失败", "乙: 成功0 失败0 跳过0"} << 1;
    // Accounts with records come first, so b precedes a although a was switched to earlier. One
    // success outweighs the refusal: exit code 0.
    QTest::newRow("one refused, the other applied")
        << QStringList{"a", "b"} << QStringList{"switch:a", "refuse:a", "switch:b", "login:b"}
        << QStringList{"b|1|0|2"} << 1 << QStringList{"b: 成功1 失败0 跳过2", "a: 登录失败"} << 0;
    // Failed applications do not count as something done: 0 successes and a refusal give 1. The
    // next row has the same five failures without a refusal and gives 0.
    QTest::newRow("one refused, the other only failed")
        << QStringList{"a", "b"} << QStringList{"switch:a", "refuse:a", "switch:b", "login:b"}
        << QStringList{"b|0|5|0"} << 0 << QStringList{"b: 成功0 失败5 跳过0", "a: 登录失败"} << 1;
    QTest::newRow("only failures, no login refused")
        << QStringList{"a"} << QStringList{"switch:a", "login:a"} << QStringList{"a|0|5|0"} << 0
        << QStringList{"a: 成功0 失败5 跳过0"} << 0;
    // A switch followed by neither login nor refusal has its own wording, and with 0 successes it
    // also gives 1.
    QTest::newRow("no login seen") << QStringList{"a"} << QStringList{"switch:a"} << QStringList{}
                                   << 0 << QStringList{"a: 未登录"} << 1;
    QTest::newRow("the run's time ran out before the second")
        << QStringList{"a", "b"} << QStringList{"switch:a", "login:a"} << QStringList{"a|1|0|0"}
        << 1 << QStringList{"a: 成功1 失败0 跳过0", "b: 未开始"} << 0;
    // A login before any switch belongs to no account of the run: "saved" gets no line.
    QTest::newRow("the program's own login before the first switch")
        << QStringList{"a"} << QStringList{"login:saved", "switch:a", "login:a"}
        << QStringList{"a|1|0|0"} << 1 << QStringList{"a: 成功1 失败0 跳过0"} << 0;
    QTest::newRow("records of an account outside the run stay")
        << QStringList{"a"} << QStringList{"switch:a", "login:a"}
        << QStringList{"a|1|0|0", "hand|2|0|0"} << 1
        << QStringList{"a: 成功1 失败0 跳过0", "hand: 成功2 失败0 跳过0"} << 0;
    // Login and record both carry the encoded name; they must merge with the plain one into a
    // single line.
    QTest::newRow("an encoded name shown decoded, once")
        << QStringList{"探针"} << QStringList{"switch:探针", "login:" + encoded("探针")}
        << QStringList{encoded("探针") + "|2|0|0"} << 2 << QStringList{"探针: 成功2 失败0 跳过0"}
        << 0;
}

void TestRunRoster::summaryAndExitCode()
{
    QFETCH(QStringList, accounts);
    QFETCH(QStringList, events);
    QFETCH(QStringList, today);
    QFETCH(int, successes);
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);

    RunRoster roster;
    roster.setAccounts(accounts);
    for (const QString& event : events) {
        // Any word but "switch" and "login" is replayed as a refusal, a misspelt one included.
        const QString what = event.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, so a name may itself contain colons.
        const QString name = event.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("switch"))
            roster.switchStarted(name);
        else if (what == QLatin1String("login"))
            roster.loggedIn(name);
        else
            roster.refused(name);
    }
    // The list comparison checks the order of the lines as well as their text.
    QCOMPARE(roster.summary(talliesOf(today)), lines);
    QCOMPARE(roster.exitCode(successes), exitCode);
}

PINDOR_TEST_APPLESS_MAIN(TestRunRoster)
#include "tst_runroster.moc"
