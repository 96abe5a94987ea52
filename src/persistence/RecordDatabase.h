// The record database: where its file lives, how it is opened at start, its
// three tables, the daily clean-up, today's success count, and the
// statements the rest of the program runs against them. Each object works on
// a connection of its own, so that two of them on two files never mix.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>

#include <utility>

class QObject;
class QSqlTableModel;

class RecordDatabase
{
public:
    // Closed until open() succeeds.
    RecordDatabase();
    // Every model and query made on it must be gone by then.
    ~RecordDatabase();
    RecordDatabase(const RecordDatabase&) = delete;
    RecordDatabase& operator=(const RecordDatabase&) = delete;

    // The values of tbUser's mstate. A skipped item was passed over without
    // an application: already applied for, or no answer found.
    static const QString AppliedState;
    static const QString FailedState;
    static const QString SkippedState;
    // tbUser keeps `today` and this many days before it.
    static constexpr int UserDaysKept = 7;
    static QDate firstKeptDay(const QDate& today) { return today.addDays(-UserDaysKept); }

    // Opens the database (data folder first, then the program folder or, for
    // an installed program, the user's state folder), creates the tables and
    // reads today's success count. An empty data folder means the environment
    // names none: only the program folder is tried. Opening again closes
    // the file opened before.
    bool open(const QString& dataFolder = defaultDataFolder(),
              const QString& programFolder = defaultProgramFolder(),
              const QDate& today = QDate::currentDate());
    bool isOpen() const { return m_database.isOpen(); }
    // The file open now; empty while closed.
    QString filePath() const;
    // The open connection, for statements of their own (the summary's counts).
    QSqlDatabase connection() const { return m_database; }
    void cleanOldRecords(const QDate& today = QDate::currentDate());

    // Today's successes: the count stored when the file was opened, plus
    // every one added since, from any session.
    int daySuccessCount() const { return m_daySuccesses; }
    // Counts one success and stores the new count as today's.
    bool addDaySuccess(const QDate& today = QDate::currentDate());
    // Writes `count` into the row of `today`, if there is one; the count
    // held here stays as it is.
    bool saveSuccessCount(int count, const QDate& today = QDate::currentDate());
    // `at` goes into mtime; an invalid time leaves it empty.
    bool addUserRecord(const QString& name, const QString& url, const QString& user,
                       const QString& day, const QString& state,
                       const QTime& at = QTime::currentTime());
    // A skipped row, unless `user` already has one for `url` on `day`.
    bool addSkippedRecord(const QString& name, const QString& url, const QString& user,
                          const QString& day, const QTime& at = QTime::currentTime());
    bool addUnansweredItem(const QString& url,
                           const QDateTime& when = QDateTime::currentDateTime());
    // Whether `user` has a success record for the item at `url` (by its
    // ItemKey) on `day`.
    bool hasApplied(const QString& url, const QString& user, const QString& day) const;
    // The same on any day kept: older days are no longer known.
    bool hasAppliedAnyDay(const QString& url, const QString& user) const;
    // The latest day on which one of `users` (an account's name in the forms
    // its records may carry) has a success record; empty without any.
    QString latestAppliedDay(const QStringList& users) const;
    // The addresses of the success records of `users` on `day`, each once,
    // in the order they were written.
    QStringList appliedUrls(const QStringList& users, const QString& day) const;
    // muser and mdate of every tbUser row, in the table's natural order.
    QList<std::pair<QString, QString>> usersAndDays() const;
    // name, address, account, day, time and state of the tbUser rows dated
    // from..to (inclusive), of one account or of all, by day and then as written.
    QList<QStringList> userRecords(const QDate& from, const QDate& to,
                                   const QString& user = QString()) const;
    // tbUser restricted to one account and one day, already selected; changes
    // reach the table on submitAll(). It must go before this object.
    QSqlTableModel* userRecordModel(const QString& user, const QString& day, QObject* parent) const;

    static QString defaultDataFolder();
    static QString defaultProgramFolder();
    static QString dateText(const QDate& day);
    static QString timeText(const QTime& time);

private:
    bool openDataFolderDb(const QString& dataFolder);
    bool openProgramFolderDb(const QString& programFolder);
    bool openFile(const QString& filePath);
    bool isUsable();
    bool isWritable();
    bool runBound(const QString& statement, const QVariantList& values);
    bool hasAppliedWhere(const QString& url, const QString& condition,
                         const QVariantList& values) const;
    QString textLiteral(const QString& text) const;
    void createTable(const QString& name, const QString& columns);
    void addTimeColumn();
    int readOrAddTodayRow(const QDate& today);

    const QString m_connectionName;
    QSqlDatabase m_database;
    int m_daySuccesses = 0;
};
