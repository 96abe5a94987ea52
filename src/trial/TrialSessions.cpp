#include "TrialSessions.h"

#include "AccountSwitcher.h"
#include "AutomaticWalk.h"
#include "ManualSession.h"
#include "ScheduledRun.h"
#include "persistence/ConfigStore.h"
#include "persistence/TrialSettings.h"

#include <QUrl>

TrialSessions::TrialSessions(ConfigStore* config, RecordDatabase* records, bool withAutomaticWalk,
                             QObject* parent)
    : QObject(parent), m_settings(&config->trialSettings()), m_login(m_settings),
      m_manual(new ManualSession(&m_login, m_settings, records, this))
{
    if (withAutomaticWalk)
        m_automatic = new AutomaticWalk(&m_login, m_settings, config, records, this);
    m_switcher = new AccountSwitcher(m_manual, m_automatic, this);
    m_syncRun = new AccountSyncRun(m_switcher, m_manual, this);
    if (m_automatic)
        m_scheduledRun = new ScheduledRun(m_switcher, m_automatic, m_settings, records, this);
}

// The runs go before the sessions they drive, and the sessions before the
// login they hold.
TrialSessions::~TrialSessions()
{
    delete m_scheduledRun;
    delete m_syncRun;
    delete m_switcher;
    delete m_automatic;
    delete m_manual;
}

AccountList TrialSessions::savedAccounts() const
{
    AccountList accounts = AccountList::read(ConfigStore::currentFile());
    if (!m_settings->user.isEmpty() && accounts.indexOf(m_settings->user) < 0)
        accounts.add(m_settings->user, m_settings->password);
    return accounts;
}

QList<AccountSyncRun::Account> TrialSessions::accountsOtherThan(const QString& source) const
{
    QList<AccountSyncRun::Account> others;
    const AccountList saved = savedAccounts();
    for (const AccountList::Account& account : saved.accounts()) {
        // Records carry the name as the login cookie holds it, which may be
        // percent-encoded.
        const bool isSource = account.name == source ||
                              QString::fromLatin1(QUrl::toPercentEncoding(account.name)) == source;
        if (!isSource)
            others.append({account.name, account.password});
    }
    return others;
}

QList<AccountSyncRun::Account> TrialSessions::runAccounts() const
{
    QList<AccountSyncRun::Account> accounts;
    const AccountList saved = AccountList::read(ConfigStore::currentFile());
    for (const AccountList::Account& account : saved.accounts())
        accounts.append({account.name, account.password});
    if (accounts.isEmpty() && !m_settings->user.isEmpty())
        accounts.append({m_settings->user, m_settings->password});
    return accounts;
}
