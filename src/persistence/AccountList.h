// The saved accounts: the "accounts" group of the configuration file, one
// name and one sealed password per account. The automatic-login account stays
// in main/lguser and main/lgpasswd, so a file without the group works as before.
#pragma once

#include <QList>
#include <QString>

class AccountList
{
public:
    struct Account
    {
        QString name;
        QString password;
        bool operator==(const Account& other) const
        {
            return name == other.name && password == other.password;
        }
    };

    // The accounts of `file` in stored order; a file without the group has none.
    static AccountList read(const QString& file);
    // Replaces the group of `file`. False when a password could not be
    // sealed: that account keeps the form stored before, or none.
    bool write(const QString& file) const;

    // Makes `account` the one that logs in automatically.
    static bool chooseAutoLogin(const QString& file, const Account& account);

    const QList<Account>& accounts() const { return m_accounts; }
    int size() const { return int(m_accounts.size()); }
    bool isEmpty() const { return m_accounts.isEmpty(); }
    QStringList names() const;
    int indexOf(const QString& name) const;
    // Names are trimmed; an account of an existing name gets the new password.
    // An empty name adds nothing.
    bool add(const QString& name, const QString& password);
    void remove(int index);

private:
    QList<Account> m_accounts;
};
