// Changes the logged-in account without a restart: a walk in progress is
// stopped and its verdict recorded, both tabs forget their cookies, the
// account name is empty until the new login is seen, and the manual tab
// logs in with the chosen account.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class ManualSession;
class TrialBrowser;
class AutomaticWalk;

class AccountSwitcher : public QObject
{
    Q_OBJECT

public:
    // `automatic` may be null: the program runs without that tab.
    AccountSwitcher(ManualSession* manual, AutomaticWalk* automatic, QObject* parent = nullptr);

    bool isSwitching() const { return m_state != State::Idle; }
    QString target() const { return m_name; }

    // How long the browser's removal of the cookies is waited for.
    static constexpr int kCookieWaitMs = 3000;
    // How often a verdict still owed is looked for, and for how long at most.
    static constexpr int kVerdictPollMs = 100;
    static constexpr int kVerdictWaitMs = 60000;
    // Tests shorten the wait for a verdict; the program keeps kVerdictWaitMs.
    void setVerdictWait(int milliseconds) { m_verdictWaitMs = milliseconds; }

    // Forgets every cookie of the view, in the browser and in its jar.
    static void clearCookies(TrialBrowser* browser);

public slots:
    // A switch already under way goes on to this account instead.
    void slotSwitchTo(const QString& name, const QString& password);

signals:
    void sigSwitchStarted(const QString& name);
    // The cookies are gone and the login page is loading.
    void sigLoggedOut(const QString& name);
    // A login was seen: after a switch, or the first one of the run.
    void sigAccountChanged(const QString& account);
    // The site turned down the login of the account switched to; the switch
    // has ended without a login.
    void sigLoginRefused(const QString& name);

private slots:
    void slotVerdictPoll();
    void slotLoggedIn(const QString& account);
    void slotLoginRefused();

private:
    bool verdictOwed() const;
    void logOut();

    enum class State { Idle, Stopping, LoggingIn };

    QPointer<ManualSession> m_manual;
    QPointer<AutomaticWalk> m_automatic;
    State m_state = State::Idle;
    QString m_name;
    QString m_password;
    QTimer m_verdictPoll;
    QElapsedTimer m_verdictWaited;
    int m_verdictWaitMs = kVerdictWaitMs;
};
