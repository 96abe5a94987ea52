#include "persistence/RecordSummary.h"

#include "persistence/RecordDatabase.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace {

struct Moment
{
    QDate day;
    QTime time; // invalid where the row has none
};

// A null value and a text that does not fit the pattern both end as an invalid QTime, which
// widen() and setMoment() take as "time unknown".
QTime storedTime(const QVariant& value)
{
    return value.isNull() ? QTime()
                          : QTime::fromString(value.toString(), QStringLiteral("hh:mm:ss"));
}

void count(AccountTally& tally, const QString& state)
{
    // A row with another state is counted in none of the three, yet byAccount() still lets it
    // widen the account's first and last moment.
    if (state == RecordDatabase::AppliedState)
        ++tally.successes;
    else if (state == RecordDatabase::FailedState)
        ++tally.failures;
    else if (state == RecordDatabase::SkippedState)
        ++tally.skipped;
}

// Rows without a time were written before times were kept, so on their day
// they come before every row that has one: they make the first time unknown
// and never the last.
void widen(Moment& first, Moment& last, const Moment& row, bool isFirstRow)
{
    // Example, rows of one day in this order: without a time, 09:00, 08:00. The first moment stays
    // without a time and the last becomes 09:00. Without the untimed row they would be 08:00 and
    // 09:00.
    if (isFirstRow || row.day < first.day) {
        first = row;
    } else if (row.day == first.day && first.time.isValid() &&
               (!row.time.isValid() || row.time < first.time)) {
        first.time = row.time;
    }
    // A separate test, not an else: the same row can be both the first and the last.
    if (isFirstRow || row.day > last.day) {
        last = row;
    } else if (row.day == last.day && row.time.isValid() &&
               (!last.time.isValid() || row.time > last.time)) {
        last.time = row.time;
    }
}

void setMoment(QDateTime& moment, bool& known, const Moment& from)
{
    known = from.time.isValid();
    moment = QDateTime(from.day, known ? from.time : QTime(0, 0));
}

int countSuccesses(const RecordDatabase& records, const QString& statement,
                   const QVariantList& values)
{
    QSqlQuery query(records.connection());
    if (!query.prepare(statement))
        return 0;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}

} // namespace

QList<AccountTally> RecordSummary::byAccount(const RecordDatabase& records, const QDate& from,
                                             const QDate& to)
{
    QList<AccountTally> tallies;
    QSqlQuery query(records.connection());
    query.prepare(QStringLiteral("select muser, mdate, mtime, mstate from tbUser where mdate >= ? "
                                 "and mdate <= ? and muser <> '' order by muser, mdate, mid"));
    query.addBindValue(RecordDatabase::dateText(from));
    query.addBindValue(RecordDatabase::dateText(to));
    if (!query.exec())
        return tallies;
    Moment first;
    Moment last;
    while (query.next()) {
        const QString account = query.value(0).toString();
        const bool isFirstRow = tallies.isEmpty() || tallies.last().account != account;
        if (isFirstRow) {
            tallies.append(AccountTally{});
            tallies.last().account = account;
        }
        const Moment row{QDate::fromString(query.value(1).toString(), Qt::ISODate),
                         storedTime(query.value(2))};
        widen(first, last, row, isFirstRow);
        AccountTally& tally = tallies.last();
        count(tally, query.value(3).toString());
        setMoment(tally.first, tally.firstTimeKnown, first);
        setMoment(tally.last, tally.lastTimeKnown, last);
    }
    return tallies;
}

QList<int> RecordSummary::successesPerDay(const RecordDatabase& records, const QDate& last,
                                          int days, const QString& account)
{
    QList<int> perDay;
    for (int back = days - 1; back >= 0; --back) {
        const QString day = RecordDatabase::dateText(last.addDays(-back));
        perDay << (account.isEmpty()
                       ? countSuccesses(records,
                                        QStringLiteral("select count(*) from tbUser where "
                                                       "mdate = ? and mstate = ? and muser <> ''"),
                                        {day, RecordDatabase::AppliedState})
                       : successesOn(records, account, last.addDays(-back)));
    }
    return perDay;
}

int RecordSummary::successesOn(const RecordDatabase& records, const QString& account,
                               const QDate& day)
{
    return countSuccesses(records,
                          QStringLiteral("select count(*) from tbUser where muser = ? and "
                                         "mdate = ? and mstate = ? and muser <> ''"),
                          {account, RecordDatabase::dateText(day), RecordDatabase::AppliedState});
}

QStringList RecordSummary::lines(const QList<AccountTally>& tallies)
{
    QStringList text;
    for (const AccountTally& tally : tallies)
        // One arg() call: a "%2" inside an account name stays as it is.
        text << QStringLiteral("%1: 成功%2 失败%3 跳过%4")
                    .arg(accountText(tally.account), QString::number(tally.successes),
                         QString::number(tally.failures), QString::number(tally.skipped));
    return text;
}

// "a%40b" becomes "a@b", while "50%off" stays as it is because "%of" is no pair of hex digits.
QString RecordSummary::accountText(const QString& recorded)
{
    // Only a name that is percent-encoding throughout is decoded: a stray
    // "%" belongs to the name.
    static const QRegularExpression encoded(QStringLiteral("^(?:[^%]|%[0-9A-Fa-f]{2})*$"));
    if (!recorded.contains(QLatin1Char('%')) || !encoded.match(recorded).hasMatch())
        return recorded;
    return QUrl::fromPercentEncoding(recorded.toUtf8());
}

QString RecordSummary::momentText(const QDateTime& moment, bool timeKnown)
{
    if (moment.isNull())
        return QString();
    return timeKnown ? moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                     : RecordDatabase::dateText(moment.date());
}
