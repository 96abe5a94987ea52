#include "persistence/AccountList.h"

#include "persistence/ConfigStore.h"

#include <QHash>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {

const QString kGroup = QStringLiteral("accounts");

QString nameKey(int index)
{
    return QStringLiteral("name%1").arg(index);
}

QString passwordKey(int index)
{
    return QStringLiteral("passwd%1").arg(index);
}

// The numbers of the group's name keys, in order. A hand-edited file may
// skip a number or start above 0; every account in it counts.
QList<int> storedIndices(const QSettings& settings)
{
    // Nine digits at most keep toInt() from overflowing: 999999999 still fits an int.
    static const QRegularExpression key(QStringLiteral("^name(\\d{1,9})$"));
    QList<int> indices;
    for (const QString& child : settings.childKeys()) {
        const QRegularExpressionMatch match = key.match(child);
        if (match.hasMatch())
            indices.append(match.captured(1).toInt());
    }
    // Sorted as numbers, because in text order name10 would come before name2.
    std::sort(indices.begin(), indices.end());
    return indices;
}

// The sealed forms stored now, by account name: a password that cannot be
// sealed again keeps the form it had.
QHash<QString, QString> storedForms(QSettings& settings)
{
    QHash<QString, QString> forms;
    settings.beginGroup(kGroup);
    for (int i : storedIndices(settings)) {
        const QString name = ConfigStore::decodeBase64Text(settings.value(nameKey(i)).toString());
        forms.insert(name, settings.value(passwordKey(i)).toString());
    }
    settings.endGroup();
    return forms;
}

} // namespace

AccountList AccountList::read(const QString& file)
{
    AccountList list;
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    for (int i : storedIndices(settings)) {
        const QString name = ConfigStore::decodeBase64Text(settings.value(nameKey(i)).toString());
        if (name.isEmpty() || list.indexOf(name) >= 0)
            continue;
        list.m_accounts.append(
            {name, ConfigStore::passwordFrom(settings.value(passwordKey(i)).toString())});
    }
    settings.endGroup();
    return list;
}

bool AccountList::write(const QString& file) const
{
    QSettings settings(file, QSettings::IniFormat);
    const QHash<QString, QString> before = storedForms(settings);
    settings.remove(kGroup);
    bool allSealed = true;
    settings.beginGroup(kGroup);
    for (int i = 0; i < size(); ++i) {
        const Account& account = m_accounts.at(i);
        QString sealed;
        if (!ConfigStore::sealPassword(account.password, &sealed)) {
            allSealed = false;
            sealed = before.value(account.name);
        }
        settings.setValue(nameKey(i), ConfigStore::encodeBase64Text(account.name));
        settings.setValue(passwordKey(i), sealed);
    }
    settings.endGroup();
    return allSealed;
}

bool AccountList::chooseAutoLogin(const QString& file, const Account& account)
{
    QString sealed;
    if (!ConfigStore::sealPassword(account.password, &sealed))
        return false;
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("main/lguser"), ConfigStore::encodeBase64Text(account.name));
    settings.setValue(QStringLiteral("main/lgpasswd"), sealed);
    return true;
}

QStringList AccountList::names() const
{
    QStringList names;
    for (const Account& account : m_accounts)
        names.append(account.name);
    return names;
}

// The comparison is exact: names that differ in case are two accounts. -1 means not found.
int AccountList::indexOf(const QString& name) const
{
    for (int i = 0; i < size(); ++i) {
        if (m_accounts.at(i).name == name)
            return i;
    }
    return -1;
}

bool AccountList::add(const QString& name, const QString& password)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    const int existing = indexOf(trimmed);
    if (existing >= 0)
        m_accounts[existing].password = password;
    else
        m_accounts.append({trimmed, password});
    return true;
}

// An index out of range, such as the -1 of indexOf(), changes nothing.
void AccountList::remove(int index)
{
    if (index >= 0 && index < size())
        m_accounts.removeAt(index);
}
