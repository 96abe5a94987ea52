// The program's records as a test reads them back: tbUser's rows and
// tbResult's day counts, from the program's file or its open connection.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QDate;

class RecordReader
{
public:
    // Opens the file read-only through a connection of its own, so that a
    // program still running may go on writing it.
    explicit RecordReader(const QString& databasePath);
    // Reads through a connection that is already open (the tests' own
    // process, where the program's code opened it).
    explicit RecordReader(const QSqlDatabase& open);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    bool isOpen() const { return m_database.isOpen(); }
    // The `columns` of every tbUser row where `condition` holds (every row
    // when empty), each row's values joined by "|", in the order written.
    QStringList userRows(const QString& columns, const QString& condition = QString()) const;
    // tbResult's success count of `day`; -1 when the day has no row.
    int dayCount(const QDate& day) const;

private:
    QString m_connection;
    QSqlDatabase m_database;
};
