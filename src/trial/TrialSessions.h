// What the program's window shows and its runs drive, with no widget in it:
// the manual session, the automatic walk where the program has one, the
// login they share and the runs over them (the account switcher, the sync
// to every account and the scheduled run). The entry owns one for the
// whole run; the window shows it and the unattended run drives it.
#pragma once

#include "AccountSyncRun.h"
#include "SessionLogin.h"
#include "persistence/AccountList.h"

#include <QList>
#include <QObject>
#include <QString>

class AccountSwitcher;
class AutomaticWalk;
class ConfigStore;
class ManualSession;
class RecordDatabase;
class ScheduledRun;
struct TrialSettings;

class TrialSessions : public QObject
{
    Q_OBJECT

public:
    // The automatic walk, and with it the scheduled run, only with
    // `withAutomaticWalk`; the walk reloads and follows `config`. Every
    // session reads the store's trialSettings(): `config` outlives them.
    // Every session and run keeps and reads its records in `records`.
    TrialSessions(ConfigStore* config, RecordDatabase* records, bool withAutomaticWalk,
                  QObject* parent = nullptr);
    ~TrialSessions() override;

    SessionLogin* login() { return &m_login; }
    ManualSession* manual() const { return m_manual; }
    // Null without the automatic walk.
    AutomaticWalk* automatic() const { return m_automatic; }
    AccountSwitcher* switcher() const { return m_switcher; }
    AccountSyncRun* syncRun() const { return m_syncRun; }
    // Null without the automatic walk.
    ScheduledRun* scheduledRun() const { return m_scheduledRun; }

    // The saved accounts, and the automatic-login one where a file from
    // before has only that.
    AccountList savedAccounts() const;
    // Every saved account but `source`, which records may name percent-encoded.
    QList<AccountSyncRun::Account> accountsOtherThan(const QString& source) const;
    // The accounts a run that needs nobody logs in with: the saved ones, or
    // the automatic-login account where none is saved.
    QList<AccountSyncRun::Account> runAccounts() const;

private:
    // The store's, which outlives all of them.
    const TrialSettings* m_settings;
    // Declared before the sessions: they log in with it until they are gone.
    SessionLogin m_login;
    ManualSession* m_manual;
    AutomaticWalk* m_automatic = nullptr;
    AccountSwitcher* m_switcher;
    AccountSyncRun* m_syncRun;
    ScheduledRun* m_scheduledRun = nullptr;
};
