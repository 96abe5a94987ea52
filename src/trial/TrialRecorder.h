// What the trial tabs keep of their applications: one record per item with
// its verdict, and today's success count.
#pragma once

#include "ApplyRequest.h"

#include <QString>

class QUrl;

class TrialRecorder
{
public:
    TrialRecorder() = delete;

    // An apply request for the item on `url`, with the account and the day of now.
    static ApplyRequest requestFor(const QString& title, const QUrl& url);
    // Stores `request`'s record with its verdict.
    static void saveRecord(const ApplyRequest& request, bool applied);
    // outcome 1: applied, 0: failed. Nothing is stored without account,
    // title or address.
    static void saveUserRecord(const QString& title, const QString& url, const QString& account,
                               const QString& day, int outcome);
    // An item passed over without applying: already applied for, or no
    // answer found. At most one row per account, address and day; nothing
    // without account, title or address.
    static void saveSkipped(const QString& title, const QString& url, const QString& account,
                            const QString& day);
    // An application page whose item page gave no answer: the item link
    // goes to the unanswered table, and the page (shown at `address`) is
    // passed over for the account logged in, under the title it shows.
    static void saveUnanswered(const QString& itemLink, const QString& pageHtml,
                               const QString& address);
    static void saveSuccessCount(int count);
    // Counts one success into today's stored count, which is the count the
    // day began with plus every success of this run, from either tab: a
    // tab's own counter would lower what the other tab has stored.
    static void addDaySuccess();
};
