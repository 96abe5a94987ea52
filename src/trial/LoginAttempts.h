// How often the automatic login has sent one user name and password without
// a login being seen since. A site answers a wrong password with its login
// page again; sending the same login on every such answer would lock the
// account. The second try is for a login page that reloaded by itself.
#pragma once

#include <QByteArray>
#include <QString>

class LoginAttempts
{
public:
    static constexpr int kMaxTries = 2;

    // Counts one try of this login, or holds it back when its tries are
    // used up. Another login than the one tried before (the saved login was
    // changed) starts afresh.
    bool tryOnce(const QString& user, const QString& password);
    // The try came to nothing: no button was pressed.
    void giveBack();
    // A login was seen, or the account changes.
    void restart();
    // True once after a login was first held back: the time to tell the user.
    bool takeRefusal();

private:
    enum class State { Trying, HeldBack, Told };

    // Only a digest: no further copy of the password is kept.
    static QByteArray digest(const QString& user, const QString& password);

    QByteArray m_login;
    int m_tries = 0;
    State m_state = State::Trying;
};
