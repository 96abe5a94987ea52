/*
 * Keeps one entry per account in run order and moves it from not started through switching to
 * logged in or refused. The index in m_current marks the entry last switched to, and a login or
 * refusal applies to that entry alone, so a switch must be reported before its outcome. The exit
 * code and the summary are worked out from these stages on demand, so both can be asked for in the
 * middle of a run.
 */
#include "ui/RunRoster.h"

#include <algorithm>

void RunRoster::setAccounts(const QStringList& names)
{
    m_entries.clear();
    m_current = -1;
    for (const QString& name : names)
        m_entries.append({name.trimmed(), QString(), Stage::NotStarted});
}

void RunRoster::switchStarted(const QString& name)
{
    const QString wanted = name.trimmed();
    // Asking for NotStarted too means that a name listed twice takes its entries in turn, and that
    // another switch to a finished account gets an entry of its own instead of overwriting the
    // first outcome.
    const auto waiting = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.name == wanted && e.stage == Stage::NotStarted;
    });
    if (waiting == m_entries.end()) {
        m_entries.append({wanted, QString(), Stage::Switching});
        m_current = int(m_entries.size()) - 1;
        return;
    }
    waiting->stage = Stage::Switching;
    m_current = int(waiting - m_entries.begin());
}

void RunRoster::loggedIn(const QString& recorded)
{
    // The program's own login before the first switch belongs to no account of the run.
    if (m_current < 0 || m_entries.at(m_current).stage != Stage::Switching)
        return;
    m_entries[m_current].recorded = recorded;
    m_entries[m_current].stage = Stage::LoggedIn;
}

void RunRoster::refused(const QString& name)
{
    if (m_current < 0 || m_entries.at(m_current).name != name.trimmed())
        return;
    m_entries[m_current].stage = Stage::Refused;
}

int RunRoster::count(Stage stage) const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [stage](const Entry& entry) { return entry.stage == stage; }));
}

int RunRoster::exitCode(int successes) const
{
    // No login gives 1 even without a refusal. With one login, one refusal and 0 successes the
    // second return gives 1; with no refusal, 0 successes still give 0.
    if (loggedInCount() == 0)
        return 1;
    return successes == 0 && refusedCount() > 0 ? 1 : 0;
}

bool RunRoster::isIn(const QString& recorded, const QList<AccountTally>& today)
{
    return std::any_of(today.begin(), today.end(), [&recorded](const AccountTally& tally) {
        return tally.account == recorded;
    });
}

QString RunRoster::lineFor(const Entry& entry) const
{
    switch (entry.stage) {
    case Stage::NotStarted:
        return QStringLiteral("%1: 未开始").arg(entry.name);
    case Stage::Switching:
        return QStringLiteral("%1: 未登录").arg(entry.name);
    case Stage::Refused:
        return QStringLiteral("%1: 登录失败").arg(entry.name);
    case Stage::LoggedIn:
        break;
    }
    // Logged in, and not one record today: nothing to do, all counts 0.
    AccountTally none;
    none.account = entry.recorded;
    return RecordSummary::lines({none}).value(0);
}

QStringList RunRoster::summary(const QList<AccountTally>& today) const
{
    QStringList lines = RecordSummary::lines(today);
    for (const Entry& entry : m_entries) {
        // An account already covered by a record line is skipped, so it is not named twice.
        if (entry.stage != Stage::LoggedIn || !isIn(entry.recorded, today))
            lines << lineFor(entry);
    }
    return lines;
}
