// Writes fixture rows into the records table the way the program does,
// including rows from before the time of day was kept.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

class RecordWriter
{
public:
    explicit RecordWriter(const QSqlDatabase& database) : m_query(database)
    {
        m_prepared = m_query.prepare(
            QStringLiteral("insert into tbUser (mname, murl, muser, mdate, mstate, mtime) "
                           "values (?, ?, ?, ?, ?, ?)"));
    }

    // `time` nullptr: a row written before times were kept.
    bool add(const QString& name, const QString& url, const QString& account, const QString& day,
             const QString& state, const char* time)
    {
        if (!m_prepared)
            return false;
        m_query.addBindValue(name);
        m_query.addBindValue(url);
        m_query.addBindValue(account);
        m_query.addBindValue(day);
        m_query.addBindValue(state);
        m_query.addBindValue(time ? QVariant(QString::fromLatin1(time))
                                  : QVariant(QMetaType(QMetaType::QString)));
        return m_query.exec();
    }

private:
    QSqlQuery m_query;
    bool m_prepared = false;
};
