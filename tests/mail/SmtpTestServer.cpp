/*
 * Runs a Python SMTP server as a child process and reads back what it recorded. start() launches
 * the script and waits for the line that tells its port; only then is port() of use. The child
 * reports through files in the given folder, which events() and mail() open anew on each call, so
 * a test can poll them while the server runs. The destructor ends the child.
 */
#include "SmtpTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

SmtpTestServer::SmtpTestServer(const QString& folder) : m_folder(folder)
{
    QDir(m_folder).mkpath(QStringLiteral("mails"));
}

SmtpTestServer::~SmtpTestServer()
{
    // Nothing to end if start() was never called or the child has already exited.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A polite request first, then a kill if the child is still there after five seconds.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool SmtpTestServer::start(const QString& certFile, const QString& keyFile, const QString& user,
                           const QString& password)
{
    // Standard output must carry the port line alone; standard error is kept apart for the error
    // text.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(PINDOR_PYTHON),
                    {QStringLiteral(PINDOR_SMTP_SERVER_SCRIPT), QStringLiteral("--cert"), certFile,
                     QStringLiteral("--key"), keyFile, QStringLiteral("--user"), user,
                     QStringLiteral("--password"), password, QStringLiteral("--events"),
                     m_folder + QStringLiteral("/events.txt"), QStringLiteral("--mails"),
                     m_folder + QStringLiteral("/mails")});
    // Waits in steps of 100 ms until a full line is there, the child has exited or 30 seconds have
    // passed.
    const QDeadlineTimer deadline(30000);
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        m_process.waitForReadyRead(100);
    // Without a line this is empty and fails the prefix check just as a wrong line does.
    const QByteArray line = m_process.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        m_error = QStringLiteral("the SMTP test server did not start: ") +
                  QString::fromLocal8Bit(m_process.readAllStandardError());
        return false;
    }
    // "PORT 40123" gives 40123. Text that is no number gives 0, which counts as a failed start.
    m_port = static_cast<quint16>(line.mid(5).toUInt());
    return m_port != 0;
}

QStringList SmtpTestServer::events() const
{
    QFile file(m_folder + QStringLiteral("/events.txt"));
    // No file yet means no events, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int SmtpTestServer::countOf(const QString& event) const
{
    // Compares whole lines: "MAIL 1" does not count "MAIL 10".
    return static_cast<int>(events().count(event));
}

QStringList SmtpTestServer::commands() const
{
    QStringList commands;
    for (const QString& event : events()) {
        if (event.startsWith(QLatin1String("CMD ")))
            commands.append(event.mid(4));
    }
    return commands;
}

QByteArray SmtpTestServer::mail(int number) const
{
    QFile file(m_folder + QStringLiteral("/mails/mail-%1.eml").arg(number));
    // A mail that is not there gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
