// What the trial sessions keep of their applications, in the records they
// were given: one record per item with its verdict, and today's success count.
#pragma once

#include "ApplyRequest.h"

#include <QString>

class QUrl;
class RecordDatabase;

class TrialRecorder
{
public:
    // Writes into `records`, which outlive the recorder.
    explicit TrialRecorder(RecordDatabase& records) : m_records(records) {}

    RecordDatabase& records() const { return m_records; }

    // An apply request of `account` for the item on `url`, on the day of now.
    static ApplyRequest requestFor(const QString& title, const QUrl& url, const QString& account);
    // Stores `request`'s record with its verdict.
    void saveRecord(const ApplyRequest& request, bool applied);
    // outcome 1: applied, 0: failed. Nothing is stored without account,
    // title or address.
    void saveUserRecord(const QString& title, const QString& url, const QString& account,
                        const QString& day, int outcome);
    // An item passed over without applying: already applied for, or no
    // answer found. At most one row per account, address and day; nothing
    // without account, title or address.
    void saveSkipped(const QString& title, const QString& url, const QString& account,
                     const QString& day);
    // An application page whose item page gave no answer: the item link
    // goes to the unanswered table, and the page (shown at `address`) is
    // passed over for `account`, under the title it shows.
    void saveUnanswered(const QString& itemLink, const QString& pageHtml, const QString& address,
                        const QString& account);
    // Counts one success into today's stored count, which is the count the
    // day began with plus every success of this run, from either session:
    // a session's own counter would lower what the other has stored.
    void addDaySuccess();

private:
    RecordDatabase& m_records;
};
