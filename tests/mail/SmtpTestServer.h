// The SMTP server of smtp_test_server.py, run as a child process for one
// test: TLS from the first byte on a free loopback port, AUTH LOGIN required.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class SmtpTestServer
{
public:
    // The events file and the mails go into `folder`.
    explicit SmtpTestServer(const QString& folder);
    ~SmtpTestServer();

    bool start(const QString& certFile, const QString& keyFile, const QString& user,
               const QString& password);
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }

    // One line per event: CONNECT, CMD <command line>, AUTH-OK, AUTH-FAIL, MAIL <n>.
    QStringList events() const;
    int countOf(const QString& event) const;
    QStringList commands() const;
    // Mail n (from 1) as the server stored it.
    QByteArray mail(int number) const;

private:
    QString m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
