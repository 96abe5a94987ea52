// The saved accounts in the settings dialog: names only, never a password.
// An account is added from the login fields above it, and choosing one for
// the automatic login puts it into those fields, which "确定" stores.
#pragma once

#include "persistence/AccountList.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

class AccountListWidget : public QWidget
{
    Q_OBJECT

public:
    AccountListWidget(QLineEdit* userField, QLineEdit* passwordField, QWidget* parent = nullptr);

    const AccountList& accounts() const { return m_accounts; }
    // Writes the list into the configuration file; false when a password
    // could not be sealed.
    bool store(const QString& file) const;

private slots:
    void slotAddAccount();
    void slotRemoveAccount();
    void slotChooseAutoLogin();

private:
    void showAccounts();

    AccountList m_accounts;
    QLineEdit* m_userField = nullptr;
    QLineEdit* m_passwordField = nullptr;
    QListWidget* m_list = nullptr;
};
