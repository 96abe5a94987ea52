#include "RecordWriter.h"
#include "TestRunner.h"
#include "persistence/RecordDatabase.h"
#include "persistence/RecordSummary.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The account is UTF-8 and the day is an ISO date. Rows need not be in time order: bob's 21:30:30
// row comes before his 07:00:00 one, so a correct first and last moment can't come from insertion
// order.
struct Row
{
    const char* account;
    const char* day;
    const char* time; // nullptr: written before times were kept
    QString state;
};

// Three accounts over a week ending 2024-03-10; 2024-03-05 and 2024-03-06
// have no records at all.
QList<Row> fixtureRows()
{
    // Two rows exist to be left out: bob's 12:00:00 row has none of these three states and adds to
    // no count, and the row with an empty account appears in no expected tally.
    const QString ok = RecordDatabase::AppliedState;
    const QString failed = RecordDatabase::FailedState;
    const QString skipped = RecordDatabase::SkippedState;
    return {
        {"amy", "2024-03-10", "08:00:00", ok},
        {"amy", "2024-03-10", "09:15:00", failed},
        {"amy", "2024-03-10", "12:00:00", skipped},
        {"amy", "2024-03-09", nullptr, ok},
        {"amy", "2024-03-09", "10:00:00", ok},
        {"bob", "2024-03-10", "21:30:30", ok},
        {"bob", "2024-03-10", "07:00:00", ok},
        {"bob", "2024-03-10", "12:00:00", QStringLiteral("申请中")},
        {"bob", "2024-03-08", nullptr, failed},
        {"bob", "2024-03-04", "11:00:00", ok},
        {"%2 carol", "2024-03-07", "06:00:00", skipped},
        {"", "2024-03-10", "10:00:00", ok},
        {"dave", "2024-03-11", "10:00:00", ok},
    };
}

// "account|successes|failures|skipped|first|last"
QStringList tallyTexts(const QList<AccountTally>& tallies)
{
    QStringList texts;
    // The arg overload taking several strings replaces all markers in one pass. Chained calls
    // would treat the "%2" inside the account "%2 carol" as a marker and put a number there.
    for (const AccountTally& t : tallies)
        texts << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(t.account, QString::number(t.successes), QString::number(t.failures),
                          QString::number(t.skipped),
                          RecordSummary::momentText(t.first, t.firstTimeKnown),
                          RecordSummary::momentText(t.last, t.lastTimeKnown));
    return texts;
}

// Text that isn't an ISO date gives an invalid QDate, not an error, so a typo in a table shows up
// only as a failing comparison.
QDate day(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

class TestRecordSummary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void byAccount_data();
    void byAccount();
    void successesPerDay_data();
    void successesPerDay();
    void successesOn_data();
    void successesOn();
    void linesKeepAccountTextAsItIs();
    void accountText_data();
    void accountText();

private:
    QTemporaryDir m_dir;
    RecordDatabase m_records;
};

void TestRecordSummary::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_records.open(m_dir.filePath("data"), QString(), QDate(2024, 3, 10)));
    RecordWriter writer(m_records.connection());
    for (const Row& row : fixtureRows()) {
        QVERIFY(writer.add(QStringLiteral("item"), QStringLiteral("http://t/a"),
                           QString::fromUtf8(row.account), QString::fromLatin1(row.day), row.state,
                           row.time));
    }
}

void TestRecordSummary::byAccount_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("tallies");
    const QString amyDay = "amy|1|1|1|2024-03-10 08:00:00|2024-03-10 12:00:00";
    // Adds the two timed and untimed successes of 2024-03-09 to amyDay: 1 + 2 = 3. The first
    // moment is a bare date because one row of that day has no time.
    const QString amyTwoDays = "amy|3|1|1|2024-03-09|2024-03-10 12:00:00";
    // The row in another state at 12:00:00 leaves the counts at 2, 0 and 0.
    const QString bobDay = "bob|2|0|0|2024-03-10 07:00:00|2024-03-10 21:30:30";
    const QString carol = "%2 carol|0|0|1|2024-03-07 06:00:00|2024-03-07 06:00:00";
    QTest::newRow("one day") << day("2024-03-10") << day("2024-03-10")
                             << QStringList({amyDay, bobDay});
    QTest::newRow("both bounds inside")
        << day("2024-03-09") << day("2024-03-10") << QStringList({amyTwoDays, bobDay});
    // Both bounds count: bob's success on 2024-03-04 raises him from 2 to 3. Carol comes first
    // although her rows were added after amy's and bob's, as "%" sorts before letters.
    QTest::newRow("seven days") << day("2024-03-04") << day("2024-03-10")
                                << QStringList({carol, amyTwoDays,
                                                "bob|3|1|0|2024-03-04 11:00:00|"
                                                "2024-03-10 21:30:30"});
    // An untimed row counts as the earliest of its day, so the first moment lacks a time while the
    // last one has it.
    QTest::newRow("day with an untimed row and a timed one")
        << day("2024-03-09") << day("2024-03-09")
        << QStringList{"amy|2|0|0|2024-03-09|2024-03-09 10:00:00"};
    QTest::newRow("only untimed rows")
        << day("2024-03-08") << day("2024-03-08") << QStringList{"bob|0|1|0|2024-03-08|2024-03-08"};
    QTest::newRow("day without records") << day("2024-03-06") << day("2024-03-06") << QStringList();
    QTest::newRow("before every record") << day("2024-03-01") << day("2024-03-03") << QStringList();
    // A reversed range gives an empty list; the bounds are not swapped.
    QTest::newRow("from after to") << day("2024-03-10") << day("2024-03-04") << QStringList();
}

void TestRecordSummary::byAccount()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, tallies);
    QCOMPARE(tallyTexts(RecordSummary::byAccount(m_records, from, to)), tallies);
}

void TestRecordSummary::successesPerDay_data()
{
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QList<int>>("perDay");
    // One entry per day, oldest first, ending with the given day; days without records still get a
    // 0. An empty account means all accounts. The last entry is amy's 1 plus bob's 2; the record
    // with an empty account would make it 4.
    QTest::newRow("all accounts, a week")
        << day("2024-03-10") << 7 << QString() << QList<int>({1, 0, 0, 0, 0, 2, 3});
    // The range starts on 2024-02-26 and crosses the leap day, which puts 2024-03-04 at index 7.
    QTest::newRow("all accounts, fourteen days")
        << day("2024-03-10") << 14 << QString()
        << QList<int>({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 3});
    QTest::newRow("one account") << day("2024-03-10") << 3 << "amy" << QList<int>({0, 2, 1});
    // The range may run past the newest record: 2024-03-11 gives 1 and 2024-03-12 gives 0.
    QTest::newRow("a day after the last record")
        << day("2024-03-12") << 2 << "dave" << QList<int>({1, 0});
    QTest::newRow("account with skipped rows only")
        << day("2024-03-10") << 4 << "%2 carol" << QList<int>({0, 0, 0, 0});
    QTest::newRow("no days") << day("2024-03-10") << 0 << QString() << QList<int>();
}

void TestRecordSummary::successesPerDay()
{
    QFETCH(QDate, last);
    QFETCH(int, days);
    QFETCH(QString, account);
    QFETCH(QList<int>, perDay);
    QCOMPARE(RecordSummary::successesPerDay(m_records, last, days, account), perDay);
}

void TestRecordSummary::successesOn_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QDate>("on");
    QTest::addColumn<int>("successes");
    QTest::newRow("two successes, another state") << "bob" << day("2024-03-10") << 2;
    QTest::newRow("success beside failure and skip") << "amy" << day("2024-03-10") << 1;
    QTest::newRow("timed and untimed") << "amy" << day("2024-03-09") << 2;
    QTest::newRow("only a failure") << "bob" << day("2024-03-08") << 0;
    QTest::newRow("account names are exact") << "BOB" << day("2024-03-10") << 0;
    // The quotes must be compared as part of the name. Were the text pasted into the SQL
    // statement, the condition would hold for other rows and the count would not be 0.
    QTest::newRow("statement text as account") << "x' or '1'='1" << day("2024-03-10") << 0;
}

void TestRecordSummary::successesOn()
{
    QFETCH(QString, account);
    QFETCH(QDate, on);
    QFETCH(int, successes);
    QCOMPARE(RecordSummary::successesOn(m_records, account, on), successes);
}

void TestRecordSummary::linesKeepAccountTextAsItIs()
{
    QCOMPARE(RecordSummary::lines(
                 RecordSummary::byAccount(m_records, day("2024-03-04"), day("2024-03-10"))),
             QStringList({"%2 carol: 成功0 失败0 跳过1", "amy: 成功3 失败1 跳过1",
                          "bob: 成功3 失败1 跳过0"}));
    QCOMPARE(RecordSummary::lines({}), QStringList());
}

void TestRecordSummary::accountText_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "amy"
                           << "amy";
    QTest::newRow("login cookie's encoding") << "%E8%AF%95%E7%94%A8%E6%96%B0%E4%BA%BA"
                                             << "试用新人";
    // "%2 " is not a percent sign followed by two hex digits, so it stays as it is.
    QTest::newRow("a percent sign that encodes nothing") << "%2 carol"
                                                         << "%2 carol";
    QTest::newRow("already readable") << "试用达人"
                                      << "试用达人";
}

void TestRecordSummary::accountText()
{
    QFETCH(QString, recorded);
    QFETCH(QString, shown);
    QCOMPARE(RecordSummary::accountText(recorded), shown);
    // The same text is checked again through lines, which must show the decoded account, not the
    // recorded one. Three different counts reveal any mix-up in their order.
    AccountTally tally;
    tally.account = recorded;
    tally.successes = 1;
    tally.failures = 2;
    tally.skipped = 3;
    QCOMPARE(RecordSummary::lines({tally}), QStringList(shown + ": 成功1 失败2 跳过3"));
}

PINDOR_TEST_GUILESS_MAIN(TestRecordSummary)
#include "tst_recordsummary.moc"
