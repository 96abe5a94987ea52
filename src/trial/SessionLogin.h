// The login the sessions send for the user: the saved one, or an account the
// user switched to. A switched account logs in from then on in place of the
// saved login, also with automatic login off: the user asked for it. It is
// forgotten when the user switches back (an empty name) or changes the saved
// login since the switch. It also holds the account the site says is logged
// in now. Kept in memory only. The program has one, which the sessions and
// the account switcher share.
#pragma once

#include <QString>

struct TrialSettings;

class SessionLogin
{
public:
    // The saved login and automatic login are read from `settings`, which
    // outlives the login.
    explicit SessionLogin(const TrialSettings* settings);

    void switchTo(const QString& name, const QString& password);
    // The account switched to, or empty while the saved login is used.
    QString switchedAccount();

    // Whether the sessions log in by themselves: a switched account always
    // does, the saved login while automatic login is on.
    bool logsInByItself();
    QString user();
    QString password();

    // The account of the site's login cookie, which every record names;
    // empty until a login is seen, and again from a logout on.
    QString account() const { return m_account; }
    void setAccount(const QString& account) { m_account = account; }

private:
    const TrialSettings* m_settings;
    QString m_name;
    QString m_password;
    // The saved login as it was when the account was switched to.
    QString m_savedUser;
    QString m_savedPassword;
    QString m_account;
};
