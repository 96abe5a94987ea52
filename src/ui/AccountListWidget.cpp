#include "ui/AccountListWidget.h"

#include "persistence/ConfigStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* listButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    // Enter in a field confirms the dialog; it never presses these.
    button->setAutoDefault(false);
    return button;
}

} // namespace

AccountListWidget::AccountListWidget(QLineEdit* userField, QLineEdit* passwordField,
                                     QWidget* parent)
    : QWidget(parent), m_accounts(AccountList::read(ConfigStore::currentFile())),
      m_userField(userField), m_passwordField(passwordField)
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("accountList"));
    m_list->setMaximumHeight(m_list->fontMetrics().height() * 5);
    auto* add = listButton(QStringLiteral("添加账号"), QStringLiteral("addAccountButton"));
    auto* remove = listButton(QStringLiteral("删除账号"), QStringLiteral("removeAccountButton"));
    auto* choose = listButton(QStringLiteral("设为自动登录"), QStringLiteral("autoAccountButton"));
    connect(add, &QPushButton::clicked, this, &AccountListWidget::slotAddAccount);
    connect(remove, &QPushButton::clicked, this, &AccountListWidget::slotRemoveAccount);
    connect(choose, &QPushButton::clicked, this, &AccountListWidget::slotChooseAutoLogin);
    // The mark follows what the login fields hold.
    connect(m_userField, &QLineEdit::textChanged, this, &AccountListWidget::showAccounts);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(choose);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_list);
    row->addLayout(buttons);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("已保存的账号(在上面填写用户名和密码后添加):")));
    column->addLayout(row);
    showAccounts();
}

bool AccountListWidget::store(const QString& file) const
{
    return m_accounts.write(file);
}

void AccountListWidget::showAccounts()
{
    const int current = m_list->currentRow();
    const QString automatic = m_userField->text().trimmed();
    m_list->clear();
    for (const QString& name : m_accounts.names()) {
        m_list->addItem(name == automatic ? name + QStringLiteral(" (自动登录)") : name);
    }
    m_list->setCurrentRow(qMin(current, m_list->count() - 1));
}

void AccountListWidget::slotAddAccount()
{
    // Trimmed like the saved login.
    if (!m_accounts.add(m_userField->text(), m_passwordField->text().trimmed()))
        return;
    showAccounts();
    m_list->setCurrentRow(m_accounts.indexOf(m_userField->text().trimmed()));
}

void AccountListWidget::slotRemoveAccount()
{
    m_accounts.remove(m_list->currentRow());
    showAccounts();
}

void AccountListWidget::slotChooseAutoLogin()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_accounts.size())
        return;
    const AccountList::Account& account = m_accounts.accounts().at(row);
    m_userField->setText(account.name);
    m_passwordField->setText(account.password);
}
