// Every account of a run that needs nobody, and how far each got: the
// summary names each one, also an account whose login was refused, one that
// had nothing to do and one the run had no time left for; and the exit code
// follows from what happened to them.
#pragma once

#include "persistence/RecordSummary.h"

#include <QList>
#include <QString>
#include <QStringList>

class RunRoster
{
public:
    // The accounts as saved, in the order the run takes them.
    void setAccounts(const QStringList& names);

    // The switch to `name` begins; a login seen next is its own.
    void switchStarted(const QString& name);
    // The account switched to is logged in; `recorded` is its name as the
    // records carry it (the login cookie's).
    void loggedIn(const QString& recorded);
    void refused(const QString& name);

    int loggedInCount() const { return count(Stage::LoggedIn); }
    int refusedCount() const { return count(Stage::Refused); }
    // 1 when no account logged in, or when nothing went through
    // (`successes`) and a login was refused; else 0.
    int exitCode(int successes) const;
    // The lines of `today`'s records, then one for each account of the run
    // that they leave out: "登录失败", "未登录", "未开始", or counts of 0.
    QStringList summary(const QList<AccountTally>& today) const;

private:
    enum class Stage { NotStarted, Switching, LoggedIn, Refused };
    struct Entry
    {
        QString name;
        QString recorded;
        Stage stage = Stage::NotStarted;
    };

    int count(Stage stage) const;
    static bool isIn(const QString& recorded, const QList<AccountTally>& today);
    QString lineFor(const Entry& entry) const;

    QList<Entry> m_entries;
    int m_current = -1;
};
