#include "persistence/RecordDatabase.h"

#include "persistence/ItemKey.h"
#include "persistence/RecordNotifier.h"

#include "app/Globals.h"
#include "app/PrivateFile.h"
#include "app/ProgramFolders.h"
#include "platform/Platform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QVariant>

#include <atomic>

namespace {

const QString kResultTable = QStringLiteral("tbResult");
const QString kUserTable = QStringLiteral("tbUser");
const QString kResultColumns =
    QStringLiteral("(mid integer primary key autoincrement,mdate date,mscu integer,merr integer)");
const QString kUserColumns =
    QStringLiteral("(mid integer primary key autoincrement,mname vchar,murl vchar,muser vchar,"
                   "mdate date,mstate vchar,mtime vchar)");
const QString kErrColumns =
    QStringLiteral("(mid integer primary key autoincrement,mdatetime datetime,murl vchar)");

QVariant timeValue(const QTime& at)
{
    return at.isValid() ? QVariant(RecordDatabase::timeText(at))
                        : QVariant(QMetaType(QMetaType::QString));
}

void logOpenFailure(const QString& filePath)
{
    qDebug().noquote()
        << QStringLiteral("%1数据库文件建立失败").arg(QDir::toNativeSeparators(filePath));
}

// The records name the account and every item it applied for. SQLite would
// make a missing file readable by all; an empty file is an empty database.
void createPrivately(const QString& filePath)
{
    QFile file(filePath);
    if (!file.exists() && PrivateFile::open(file, QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
}

// "?, ?, ..." for `count` bound values.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Every object gets a connection name of its own for its whole life.
QString newConnectionName()
{
    static std::atomic<int> last{0};
    return QStringLiteral("pindor-records-%1").arg(++last);
}

} // namespace

const QString RecordDatabase::AppliedState = QStringLiteral("申请成功");
const QString RecordDatabase::FailedState = QStringLiteral("申请失败");
const QString RecordDatabase::SkippedState = QStringLiteral("已跳过");

RecordDatabase::RecordDatabase()
    : m_connectionName(newConnectionName()),
      m_database(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName))
{
}

RecordDatabase::~RecordDatabase()
{
    m_database.close();
    // The last handle goes before the name, or Qt warns of a connection in use.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool RecordDatabase::open(const QString& dataFolder, const QString& programFolder,
                          const QDate& today)
{
    m_daySuccesses = 0;
    if (!openDataFolderDb(dataFolder) && !openProgramFolderDb(programFolder))
        return false;
    // A table that is already there makes its create fail, which is fine.
    createTable(kResultTable, kResultColumns);
    m_daySuccesses = readOrAddTodayRow(today);
    createTable(kUserTable, kUserColumns);
    addTimeColumn();
    createTable(G_ERRTABLE, kErrColumns);
    return true;
}

bool RecordDatabase::openDataFolderDb(const QString& dataFolder)
{
    if (dataFolder.isEmpty())
        return false;
    if (!QFileInfo(dataFolder).isDir()) {
        const QString shown = QDir::toNativeSeparators(dataFolder);
        // It holds this user's records and key: only the user may enter it.
        if (PrivateFile::makeFolder(dataFolder))
            qDebug().noquote() << QStringLiteral("%1文件夹创建成功").arg(shown);
        else
            qDebug().noquote() << QStringLiteral("%1文件夹创建失败").arg(shown);
    }
    return openFile(QDir(dataFolder).filePath(G_DBFILE));
}

bool RecordDatabase::openProgramFolderDb(const QString& programFolder)
{
    const QString filePath = programFolder + QLatin1Char('/') + G_DBFILE;
    // No folder would put the file at the root of the file system.
    if (programFolder.isEmpty()) {
        logOpenFailure(filePath);
        return false;
    }
    return openFile(filePath);
}

void RecordDatabase::cleanOldRecords(const QDate& today)
{
    runBound(QStringLiteral("delete from tbResult where mdate < ?"), {dateText(today)});
    runBound(QStringLiteral("delete from tbUser where mdate < ?"), {dateText(firstKeptDay(today))});
}

QString RecordDatabase::filePath() const
{
    return m_database.isOpen() ? m_database.databaseName() : QString();
}

bool RecordDatabase::addDaySuccess(const QDate& today)
{
    ++m_daySuccesses;
    return saveSuccessCount(m_daySuccesses, today);
}

bool RecordDatabase::saveSuccessCount(int count, const QDate& today)
{
    return runBound(QStringLiteral("update tbResult set mscu = ? where mdate = ?"),
                    {count, dateText(today)});
}

bool RecordDatabase::addUserRecord(const QString& name, const QString& url, const QString& user,
                                   const QString& day, const QString& state, const QTime& at)
{
    const bool added =
        runBound(QStringLiteral("insert into tbUser (mname, murl, muser, mdate, mstate, mtime) "
                                "values (?, ?, ?, ?, ?, ?)"),
                 {name, url, user, day, state, timeValue(at)});
    if (added)
        emit RecordNotifier::instance()->sigRecordWritten();
    return added;
}

bool RecordDatabase::addSkippedRecord(const QString& name, const QString& url, const QString& user,
                                      const QString& day, const QTime& at)
{
    // One statement looks and inserts, so that two walks cannot both add.
    QSqlQuery query(m_database);
    if (!query.prepare(QStringLiteral(
            "insert into tbUser (mname, murl, muser, mdate, mstate, mtime) "
            "select ?, ?, ?, ?, ?, ? where not exists (select 1 from tbUser where murl = ? and "
            "muser = ? and mdate = ? and mstate = ?)")))
        return false;
    for (const QVariant& value : QVariantList{name, url, user, day, SkippedState, timeValue(at),
                                              url, user, day, SkippedState})
        query.addBindValue(value);
    const bool added = query.exec() && query.numRowsAffected() > 0;
    if (added)
        emit RecordNotifier::instance()->sigRecordWritten();
    return added;
}

bool RecordDatabase::addUnansweredItem(const QString& url, const QDateTime& when)
{
    return runBound(
        QStringLiteral("insert into %1 (mdatetime, murl) values (?, ?)").arg(G_ERRTABLE),
        {when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), url});
}

bool RecordDatabase::hasApplied(const QString& url, const QString& user, const QString& day) const
{
    return hasAppliedWhere(url, QStringLiteral(" and mdate = ?"), {user, AppliedState, day});
}

bool RecordDatabase::hasAppliedAnyDay(const QString& url, const QString& user) const
{
    return hasAppliedWhere(url, QString(), {user, AppliedState});
}

// Rows stay as they were written; both sides are compared by their key, so
// a link, a redirect and an older row of the same item all match.
bool RecordDatabase::hasAppliedWhere(const QString& url, const QString& condition,
                                     const QVariantList& values) const
{
    const QString key = ItemKey::of(url);
    if (key.isEmpty())
        return false;
    QSqlQuery query(m_database);
    query.prepare(QStringLiteral("select murl from tbUser where muser = ? and mstate = ?") +
                  condition);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        return false;
    while (query.next()) {
        if (ItemKey::of(query.value(0).toString()) == key)
            return true;
    }
    return false;
}

QString RecordDatabase::latestAppliedDay(const QStringList& users) const
{
    if (users.isEmpty())
        return {};
    QSqlQuery query(m_database);
    // Days are written yyyy-MM-dd: the text order is the calendar's.
    query.prepare(QStringLiteral("select max(mdate) from tbUser where mstate = ? and muser in (%1)")
                      .arg(placeholders(users.size())));
    query.addBindValue(AppliedState);
    for (const QString& user : users)
        query.addBindValue(user);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

QStringList RecordDatabase::appliedUrls(const QStringList& users, const QString& day) const
{
    QStringList urls;
    if (users.isEmpty())
        return urls;
    QSqlQuery query(m_database);
    query.prepare(QStringLiteral("select murl from tbUser where mstate = ? and mdate = ? and "
                                 "muser in (%1) order by rowid")
                      .arg(placeholders(users.size())));
    query.addBindValue(AppliedState);
    query.addBindValue(day);
    for (const QString& user : users)
        query.addBindValue(user);
    if (!query.exec())
        return urls;
    while (query.next()) {
        const QString url = query.value(0).toString();
        if (!url.isEmpty() && !urls.contains(url))
            urls << url;
    }
    return urls;
}

QList<std::pair<QString, QString>> RecordDatabase::usersAndDays() const
{
    QList<std::pair<QString, QString>> rows;
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("select muser, mdate from tbUser")))
        return rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString()});
    return rows;
}

QList<QStringList> RecordDatabase::userRecords(const QDate& from, const QDate& to,
                                               const QString& user) const
{
    QList<QStringList> rows;
    QSqlQuery query(m_database);
    query.prepare(QStringLiteral("select mname, murl, muser, mdate, mtime, mstate from tbUser "
                                 "where mdate >= ? and mdate <= ? and (? = '' or muser = ?) "
                                 "order by mdate, mid"));
    // A null text would be bound as NULL, which equals nothing.
    const QString account = user.isEmpty() ? QStringLiteral("") : user;
    for (const QString& value : {dateText(from), dateText(to), account, account})
        query.addBindValue(value);
    if (!query.exec())
        return rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row << query.value(i).toString();
        rows << row;
    }
    return rows;
}

QSqlTableModel* RecordDatabase::userRecordModel(const QString& user, const QString& day,
                                                QObject* parent) const
{
    auto* model = new QSqlTableModel(parent, m_database);
    model->setTable(kUserTable);
    // Deletions wait for submitAll(), which then re-reads the rows.
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->setFilter(
        QStringLiteral("muser = %1 and mdate = %2").arg(textLiteral(user), textLiteral(day)));
    model->select();
    return model;
}

QString RecordDatabase::defaultDataFolder()
{
    return QString::fromStdString(platform::instance().userDataFolder());
}

QString RecordDatabase::defaultProgramFolder()
{
    return ProgramFolders::current().recordFallbackFolder();
}

QString RecordDatabase::dateText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString RecordDatabase::timeText(const QTime& time)
{
    return time.toString(QStringLiteral("hh:mm:ss"));
}

// Statement failures after opening are not reported; callers get the bare outcome.
bool RecordDatabase::runBound(const QString& statement, const QVariantList& values)
{
    QSqlQuery query(m_database);
    if (!query.prepare(statement))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

// A model filter cannot take bound values, so the text goes in as a literal
// quoted by the driver itself.
QString RecordDatabase::textLiteral(const QString& text) const
{
    QSqlField field{QString(), QMetaType(QMetaType::QString)};
    field.setValue(text);
    return m_database.driver()->formatValue(field);
}

bool RecordDatabase::openFile(const QString& filePath)
{
    createPrivately(filePath);
    m_database.close();
    m_database.setDatabaseName(filePath);
    if (m_database.open() && isUsable())
        return true;
    m_database.close();
    logOpenFailure(filePath);
    return false;
}

bool RecordDatabase::isUsable()
{
    // SQLite opens any file lazily; only a read shows whether it is a database.
    // This read writes nothing, so a foreign file stays as it was.
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("PRAGMA schema_version")) || !query.next())
        return false;
    query.finish();
    return isWritable();
}

bool RecordDatabase::isWritable()
{
    // A file or folder that cannot be written opens read-only all the same, and
    // every record would then be lost. The probe is rolled back: nothing stays.
    if (!m_database.transaction())
        return false;
    QSqlQuery probe(m_database);
    const bool written = probe.exec(QStringLiteral("create table pindor_write_probe(x)")) &&
                         probe.exec(QStringLiteral("drop table pindor_write_probe"));
    probe.finish();
    m_database.rollback();
    return written;
}

void RecordDatabase::createTable(const QString& name, const QString& columns)
{
    QSqlQuery query(m_database);
    query.exec(QStringLiteral("create table %1").arg(name) + columns);
}

void RecordDatabase::addTimeColumn()
{
    // Files written before the time of day was kept lack the column; their
    // rows keep an empty time.
    QSqlQuery query(m_database);
    if (!query.exec(
            QStringLiteral("select 1 from pragma_table_info('tbUser') where name = 'mtime'")) ||
        query.next())
        return;
    query.finish();
    query.exec(QStringLiteral("alter table tbUser add column mtime vchar"));
}

int RecordDatabase::readOrAddTodayRow(const QDate& today)
{
    const QString day = dateText(today);
    QSqlQuery query(m_database);
    query.prepare(QStringLiteral("select mscu from tbResult where mdate = ? order by mid"));
    query.addBindValue(day);
    if (query.exec() && query.next())
        return query.value(0).toInt();
    runBound(QStringLiteral("insert into tbResult (mdate, mscu, merr) values (?, ?, ?)"),
             {day, 0, 0});
    return 0;
}
