// Counts of tbUser's records per account and per day: the records page's
// summary and chart, and the day limit of a run that starts by itself.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class RecordDatabase;

struct AccountTally
{
    QString account;
    int successes = 0;
    int failures = 0;
    int skipped = 0;
    // Earliest and latest record of the range. Rows written before the time
    // of day was kept have none: the time is then midnight and the flag false
    // (QDateTime cannot hold a valid day with an invalid time).
    QDateTime first; // earliest record of the range; midnight where its time is unknown
    QDateTime last;
    bool firstTimeKnown = false;
    bool lastTimeKnown = false;
};

class RecordSummary
{
public:
    RecordSummary() = delete;
    // Per account over `records`' tbUser rows dated from..to (inclusive),
    // ordered by account.
    static QList<AccountTally> byAccount(const RecordDatabase& records, const QDate& from,
                                         const QDate& to);
    // Successes per day for the `days` days ending with `last`, oldest first; one account or all.
    static QList<int> successesPerDay(const RecordDatabase& records, const QDate& last, int days,
                                      const QString& account = QString());
    // One account's successes on one day (the day limit of a scheduled run uses it).
    static int successesOn(const RecordDatabase& records, const QString& account, const QDate& day);
    // Plain text, one line per account: "<account>: 成功n 失败n 跳过n".
    static QStringList lines(const QList<AccountTally>& tallies);
    // An account as the user knows it: records keep the login cookie's
    // text, which may be percent-encoded.
    static QString accountText(const QString& recorded);
    // "yyyy-MM-dd hh:mm:ss", or the day alone where the time is unknown;
    // empty for a null moment.
    static QString momentText(const QDateTime& moment, bool timeKnown);
};
