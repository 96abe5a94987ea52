// Sends one HTML mail through an SMTP server over TLS, logging in with
// AUTH LOGIN. It starts connecting when it is made; from then on every reply
// of the server moves a small dialogue one step on. A failed attempt starts
// over on a fresh connection, three attempts in all. The server's replies go
// into "MailLog.txt" (in the program folder, or the user's state folder for
// an installed program) at every disconnection.
#pragma once

#include "mail/SmtpReplyReader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTimer>

class Smtp : public QObject
{
    Q_OBJECT

public:
    // The server's certificate is checked against the default SSL
    // configuration's CA certificates (the system's unless changed).
    Smtp(const QString& host, const QString& port, const QString& user, const QString& password,
         const QString& from, const QStringList& to, const QString& subject, const QString& body,
         QObject* parent = nullptr);
    ~Smtp() override;

    // How long a connection with its TLS handshake may take; 30 s unless set.
    void setConnectLimit(int milliseconds);

    static QString logFilePath();
    // False when a line break stands in the sender, a recipient or the
    // subject: such a mail is refused before any connection.
    static bool isSendable(const QString& from, const QStringList& to, const QString& subject);

signals:
    void status(const QString& text);
    void finished();
    // A connection closed and the log holds its record.
    void closed();
    void toRepost();

private slots:
    void errorReceived(QAbstractSocket::SocketError error);
    void disconnected();
    void encrypted();
    void readyRead();
    void repost();
    void connectLimitReached();

private:
    enum class State {
        Greeting,
        HeloSent,
        AuthSent,
        UserSent,
        PasswordSent,
        MailSent,
        RecipientsDone,
        DataSent,
        BodySent,
        QuitSent,
        // After the reply to QUIT or the last failed attempt: nothing more happens.
        Finished,
    };

    void startConnection();
    void refuse();
    bool readReply();
    bool step();
    QByteArray commandFor(State state) const;
    void moveOnFromRecipient();
    void failAttempt();
    void appendToLog(const QString& reply);
    void writeLog() const;

    State m_state = State::Greeting;
    // The composed mail, headers and body, as the bytes that go out.
    QByteArray m_message;
    QSslSocket* m_socket = nullptr;
    SmtpReplyReader m_replies;
    QString m_from;
    QString m_rcpt;
    // The last line of the latest complete reply; its code decides the step.
    QString m_lastLine;
    QStringList m_rcpts;
    QString m_logRecord;
    QString m_host;
    // Base64 of the UTF-8 bytes, as AUTH LOGIN sends them; they never reach the log.
    QString m_user;
    QString m_pass;
    int m_port = 0;
    int m_recipientPosition = 1;
    int m_attempt = 1;
    bool m_attemptFailed = false;
    QTimer m_connectTimer;
};
