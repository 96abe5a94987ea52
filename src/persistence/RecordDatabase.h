// The record database: where its file lives, how it is opened at start, its
// three tables, the daily clean-up, and the statements the rest of the program
// runs against them. Everything works on the one connection G_DATABASE.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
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
    RecordDatabase() = delete;

    // The values of tbUser's mstate. A skipped item was passed over without
    // an application: already applied for, or no answer found.
    static const QString AppliedState;
    static const QString FailedState;
    static const QString SkippedState;
    // tbUser keeps `today` and this many days before it.
    static constexpr int UserDaysKept = 7;
    static QDate firstKeptDay(const QDate& today) { return today.addDays(-UserDaysKept); }

    // Opens the database (data folder first, then the program folder or, for
    // an installed program, the user's state folder), creates
    // the tables and reads today's success count into G_SUCCESSCOUNT. An empty
    // data folder means the environment names none: only the program folder is tried.
    static bool initDatabase(const QString& dataFolder = defaultDataFolder(),
                             const QString& programFolder = defaultProgramFolder(),
                             const QDate& today = QDate::currentDate());
    static bool openDataFolderDb(const QString& dataFolder);
    static bool openProgramFolderDb(const QString& programFolder);
    static void cleanOldRecords(const QDate& today = QDate::currentDate());

    static bool saveSuccessCount(int count, const QDate& today = QDate::currentDate());
    // `at` goes into mtime; an invalid time leaves it empty.
    static bool addUserRecord(const QString& name, const QString& url, const QString& user,
                              const QString& day, const QString& state,
                              const QTime& at = QTime::currentTime());
    // A skipped row, unless `user` already has one for `url` on `day`.
    static bool addSkippedRecord(const QString& name, const QString& url, const QString& user,
                                 const QString& day, const QTime& at = QTime::currentTime());
    static bool addUnansweredItem(const QString& url,
                                  const QDateTime& when = QDateTime::currentDateTime());
    // Whether `user` has a success record for the item at `url` (by its
    // ItemKey) on `day`.
    static bool hasApplied(const QString& url, const QString& user, const QString& day);
    // The same on any day kept: older days are no longer known.
    static bool hasAppliedAnyDay(const QString& url, const QString& user);
    // The latest day on which one of `users` (an account's name in the forms
    // its records may carry) has a success record; empty without any.
    static QString latestAppliedDay(const QStringList& users);
    // The addresses of the success records of `users` on `day`, each once,
    // in the order they were written.
    static QStringList appliedUrls(const QStringList& users, const QString& day);
    // muser and mdate of every tbUser row, in the table's natural order.
    static QList<std::pair<QString, QString>> usersAndDays();
    // name, address, account, day, time and state of the tbUser rows dated
    // from..to (inclusive), of one account or of all, by day and then as written.
    static QList<QStringList> userRecords(const QDate& from, const QDate& to,
                                          const QString& user = QString());
    // tbUser restricted to one account and one day, already selected; changes
    // reach the table on submitAll().
    static QSqlTableModel* userRecordModel(const QString& user, const QString& day,
                                           QObject* parent);

    static QString defaultDataFolder();
    static QString defaultProgramFolder();
    static QString dateText(const QDate& day);
    static QString timeText(const QTime& time);

private:
    static void ensureConnection();
    static bool openFile(const QString& filePath);
    static bool isUsable();
    static bool isWritable();
    static bool hasAppliedWhere(const QString& url, const QString& condition,
                                const QVariantList& values);
    static void createTable(const QString& name, const QString& columns);
    static void addTimeColumn();
    static int readOrAddTodayRow(const QDate& today);
};
