#include "SessionLogin.h"

#include "persistence/TrialSettings.h"

#include <QDebug>

SessionLogin::SessionLogin(const TrialSettings* settings) : m_settings(settings) {}

void SessionLogin::switchTo(const QString& name, const QString& password)
{
    m_name = name;
    m_password = name.isEmpty() ? QString() : password;
    m_savedUser = name.isEmpty() ? QString() : m_settings->user;
    m_savedPassword = name.isEmpty() ? QString() : m_settings->password;
}

QString SessionLogin::switchedAccount()
{
    // A saved login changed since (the settings dialog, the file) is what
    // the user wants now: the switch is forgotten.
    if (!m_name.isEmpty() &&
        (m_savedUser != m_settings->user || m_savedPassword != m_settings->password)) {
        qDebug("保存的登录已更改,不再使用切换的账号");
        switchTo({}, {});
    }
    return m_name;
}

bool SessionLogin::logsInByItself()
{
    return !switchedAccount().isEmpty() || m_settings->autoLogin == 1;
}

QString SessionLogin::user()
{
    return switchedAccount().isEmpty() ? m_settings->user : m_name;
}

QString SessionLogin::password()
{
    return switchedAccount().isEmpty() ? m_settings->password : m_password;
}
