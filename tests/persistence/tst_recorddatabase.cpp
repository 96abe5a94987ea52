#include "TestRunner.h"
#include "TestSupport.h"
#include "app/Globals.h"
#include "persistence/RecordDatabase.h"

#include <QSqlDatabase>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// The fixed "today" of these tests. The literal "2024-03-10" in the rows below is this same day as
// text, so changing one means changing the other.
const QDate kDay(2024, 3, 10);
// The group and other bits only. A folder's permissions masked with this give zero exactly when
// nobody but the owner has a right to it.
const QFile::Permissions kOthersMayEnter = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// What stands in the way of the data folder in fallsBackToProgramFolder(): no path at all, a file
// in the folder's place, a file that is no database, or a folder in the database file's place.
enum class Blocker { NoDataFolder, FileAsFolder, GarbageFile, FolderAsFile };

// First column of every row the statement yields on `records`; empty when it fails.
QStringList columnOf(const RecordDatabase& records, const QString& statement,
                     const QVariantList& values = {})
{
    QSqlQuery query(records.connection());
    query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    QStringList result;
    if (!query.exec())
        return result;
    while (query.next())
        result << query.value(0).toString();
    return result;
}

QStringList resultRowsOf(const RecordDatabase& records)
{
    return columnOf(records, QStringLiteral("select mdate || '|' || mscu || '|' || merr from "
                                            "tbResult order by mid"));
}

// name, address, account, day, time and state of the day's rows, each joined by "|".
QStringList dayRowsOf(const RecordDatabase& records, const QDate& day)
{
    QStringList rows;
    for (const QStringList& row : records.userRecords(day, day))
        rows << row.join(QLatin1Char('|'));
    return rows;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so afterwards the file holds exactly these bytes. A short
// write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Noise that is the same on every run, so the file can be compared with it afterwards. The bytes
// start 11, 48, 85; as 37 and 256 share no factor, each stretch of 256 bytes holds every byte
// value once, and 8192 bytes make 32 such stretches.
QByteArray garbage()
{
    QByteArray bytes;
    for (int i = 0; i < 8192; ++i)
        bytes.append(char((i * 37 + 11) % 256));
    return bytes;
}

void addMarker(RecordDatabase& records, const QString& table, const QDate& day)
{
    if (table == QLatin1String("tbUser")) {
        records.addUserRecord(QStringLiteral("marker"), QStringLiteral("http://item/1"),
                              QStringLiteral("someone"), RecordDatabase::dateText(day),
                              RecordDatabase::AppliedState);
    } else if (table == QLatin1String("tbResult")) {
        QSqlQuery query(records.connection());
        query.prepare(QStringLiteral("insert into tbResult (mdate, mscu, merr) values (?, ?, ?)"));
        query.addBindValue(RecordDatabase::dateText(day));
        query.addBindValue(99);
        query.addBindValue(0);
        query.exec();
    } else {
        records.addUnansweredItem(QStringLiteral("marker"), QDateTime(day, QTime(12, 0)));
    }
}

QStringList markers(const RecordDatabase& records, const QString& table)
{
    if (table == QLatin1String("tbUser"))
        return columnOf(records, QStringLiteral("select mdate from tbUser where mname = 'marker'"));
    if (table == QLatin1String("tbResult"))
        return columnOf(records, QStringLiteral("select mdate from tbResult where mscu = 99"));
    return columnOf(records,
                    QStringLiteral("select mdatetime from tberrans where murl = 'marker'"));
}

} // namespace

class TestRecordDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartMakesFolderFileAndTodayRow();
    void createsTablesAsWritten_data();
    void createsTablesAsWritten();
    void secondStartSameDayReadsStoredCount();
    void laterDayStartsNewRowAndCleansOld();
    void cleanOldRecords_data();
    void cleanOldRecords();

    void fallsBackToProgramFolder_data();
    void fallsBackToProgramFolder();
    void failsWhenNoFolderIsUsable_data();
    void failsWhenNoFolderIsUsable();
    void defaultDataFolderComesFromEnvironment();

    void saveSuccessCountChangesOnlyThatDaysRow();
    void addUserRecordStoresTextUnchanged_data();
    void addUserRecordStoresTextUnchanged();
    void addUserRecordStoresTimeOfDay_data();
    void addUserRecordStoresTimeOfDay();
    void olderFileGainsTimeColumn();
    void skippedRecordOncePerAccountItemAndDay_data();
    void skippedRecordOncePerAccountItemAndDay();
    void addUnansweredItemStoresTimeAndAddress();
    void usersAndDaysInTableOrder();
    void hasApplied_data();
    void hasApplied();
    void hasAppliedAnyDay_data();
    void hasAppliedAnyDay();
    void latestAppliedDay_data();
    void latestAppliedDay();
    void userRecordModelShowsOneAccountAndDay_data();
    void userRecordModelShowsOneAccountAndDay();
    void deletingThroughModelRemovesTheRow();
    void userRecordsOfRangeAndAccount_data();
    void userRecordsOfRangeAndAccount();
    void twoRecordsOnTwoFoldersStayApart();

private:
    QString dataFolder() const { return m_dir->filePath(QStringLiteral("data/PindorS")); }
    QString programFolder() const { return m_dir->filePath(QStringLiteral("program")); }
    QString dataFile() const { return dataFolder() + QLatin1Char('/') + G_DBFILE; }
    QString programFile() const { return programFolder() + QLatin1Char('/') + G_DBFILE; }
    bool start(const QDate& day = kDay)
    {
        return m_records->open(dataFolder(), programFolder(), day);
    }
    // The program started anew: the records of before are gone, new ones open.
    bool restart()
    {
        m_records = std::make_unique<RecordDatabase>();
        return start();
    }
    QStringList column(const QString& statement, const QVariantList& values = {}) const
    {
        return columnOf(*m_records, statement, values);
    }
    QStringList resultRows() const { return resultRowsOf(*m_records); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordDatabase> m_records;
};

void TestRecordDatabase::init()
{
    // Reopening, or removing a connection at the end, must not leave it in
    // use or add it twice.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(programFolder()));
    m_records = std::make_unique<RecordDatabase>();
}

void TestRecordDatabase::cleanup()
{
    m_records.reset();
    m_dir.reset();
}

void TestRecordDatabase::firstStartMakesFolderFileAndTodayRow()
{
    QTest::ignoreMessage(QtDebugMsg, qPrintable(dataFolder() + QStringLiteral("文件夹创建成功")));
    QVERIFY(start());

    QVERIFY(QFileInfo(dataFolder()).isDir());
    // The records are this user's own.
    QCOMPARE(QFileInfo(dataFolder()).permissions() & kOthersMayEnter, QFile::Permissions());
    QCOMPARE(m_records->filePath(), dataFile());
    QVERIFY(readAll(dataFile()).startsWith("SQLite format 3"));
    QVERIFY(TestSupport::onlyOwnerMayUse(dataFile()));
    QVERIFY(!QFile::exists(programFile()));
    QCOMPARE(column(QStringLiteral("select name from sqlite_master where type = 'table' and "
                                   "name not like 'sqlite%' order by rowid")),
             QStringList({"tbResult", "tbUser", "tberrans"}));
    QCOMPARE(resultRows(), QStringList{"2024-03-10|0|0"});
    QCOMPARE(m_records->daySuccessCount(), 0);
    QCOMPARE(column(QStringLiteral("select count(*) from tbUser")), QStringList{"0"});
    QCOMPARE(column(QStringLiteral("select count(*) from tberrans")), QStringList{"0"});
}

void TestRecordDatabase::createsTablesAsWritten_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("statement");
    QTest::newRow("results") << "tbResult"
                             << "CREATE TABLE tbResult(mid integer primary key autoincrement,"
                                "mdate date,mscu integer,merr integer)";
    // mtime stands last, which is also where SQLite's alter table puts an added column.
    // olderFileGainsTimeColumn() covers files that began without it.
    QTest::newRow("users")
        << "tbUser"
        << "CREATE TABLE tbUser(mid integer primary key autoincrement,"
           "mname vchar,murl vchar,muser vchar,mdate date,mstate vchar,mtime vchar)";
    QTest::newRow("unanswered") << "tberrans"
                                << "CREATE TABLE tberrans(mid integer primary key autoincrement,"
                                   "mdatetime datetime,murl vchar)";
}

void TestRecordDatabase::createsTablesAsWritten()
{
    QFETCH(QString, table);
    QFETCH(QString, statement);
    // The comparison that follows is by text, so even a changed space or line break in the create
    // statement fails it, although the table would work the same.
    QVERIFY(start());
    // SQLite keeps the create text as given, with its first two words upper-cased.
    QCOMPARE(column(QStringLiteral("select sql from sqlite_master where name = ?"), {table}),
             QStringList{statement});
}

void TestRecordDatabase::secondStartSameDayReadsStoredCount()
{
    QVERIFY(start());
    QVERIFY(m_records->saveSuccessCount(5, kDay));
    m_records->addUserRecord("item", "http://item/1", "someone", "2024-03-10",
                             RecordDatabase::AppliedState);

    QVERIFY(restart());
    QCOMPARE(m_records->daySuccessCount(), 5);
    QCOMPARE(resultRows(), QStringList{"2024-03-10|5|0"});
    QCOMPARE(column(QStringLiteral("select mname from tbUser")), QStringList{"item"});
}

void TestRecordDatabase::laterDayStartsNewRowAndCleansOld()
{
    QVERIFY(start(kDay));
    QVERIFY(m_records->saveSuccessCount(4, kDay));
    QVERIFY(m_records->addUnansweredItem("http://item/2", QDateTime(kDay, QTime(9, 0))));

    // Started again the next day without closing first.
    QVERIFY(start(kDay.addDays(1)));
    QCOMPARE(m_records->daySuccessCount(), 0);
    QCOMPARE(resultRows(), QStringList({"2024-03-10|4|0", "2024-03-11|0|0"}));

    m_records->cleanOldRecords(kDay.addDays(1));
    QCOMPARE(resultRows(), QStringList{"2024-03-11|0|0"});
    QCOMPARE(column(QStringLiteral("select murl from tberrans")), QStringList{"http://item/2"});
}

void TestRecordDatabase::cleanOldRecords_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("kept");

    // Chosen so that the limit falls in the year before: seven days back is 2023-12-27 and kept,
    // eight days back is 2023-12-26 and deleted. A comparison that looked at month and day alone
    // would get these wrong.
    const QDate newYear(2024, 1, 3);
    // From 2024-03-10 this is 2024-03-02, one day past the limit; the next row, 2024-03-03, is the
    // oldest day still kept.
    QTest::newRow("user, eight days ago") << kDay << "tbUser" << -8 << false;
    QTest::newRow("user, seven days ago") << kDay << "tbUser" << -7 << true;
    QTest::newRow("user, yesterday") << kDay << "tbUser" << -1 << true;
    QTest::newRow("user, today") << kDay << "tbUser" << 0 << true;
    QTest::newRow("user, seven days, over new year") << newYear << "tbUser" << -7 << true;
    QTest::newRow("user, eight days, over new year") << newYear << "tbUser" << -8 << false;
    // Results follow a stricter rule than user records: anything before today goes, while today
    // and later days stay.
    QTest::newRow("result, yesterday") << kDay << "tbResult" << -1 << false;
    QTest::newRow("result, last year") << kDay << "tbResult" << -400 << false;
    QTest::newRow("result, today") << kDay << "tbResult" << 0 << true;
    QTest::newRow("result, tomorrow") << kDay << "tbResult" << 1 << true;
    QTest::newRow("unanswered, last year") << kDay << "tberrans" << -400 << true;
}

void TestRecordDatabase::cleanOldRecords()
{
    QFETCH(QDate, today);
    QFETCH(QString, table);
    QFETCH(int, offset);
    QFETCH(bool, kept);

    QVERIFY(start(today));
    addMarker(*m_records, table, today.addDays(offset));
    QCOMPARE(markers(*m_records, table).size(), 1);

    m_records->cleanOldRecords(today);
    QCOMPARE(markers(*m_records, table).size(), kept ? 1 : 0);
    QCOMPARE(column(QStringLiteral("select mdate from tbResult where mscu = 0")),
             QStringList{RecordDatabase::dateText(today)});
}

void TestRecordDatabase::fallsBackToProgramFolder_data()
{
    // The second column is used only by the two blockers that write a file; for the others it
    // stays empty.
    QTest::addColumn<Blocker>("blocker");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no data folder named") << Blocker::NoDataFolder << QByteArray();
    QTest::newRow("a file where the folder must be") << Blocker::FileAsFolder << QByteArray("x");
    QTest::newRow("short text file") << Blocker::GarbageFile << QByteArray("not a database\n");
    QTest::newRow("eight KiB of noise") << Blocker::GarbageFile << garbage();
    QTest::newRow("a folder where the file must be") << Blocker::FolderAsFile << QByteArray();
}

void TestRecordDatabase::fallsBackToProgramFolder()
{
    QFETCH(Blocker, blocker);
    QFETCH(QByteArray, content);

    QString blocked = dataFolder();
    switch (blocker) {
    case Blocker::NoDataFolder:
        blocked.clear();
        break;
    case Blocker::FileAsFolder:
        QVERIFY(QDir().mkpath(m_dir->filePath("data")));
        QVERIFY(writeFile(dataFolder(), content));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(dataFolder() + "文件夹创建失败"));
        break;
    case Blocker::GarbageFile:
        QVERIFY(QDir().mkpath(dataFolder()));
        QVERIFY(writeFile(dataFile(), content));
        break;
    case Blocker::FolderAsFile:
        QVERIFY(QDir().mkpath(dataFile()));
        break;
    }
    if (blocker != Blocker::NoDataFolder)
        QTest::ignoreMessage(QtDebugMsg, qPrintable(dataFile() + "数据库文件建立失败"));

    QVERIFY(m_records->open(blocked, programFolder(), kDay));
    QCOMPARE(m_records->filePath(), programFile());
    QVERIFY(readAll(programFile()).startsWith("SQLite format 3"));
    // The program folder is often open to all: the file itself is the user's only.
    QVERIFY(TestSupport::onlyOwnerMayUse(programFile()));
    QCOMPARE(resultRows(), QStringList{"2024-03-10|0|0"});

    if (blocker == Blocker::GarbageFile) {
        QCOMPARE(readAll(dataFile()), content);
        QCOMPARE(QDir(dataFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{G_DBFILE});
    } else if (blocker == Blocker::FileAsFolder) {
        QCOMPARE(readAll(dataFolder()), content);
    }
}

void TestRecordDatabase::failsWhenNoFolderIsUsable_data()
{
    QTest::addColumn<bool>("programFolderGiven");
    QTest::newRow("a file where the program folder is") << true;
    QTest::newRow("no program folder") << false;
}

void TestRecordDatabase::failsWhenNoFolderIsUsable()
{
    QFETCH(bool, programFolderGiven);

    QVERIFY(QDir().mkpath(m_dir->filePath("data")));
    QVERIFY(writeFile(dataFolder(), "x"));
    const QString program = m_dir->filePath("program-file");
    QVERIFY(writeFile(program, "x"));

    // Open on a usable folder first, with a count of its own.
    QVERIFY(m_records->open(m_dir->filePath("usable"), QString(), kDay));
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_records->addDaySuccess(kDay));
    QCOMPARE(m_records->daySuccessCount(), 3);

    QVERIFY(!m_records->open(dataFolder(), programFolderGiven ? program : QString(), kDay));
    QVERIFY(!m_records->isOpen());
    QVERIFY(m_records->filePath().isEmpty());
    QCOMPARE(m_records->daySuccessCount(), 0);
}

void TestRecordDatabase::defaultDataFolderComesFromEnvironment()
{
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previous); });
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("xdg")));

    QVERIFY(m_records->open());
    QCOMPARE(m_records->filePath(), m_dir->filePath("xdg/PindorS/") + G_DBFILE);
    QCOMPARE(resultRows(), QStringList{RecordDatabase::dateText(QDate::currentDate()) + "|0|0"});
}

void TestRecordDatabase::saveSuccessCountChangesOnlyThatDaysRow()
{
    QVERIFY(start(kDay.addDays(-1)));
    QVERIFY(m_records->saveSuccessCount(7, kDay.addDays(-1)));
    QVERIFY(start(kDay));

    QVERIFY(m_records->saveSuccessCount(3, kDay));
    QCOMPARE(resultRows(), QStringList({"2024-03-09|7|0", "2024-03-10|3|0"}));

    // After midnight the new day has no row yet: nothing changes.
    QVERIFY(m_records->saveSuccessCount(8, kDay.addDays(1)));
    QCOMPARE(resultRows(), QStringList({"2024-03-09|7|0", "2024-03-10|3|0"}));
}

void TestRecordDatabase::addUserRecordStoresTextUnchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("state");
    QTest::newRow("plain") << "Tea cup"
                           << "http://try.example/item?id=1"
                           << "buyer" << RecordDatabase::AppliedState;
    QTest::newRow("quotes and backslashes") << "The \"best\" cup's lid \\ 50%"
                                            << "http://try.example/a'b\"c\\d"
                                            << "o'neil" << RecordDatabase::FailedState;
    // Text that would end a string literal and add a statement if it were pasted into the SQL. The
    // address "?" and the account "%1" do the same for the placeholders of a prepared statement
    // and of QString::arg.
    QTest::newRow("statement text") << "x'); drop table tbUser; --"
                                    << "?"
                                    << "%1" << RecordDatabase::AppliedState;
    QTest::newRow("chinese") << "保温杯 500毫升"
                             << "http://try.example/中文"
                             << "淘宝用户" << RecordDatabase::FailedState;
}

void TestRecordDatabase::addUserRecordStoresTextUnchanged()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, user);
    QFETCH(QString, state);

    QVERIFY(start());
    QVERIFY(m_records->addUserRecord(name, url, user, "2024-03-10", state));

    QSqlQuery query(m_records->connection());
    QVERIFY(query.exec("select mname, murl, muser, mdate, mstate from tbUser"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), name);
    QCOMPARE(query.value(1).toString(), url);
    QCOMPARE(query.value(2).toString(), user);
    QCOMPARE(query.value(3).toString(), QString("2024-03-10"));
    QCOMPARE(query.value(4).toString(), state);
    QVERIFY(!query.next());
}

void TestRecordDatabase::addUserRecordStoresTimeOfDay_data()
{
    QTest::addColumn<QTime>("at");
    QTest::addColumn<QString>("stored");
    QTest::newRow("morning") << QTime(7, 5, 9) << "07:05:09";
    QTest::newRow("last second") << QTime(23, 59, 59) << "23:59:59";
    // Cut off, not rounded: 12:00:01.999 is stored as 12:00:01.
    QTest::newRow("milliseconds dropped") << QTime(12, 0, 1, 999) << "12:00:01";
    // An invalid time is stored as SQL null, not as an empty string or midnight. The query turns
    // the null into the word "null" to tell them apart.
    QTest::newRow("no time") << QTime() << "null";
}

void TestRecordDatabase::addUserRecordStoresTimeOfDay()
{
    QFETCH(QTime, at);
    QFETCH(QString, stored);
    QVERIFY(start());
    QVERIFY(
        m_records->addUserRecord("a", "u", "bob", "2024-03-10", RecordDatabase::AppliedState, at));
    QCOMPARE(column("select ifnull(mtime, 'null') from tbUser"), QStringList{stored});
}

// A file from before the time of day was kept: its rows stay, without a time.
void TestRecordDatabase::olderFileGainsTimeColumn()
{
    QVERIFY(QDir().mkpath(dataFolder()));
    {
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "older-file");
        old.setDatabaseName(dataFile());
        QVERIFY(old.open());
        QSqlQuery query(old);
        QVERIFY(query.exec("create table tbUser(mid integer primary key autoincrement,"
                           "mname vchar,murl vchar,muser vchar,mdate date,mstate vchar)"));
        QVERIFY(query.exec("insert into tbUser (mname, murl, muser, mdate, mstate) values "
                           "('old', 'u1', 'bob', '2024-03-09', '申请成功')"));
        query.finish();
        old.close();
    }
    QSqlDatabase::removeDatabase("older-file");

    QVERIFY(start());
    QVERIFY(m_records->addUserRecord("new", "u2", "bob", "2024-03-10", RecordDatabase::FailedState,
                                     QTime(8, 30)));
    QCOMPARE(column("select mname || '|' || ifnull(mtime, 'null') from tbUser order by mid"),
             QStringList({"old|null", "new|08:30:00"}));
    // A second start finds the column there and adds nothing.
    QVERIFY(restart());
    QCOMPARE(column("select count(*) from pragma_table_info('tbUser') where name = 'mtime'"),
             QStringList{"1"});
}

void TestRecordDatabase::skippedRecordOncePerAccountItemAndDay_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("added");
    QTest::newRow("same account, item and day") << "o'neil"
                                                << "http://t/a?id=1"
                                                << "2024-03-10" << false;
    QTest::newRow("another day") << "o'neil"
                                 << "http://t/a?id=1"
                                 << "2024-03-09" << true;
    QTest::newRow("another account") << "amy"
                                     << "http://t/a?id=1"
                                     << "2024-03-10" << true;
    QTest::newRow("another item") << "o'neil"
                                  << "http://t/a?id=2"
                                  << "2024-03-10" << true;
    // A success for the same item on the same day does not stand in the way: only an earlier skip
    // counts as a duplicate.
    QTest::newRow("item with only a success") << "o'neil"
                                              << "http://t/a?id=3"
                                              << "2024-03-10" << true;
    QTest::newRow("statement text as account") << "x' or '1'='1"
                                               << "http://t/a?id=1"
                                               << "2024-03-10" << true;
}

void TestRecordDatabase::skippedRecordOncePerAccountItemAndDay()
{
    QFETCH(QString, user);
    QFETCH(QString, url);
    QFETCH(QString, day);
    QFETCH(bool, added);

    QVERIFY(start());
    QVERIFY(
        m_records->addSkippedRecord("t", "http://t/a?id=1", "o'neil", "2024-03-10", QTime(9, 0)));
    m_records->addUserRecord("t", "http://t/a?id=3", "o'neil", "2024-03-10",
                             RecordDatabase::AppliedState);
    QCOMPARE(m_records->addSkippedRecord("t", url, user, day, QTime(10, 0)), added);
    const QString condition = QStringLiteral("muser = ? and murl = ? and mdate = ? and mstate = ?");
    QCOMPARE(column("select count(*) from tbUser where " + condition,
                    {user, url, day, RecordDatabase::SkippedState}),
             QStringList{"1"});
}

void TestRecordDatabase::addUnansweredItemStoresTimeAndAddress()
{
    QVERIFY(start());
    QVERIFY(m_records->addUnansweredItem("http://try.example/item?id=9&x='1'",
                                         QDateTime(kDay, QTime(7, 5, 9))));
    QVERIFY(m_records->addUnansweredItem("http://try.example/item?id=9&x='1'",
                                         QDateTime(kDay, QTime(23, 59, 59))));
    QCOMPARE(column("select mdatetime || ' ' || murl from tberrans order by mid"),
             QStringList({"2024-03-10 07:05:09 http://try.example/item?id=9&x='1'",
                          "2024-03-10 23:59:59 http://try.example/item?id=9&x='1'"}));
}

void TestRecordDatabase::usersAndDaysInTableOrder()
{
    QVERIFY(start());
    QCOMPARE(m_records->usersAndDays(), (QList<std::pair<QString, QString>>()));

    m_records->addUserRecord("a", "u1", "bob", "2024-03-10", RecordDatabase::AppliedState);
    m_records->addUserRecord("b", "u2", "amy", "2024-03-08", RecordDatabase::FailedState);
    m_records->addUserRecord("c", "u3", "bob", "2024-03-10", RecordDatabase::AppliedState);

    const QList<std::pair<QString, QString>> expected{
        {"bob", "2024-03-10"}, {"amy", "2024-03-08"}, {"bob", "2024-03-10"}};
    QCOMPARE(m_records->usersAndDays(), expected);
}

void TestRecordDatabase::hasApplied_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("applied");
    const QString item = QStringLiteral("http://t/apply.htm?id=7&a='b'");
    QTest::newRow("success that day") << item << "o'neil"
                                      << "2024-03-10" << true;
    QTest::newRow("only a failure that day") << item << "o'neil"
                                             << "2024-03-09" << false;
    QTest::newRow("another account's success") << item << "amy"
                                               << "2024-03-10" << false;
    QTest::newRow("another day") << item << "o'neil"
                                 << "2024-03-11" << false;
    QTest::newRow("only skipped that day") << item << "o'neil"
                                           << "2024-03-08" << false;
    // The test records a success for this item on this day under amy, so a lookup by address and
    // day alone would wrongly find it.
    QTest::newRow("another item") << "http://t/apply.htm?id=8"
                                  << "o'neil"
                                  << "2024-03-10" << false;
    // Were the address used as a LIKE pattern, _ and % would match the 7 of the recorded item. It
    // has to be compared as it stands.
    QTest::newRow("the address as a pattern") << "http://t/apply.htm?id=_%"
                                              << "o'neil"
                                              << "2024-03-10" << false;
    QTest::newRow("statement text as account") << item << "x' or '1'='1"
                                               << "2024-03-10" << false;
    QTest::newRow("tracking parameters and a fragment")
        << "http://t/apply.htm?spm=a1.b2&id=7&from=list#detail"
        << "o'neil"
        << "2024-03-10" << true;
    // The host is lower-cased, port 80 is implied by http and sku falls away next to a number, so
    // this meets the recorded item.
    QTest::newRow("parameters a redirect added") << "http://T:80/apply.htm?id=7&sku=3"
                                                 << "o'neil"
                                                 << "2024-03-10" << true;
}

// The walk asks this before applying: only this account's own success on
// that day for that very address counts.
void TestRecordDatabase::hasApplied()
{
    QFETCH(QString, url);
    QFETCH(QString, user);
    QFETCH(QString, day);
    QFETCH(bool, applied);

    QVERIFY(start());
    const QString item = QStringLiteral("http://t/apply.htm?id=7&a='b'");
    m_records->addUserRecord("t", item, "o'neil", "2024-03-10", RecordDatabase::AppliedState);
    m_records->addUserRecord("t", item, "o'neil", "2024-03-09", RecordDatabase::FailedState);
    m_records->addSkippedRecord("t", item, "o'neil", "2024-03-08");
    m_records->addUserRecord("t", item, "x' or '1'='1x", "2024-03-10", RecordDatabase::FailedState);
    m_records->addUserRecord("t", "http://t/apply.htm?id=8", "amy", "2024-03-10",
                             RecordDatabase::AppliedState);
    QCOMPARE(m_records->hasApplied(url, user, day), applied);
}

void TestRecordDatabase::hasAppliedAnyDay_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QDate>("cleanedOn");
    QTest::addColumn<bool>("applied");
    const QString item = QStringLiteral("http://t/apply.htm?id=7&a='b'");
    // An invalid date in cleanedOn means that no cleaning takes place before the question is
    // asked.
    const QDate none;
    QTest::newRow("success days ago") << item << "o'neil" << none << true;
    QTest::newRow("only failures")
        << QStringLiteral("http://t/apply.htm?id=9") << "o'neil" << none << false;
    QTest::newRow("only skipped") << QStringLiteral("http://t/apply.htm?id=10") << "o'neil" << none
                                  << false;
    QTest::newRow("another account's success")
        << QStringLiteral("http://t/apply.htm?id=8") << "o'neil" << none << false;
    QTest::newRow("the address as a pattern") << "http://t/apply.htm?id=_%"
                                              << "o'neil" << none << false;
    QTest::newRow("statement text as account") << item << "x' or '1'='1" << none << false;
    // The list link against the address the page was recorded at, both ways.
    QTest::newRow("the list's link of a recorded item")
        << "http://t/apply.htm?spm=a1.b2&id=7&from=list#detail"
        << "o'neil" << none << true;
    // The reverse of the row before it: here the stored address carries spm and from while the
    // question is plain. Both sides have to be reduced to the key, not just the one asked about.
    QTest::newRow("a plain link of an item recorded with tracking") << "http://t/apply.htm?id=11"
                                                                    << "o'neil" << none << true;
    // The number alone does not make the item: the path is part of the key, so item.htm and
    // apply.htm stay apart.
    QTest::newRow("the same number on another page") << "http://t/item.htm?id=7"
                                                     << "o'neil" << none << false;
    // The success is dated 2024-03-04. Cleaning on the 12th keeps days from the 5th on, so it is
    // gone; in the next row cleaning on the 11th keeps the 4th, its last possible day.
    QTest::newRow("a success no longer kept") << item << "o'neil" << QDate(2024, 3, 12) << false;
    QTest::newRow("a success on the first day kept")
        << item << "o'neil" << QDate(2024, 3, 11) << true;
}

// The list walk asks this before opening an item: this account's success for
// that item on any day kept counts, a failure does not; what is older than
// the days kept is no longer known.
void TestRecordDatabase::hasAppliedAnyDay()
{
    QFETCH(QString, url);
    QFETCH(QString, user);
    QFETCH(QDate, cleanedOn);
    QFETCH(bool, applied);

    QVERIFY(start());
    const QString item = QStringLiteral("http://t/apply.htm?id=7&a='b'");
    m_records->addUserRecord("t", item, "o'neil", "2024-03-04", RecordDatabase::AppliedState);
    m_records->addUserRecord("t", "http://t/apply.htm?id=9", "o'neil", "2024-03-10",
                             RecordDatabase::FailedState);
    m_records->addSkippedRecord("t", "http://t/apply.htm?id=10", "o'neil", "2024-03-10");
    m_records->addUserRecord("t", "http://t/apply.htm?id=8", "amy", "2024-03-10",
                             RecordDatabase::AppliedState);
    m_records->addUserRecord("t", "http://t/apply.htm?spm=x&id=11&from=y", "o'neil", "2024-03-10",
                             RecordDatabase::AppliedState);
    if (cleanedOn.isValid())
        m_records->cleanOldRecords(cleanedOn);
    QCOMPARE(m_records->hasAppliedAnyDay(url, user), applied);
}

void TestRecordDatabase::latestAppliedDay_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("urls");
    // Percent-encoded UTF-8, here %E5%B0%8F%E6%98%8E. The record is stored under this form only,
    // so passing both forms must still find it.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("小明")));
    // The failure on 2024-03-11 is later but doesn't count, so the day is the 10th. Of its records
    // u/3 was written twice and is listed once, at its first place; u/2 failed and is left out.
    QTest::newRow("latest day with a success, not the later failure")
        << QStringList{"o'neil"} << "2024-03-10" << QStringList{"u/3", "u/1"};
    QTest::newRow("the name in both forms")
        << QStringList{QStringLiteral("小明"), encoded} << "2024-03-09" << QStringList{"u/5"};
    QTest::newRow("only failures") << QStringList{"amy"} << QString() << QStringList();
    QTest::newRow("statement text as account")
        << QStringList{"x' or '1'='1"} << QString() << QStringList();
    // An empty list of names means no account, not every account.
    QTest::newRow("no account") << QStringList() << QString() << QStringList();
}

// A sync from the command line replays an account's latest day with a
// success: its successes of that day, each address once, in the order written.
void TestRecordDatabase::latestAppliedDay()
{
    QFETCH(QStringList, users);
    QFETCH(QString, day);
    QFETCH(QStringList, urls);

    QVERIFY(start());
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("小明")));
    const QString applied = RecordDatabase::AppliedState;
    const QString failed = RecordDatabase::FailedState;
    const struct
    {
        const char* url;
        QString user;
        const char* day;
        QString state;
    } rows[] = {
        {"u/0", "o'neil", "2024-02-28", applied}, {"u/3", "o'neil", "2024-03-10", applied},
        {"u/1", "o'neil", "2024-03-10", applied}, {"u/3", "o'neil", "2024-03-10", applied},
        {"u/2", "o'neil", "2024-03-10", failed},  {"u/4", "o'neil", "2024-03-11", failed},
        {"u/5", encoded, "2024-03-09", applied},  {"u/6", "amy", "2024-03-12", failed},
    };
    for (const auto& row : rows)
        m_records->addUserRecord("t", row.url, row.user, row.day, row.state);
    QCOMPARE(m_records->latestAppliedDay(users), day);
    QCOMPARE(m_records->appliedUrls(users, day), urls);
}

void TestRecordDatabase::userRecordModelShowsOneAccountAndDay_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("apostrophe in the account") << "o'neil"
                                               << "2024-03-10" << QStringList({"a", "d"});
    QTest::newRow("same account, other day") << "o'neil"
                                             << "2024-03-09" << QStringList{"b"};
    // If the filter were built by repeated QString::arg calls, the %2 in this name could be taken
    // for a placeholder and replaced by the day.
    QTest::newRow("percent sign in the account") << "100%2"
                                                 << "2024-03-10" << QStringList{"e"};
    QTest::newRow("statement text as account") << "x' or '1'='1"
                                               << "2024-03-10" << QStringList();
    QTest::newRow("unknown account") << "nobody"
                                     << "2024-03-10" << QStringList();
}

void TestRecordDatabase::userRecordModelShowsOneAccountAndDay()
{
    QFETCH(QString, user);
    QFETCH(QString, day);
    QFETCH(QStringList, names);

    QVERIFY(start());
    m_records->addUserRecord("a", "u", "o'neil", "2024-03-10", RecordDatabase::AppliedState);
    m_records->addUserRecord("b", "u", "o'neil", "2024-03-09", RecordDatabase::AppliedState);
    m_records->addUserRecord("c", "u", "other", "2024-03-10", RecordDatabase::AppliedState);
    m_records->addUserRecord("d", "u", "o'neil", "2024-03-10", RecordDatabase::FailedState);
    m_records->addUserRecord("e", "u", "100%2", "2024-03-10", RecordDatabase::AppliedState);

    QObject owner;
    QSqlTableModel* model = m_records->userRecordModel(user, day, &owner);
    QCOMPARE(model->parent(), &owner);
    QCOMPARE(model->columnCount(), 7);
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QSqlRecord record = model->record(row);
        QCOMPARE(record.value("muser").toString(), user);
        QCOMPARE(record.value("mdate").toString(), day);
        shown << record.value("mname").toString();
    }
    QCOMPARE(shown, names);
}

void TestRecordDatabase::deletingThroughModelRemovesTheRow()
{
    QVERIFY(start());
    m_records->addUserRecord("a", "u", "bob", "2024-03-10", RecordDatabase::AppliedState);
    m_records->addUserRecord("b", "u", "bob", "2024-03-10", RecordDatabase::FailedState);
    m_records->addUserRecord("c", "u", "amy", "2024-03-10", RecordDatabase::AppliedState);

    QObject owner;
    QSqlTableModel* model = m_records->userRecordModel("bob", "2024-03-10", &owner);
    QCOMPARE(model->rowCount(), 2);
    QVERIFY(model->removeRow(0));
    QCOMPARE(column("select count(*) from tbUser"), QStringList{"3"});
    QVERIFY(model->submitAll());

    QCOMPARE(column("select mname from tbUser order by mid"), QStringList({"b", "c"}));
    QCOMPARE(model->rowCount(), 1);
}

void TestRecordDatabase::userRecordsOfRangeAndAccount_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("rows");
    // Each record is written as name, address, account, day, time and state. The states are
    // spelled out here, so this also pins the texts behind the state constants.
    const QString a = "a|u1|bob|2024-03-10|08:00:00|申请成功";
    // Nothing between the two bars after the day: a record without a time gives an empty field,
    // and the columns after it don't shift.
    const QString b = "b|u2|o'neil|2024-03-09||申请失败";
    const QString c = "c|u3|bob|2024-03-09|21:00:00|已跳过";
    const QString d = "d|u4|bob|2024-03-10|07:00:00|申请失败";
    QTest::newRow("one day, every account") << kDay << kDay << QString() << QStringList({a, d});
    // Earlier days come first and, within a day, the order of writing counts and not the time: a
    // at 08:00 stays ahead of d at 07:00.
    QTest::newRow("two days by day, then as written")
        << kDay.addDays(-1) << kDay << QString() << QStringList({b, c, a, d});
    QTest::newRow("one account") << kDay.addDays(-1) << kDay << "bob" << QStringList({c, a, d});
    QTest::newRow("apostrophe in the account")
        << kDay.addDays(-1) << kDay << "o'neil" << QStringList{b};
    // An empty account name means every account, just like the null string of the first row.
    QTest::newRow("empty, not null, account") << kDay << kDay << "" << QStringList({a, d});
    QTest::newRow("statement text as account")
        << kDay.addDays(-1) << kDay << "x' or '1'='1" << QStringList();
    QTest::newRow("day without records")
        << kDay.addDays(-2) << kDay.addDays(-2) << QString() << QStringList();
}

void TestRecordDatabase::userRecordsOfRangeAndAccount()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, user);
    QFETCH(QStringList, rows);
    QVERIFY(start());
    m_records->addUserRecord("a", "u1", "bob", "2024-03-10", RecordDatabase::AppliedState,
                             QTime(8, 0));
    m_records->addUserRecord("b", "u2", "o'neil", "2024-03-09", RecordDatabase::FailedState,
                             QTime());
    m_records->addSkippedRecord("c", "u3", "bob", "2024-03-09", QTime(21, 0));
    m_records->addUserRecord("d", "u4", "bob", "2024-03-10", RecordDatabase::FailedState,
                             QTime(7, 0));
    QStringList shown;
    for (const QStringList& row : m_records->userRecords(from, to, user))
        shown << row.join('|');
    QCOMPARE(shown, rows);
}

// Two records open at once, on two data folders, each keep their own rows and
// count; one that is destroyed takes only its own connection with it and
// leaves its file whole for the next start to read back.
void TestRecordDatabase::twoRecordsOnTwoFoldersStayApart()
{
    const QString otherFolder = m_dir->filePath(QStringLiteral("other/PindorS"));
    const QString otherFile = otherFolder + QLatin1Char('/') + G_DBFILE;
    const QString day = RecordDatabase::dateText(kDay);
    const qsizetype connectionsBefore = QSqlDatabase::connectionNames().size();
    QVERIFY(start());
    auto other = std::make_unique<RecordDatabase>();
    QCOMPARE(QSqlDatabase::connectionNames().size(), connectionsBefore + 1);
    QVERIFY(other->open(otherFolder, programFolder(), kDay));
    QCOMPARE(m_records->filePath(), dataFile());
    QCOMPARE(other->filePath(), otherFile);

    QVERIFY(m_records->addUserRecord("mine", "http://t/a?id=1", "bob", day,
                                     RecordDatabase::AppliedState, QTime(9, 0)));
    QVERIFY(m_records->addDaySuccess(kDay));
    QVERIFY(other->addUserRecord("theirs", "http://t/a?id=2", "amy", day,
                                 RecordDatabase::FailedState, QTime(10, 0)));
    // Not a duplicate: bob's row for this item is in the other file.
    QVERIFY(other->addSkippedRecord("theirs", "http://t/a?id=1", "bob", day, QTime(11, 0)));
    for (int i = 0; i < 3; ++i)
        QVERIFY(other->addDaySuccess(kDay));
    QVERIFY(other->addUnansweredItem("http://t/a?id=2", QDateTime(kDay, QTime(11, 5))));

    QCOMPARE(m_records->daySuccessCount(), 1);
    QCOMPARE(other->daySuccessCount(), 3);
    QVERIFY(m_records->hasApplied("http://t/a?id=1", "bob", day));
    QVERIFY(!other->hasApplied("http://t/a?id=1", "bob", day));
    QCOMPARE(dayRowsOf(*m_records, kDay), QStringList{"mine|http://t/a?id=1|bob|" + day +
                                                      "|09:00:00|" + RecordDatabase::AppliedState});
    const QStringList otherRows{
        "theirs|http://t/a?id=2|amy|" + day + "|10:00:00|" + RecordDatabase::FailedState,
        "theirs|http://t/a?id=1|bob|" + day + "|11:00:00|" + RecordDatabase::SkippedState};
    QCOMPARE(dayRowsOf(*other, kDay), otherRows);
    QCOMPARE(resultRows(), QStringList{day + "|1|0"});
    QCOMPARE(resultRowsOf(*other), QStringList{day + "|3|0"});
    QCOMPARE(column("select count(*) from tberrans"), QStringList{"0"});

    other.reset();
    QCOMPARE(QSqlDatabase::connectionNames().size(), connectionsBefore);
    // The one left goes on writing its own file.
    QVERIFY(m_records->addDaySuccess(kDay));
    QCOMPARE(resultRows(), QStringList{day + "|2|0"});

    RecordDatabase again;
    QVERIFY(again.open(otherFolder, programFolder(), kDay));
    QCOMPARE(again.filePath(), otherFile);
    QCOMPARE(again.daySuccessCount(), 3);
    QCOMPARE(dayRowsOf(again, kDay), otherRows);
    QCOMPARE(resultRowsOf(again), QStringList{day + "|3|0"});
    QCOMPARE(columnOf(again, "select murl from tberrans"), QStringList{"http://t/a?id=2"});
    QCOMPARE(dayRowsOf(*m_records, kDay).size(), 1);
}

PINDOR_TEST_GUILESS_MAIN(TestRecordDatabase)
#include "tst_recorddatabase.moc"
