// Replays one account's day under several other accounts, one after another:
// switch, wait for the login, walk the list in the manual tab, next.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class AccountSwitcher;
class ManualSession;

class AccountSyncRun : public QObject
{
    Q_OBJECT

public:
    struct Tally
    {
        QString account;
        int successes = 0;
        int failures = 0;
        int skipped = 0;
    };
    // Name and password.
    using Account = QPair<QString, QString>;

    AccountSyncRun(AccountSwitcher* switcher, ManualSession* manual, QObject* parent = nullptr);

    // False, and nothing started, without accounts or addresses or while a
    // run is under way.
    bool start(const QList<Account>& accounts, const QStringList& urls);
    bool isRunning() const { return m_index >= 0; }
    const QList<Tally>& tallies() const { return m_tallies; }
    // What the user is told at the end, one rich-text line per account.
    static QString summary(const QList<Tally>& tallies);

    // A login that is not seen in this time counts its account as skipped.
    static constexpr int kLoginWaitMs = 60000;
    // A walk that hangs on one item longer than this on average is given up.
    static constexpr int kItemWaitMs = 90000;

signals:
    // `index` counted from 1.
    void sigProgress(int index, int count, const QString& account);
    void sigFinished(const QString& summary);

private slots:
    void slotAccountChanged(const QString& account);
    void slotWalkFinished();
    void slotDeadline();
    void slotLoginRefused(const QString& name);

private:
    void startAccount();
    void endAccount();

    QPointer<AccountSwitcher> m_switcher;
    QPointer<ManualSession> m_manual;
    QList<Account> m_accounts;
    QStringList m_urls;
    QList<Tally> m_tallies;
    int m_index = -1;
    bool m_walking = false;
    QTimer m_deadline;
    QMetaObject::Connection m_homeLoaded;
};
