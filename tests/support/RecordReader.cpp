/*
 * Reads the SQLite records either through a connection this object opens and removes itself, or
 * through one it borrows. An empty m_connection marks the borrowed case, and the destructor goes
 * by it. Failed queries raise no error here but look like missing data.
 */
#include "RecordReader.h"

#include <QAtomicInt>
#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString newConnectionName()
{
    // addDatabase replaces a connection of the same name, so each reader needs its own.
    static QAtomicInt next;
    return QStringLiteral("test-records-%1").arg(next.fetchAndAddRelaxed(1));
}

} // namespace

RecordReader::RecordReader(const QString& databasePath) : m_connection(newConnectionName())
{
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_database.setDatabaseName(databasePath);
    m_database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    m_database.open();
}

RecordReader::RecordReader(const QSqlDatabase& open) : m_database(open) {}

RecordReader::~RecordReader()
{
    if (m_connection.isEmpty())
        return;
    m_database.close();
    // removeDatabase expects no QSqlDatabase still using the connection, so the member is cleared
    // first.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QStringList RecordReader::userRows(const QString& columns, const QString& condition) const
{
    // Both parts go into the statement as SQL text, so strings in `condition` need their own
    // quotes.
    QString text = QStringLiteral("select %1 from tbUser").arg(columns);
    if (!condition.isEmpty())
        text += QStringLiteral(" where ") + condition;
    QSqlQuery query(m_database);
    QStringList rows;
    if (!query.exec(text + QStringLiteral(" order by rowid")))
        return rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

int RecordReader::dayCount(const QDate& day) const
{
    QSqlQuery query(m_database);
    query.prepare(QStringLiteral("select mscu from tbResult where mdate = ?"));
    query.addBindValue(day.toString(QStringLiteral("yyyy-MM-dd")));
    // A failed query gives -1 as well, just like a day without a row.
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}
