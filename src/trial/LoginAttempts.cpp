/*
 * Limits repeated logins by counting tries against a digest of user name and password, with a
 * state that lets a refusal be reported once.
 */
#include "LoginAttempts.h"

#include <QCryptographicHash>

bool LoginAttempts::tryOnce(const QString& user, const QString& password)
{
    const QByteArray login = digest(user, password);
    if (login != m_login) {
        restart();
        m_login = login;
    }
    // With kMaxTries at 2, the first two calls return true and the third is held back.
    if (m_tries < kMaxTries) {
        ++m_tries;
        return true;
    }
    // After Told the state stays put, so further refused tries do not raise the notice again.
    if (m_state == State::Trying)
        m_state = State::HeldBack;
    return false;
}

void LoginAttempts::giveBack()
{
    if (m_tries > 0)
        --m_tries;
}

void LoginAttempts::restart()
{
    m_login.clear();
    m_tries = 0;
    m_state = State::Trying;
}

bool LoginAttempts::takeRefusal()
{
    if (m_state != State::HeldBack)
        return false;
    m_state = State::Told;
    return true;
}

QByteArray LoginAttempts::digest(const QString& user, const QString& password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(user.toUtf8());
    // The separator keeps "ab"+"c" apart from "a"+"bc".
    hash.addData(QByteArray(1, '\0'));
    hash.addData(password.toUtf8());
    return hash.result();
}
