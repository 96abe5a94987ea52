#include "SessionLogin.h"

#include "persistence/ConfigValues.h"

#include <QDebug>

void SessionLogin::switchTo(const QString& name, const QString& password)
{
    m_name = name;
    m_password = name.isEmpty() ? QString() : password;
    m_savedUser = name.isEmpty() ? QString() : G_MAIN_LGUSER;
    m_savedPassword = name.isEmpty() ? QString() : G_MAIN_LGPASSWD;
}

QString SessionLogin::switchedAccount()
{
    // A saved login changed since (the settings dialog, the file) is what
    // the user wants now: the switch is forgotten.
    if (!m_name.isEmpty() && (m_savedUser != G_MAIN_LGUSER || m_savedPassword != G_MAIN_LGPASSWD)) {
        qDebug("保存的登录已更改,不再使用切换的账号");
        switchTo({}, {});
    }
    return m_name;
}

bool SessionLogin::logsInByItself()
{
    return !switchedAccount().isEmpty() || G_MAIN_AUTOLOGIN == 1;
}

QString SessionLogin::user()
{
    return switchedAccount().isEmpty() ? G_MAIN_LGUSER : m_name;
}

QString SessionLogin::password()
{
    return switchedAccount().isEmpty() ? G_MAIN_LGPASSWD : m_password;
}
