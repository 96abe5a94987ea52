#include "mail/Smtp.h"

#include "app/PrivateFile.h"
#include "app/ProgramFolders.h"

#include <QDateTime>
#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kAttempts = 3;
constexpr int kConnectLimitMs = 30000;
const QString kDashes = QString(57, QLatin1Char('-'));

QTextCodec* mailCodec()
{
    return QTextCodec::codecForName("GB18030");
}

QString now(const char* format)
{
    return QDateTime::currentDateTime().toString(QLatin1String(format));
}

// The header declares GB18030 and 8 bit; lines end in CR LF, and a line that
// starts with a dot gets a second one so that the server keeps the first.
QByteArray composeMessage(const QString& from, const QStringList& to, const QString& subject,
                          QString body)
{
    body.replace(QLatin1String("\r\n"), QLatin1String("<BR>"));
    QString text;
    for (const QString& recipient : to)
        text += QLatin1String("To: ") + recipient + QLatin1Char('\n');
    text += QLatin1String("From: ") + from + QLatin1Char('\n');
    text += QLatin1String("Date: ") + now("dd.MM.yyyy, hh:mm:ss ") + QLatin1Char('\n');
    text += QLatin1String("Subject: ") + subject + QLatin1Char('\n');
    text += QLatin1String("Mime-Version: 1.0;\n");
    text += QLatin1String("Content-Type: text/html; charset=\"GB18030\";\n");
    text += QLatin1String("Content-Transfer-Encoding: 8bit;\n");
    text += QLatin1Char('\n') + body + QLatin1String("\n\n");
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\n."), QLatin1String("\r\n.."));
    return mailCodec()->fromUnicode(text);
}

// A line break in a header field or a command would end that line early and
// let the rest pass as further headers or commands of its own.
bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

Smtp::Smtp(const QString& host, const QString& port, const QString& user, const QString& password,
           const QString& from, const QStringList& to, const QString& subject, const QString& body,
           QObject* parent)
    : QObject(parent), m_host(host), m_user(QString::fromLatin1(user.toUtf8().toBase64())),
      m_pass(QString::fromLatin1(password.toUtf8().toBase64())), m_port(port.toInt())
{
    m_socket = new QSslSocket(this);
    m_socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &Smtp::errorReceived);
    connect(m_socket, &QAbstractSocket::disconnected, this, &Smtp::disconnected);
    connect(m_socket, &QSslSocket::encrypted, this, &Smtp::encrypted);
    connect(m_socket, &QIODevice::readyRead, this, &Smtp::readyRead);
    // Queued: a retry closes the socket, which must not happen inside its own signal.
    connect(this, &Smtp::toRepost, this, &Smtp::repost, Qt::QueuedConnection);

    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kConnectLimitMs);
    connect(&m_connectTimer, &QTimer::timeout, this, &Smtp::connectLimitReached);

    m_message = composeMessage(from, to, subject, body);
    m_from = from;
    m_rcpts = to;
    m_rcpt = to.value(0);

    m_logRecord = kDashes + QLatin1String("\r\n") + QLatin1String("record time") +
                  now("yyyy.MM.dd, hh:mm:ss ") + QLatin1String("\r\n");
    if (!isSendable(from, to, subject)) {
        refuse();
        return;
    }
    startConnection();
}

bool Smtp::isSendable(const QString& from, const QStringList& to, const QString& subject)
{
    if (holdsLineBreak(from) || holdsLineBreak(subject))
        return false;
    return std::none_of(to.cbegin(), to.cend(), holdsLineBreak);
}

// Ends like the last failed attempt, without a connection: the caller hears
// finished() once it has had the chance to connect to it.
void Smtp::refuse()
{
    m_state = State::Finished;
    m_logRecord += QLatin1String("refused: a line break in an address or the subject\r\n");
    QTimer::singleShot(0, this, [this] {
        writeLog();
        emit finished();
    });
}

Smtp::~Smtp() = default;

void Smtp::setConnectLimit(int milliseconds)
{
    const bool running = m_connectTimer.isActive();
    m_connectTimer.setInterval(milliseconds);
    if (running)
        m_connectTimer.start();
}

QString Smtp::logFilePath()
{
    return ProgramFolders::current().mailLogFile();
}

void Smtp::startConnection()
{
    m_attemptFailed = false;
    m_replies.clear();
    m_socket->connectToHostEncrypted(m_host, static_cast<quint16>(m_port));
    m_connectTimer.start();
}

void Smtp::connectLimitReached()
{
    if (!m_socket->isEncrypted())
        m_socket->abort();
}

void Smtp::encrypted()
{
    m_connectTimer.stop();
}

void Smtp::errorReceived(QAbstractSocket::SocketError error)
{
    // A certificate that does not verify ends the attempt before anything is sent.
    const bool tlsFailed = error == QAbstractSocket::SslHandshakeFailedError ||
                           error == QAbstractSocket::SslInternalError ||
                           error == QAbstractSocket::SslInvalidUserDataError;
    if (tlsFailed && !m_socket->isEncrypted())
        failAttempt();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_connectTimer.stop();
}

void Smtp::disconnected()
{
    const QString error = m_socket->errorString();
    if (error != QLatin1String("Unknown error"))
        m_logRecord += error + QLatin1String("\r\n");
    writeLog();
    emit closed();
}

void Smtp::writeLog() const
{
    QFile file(logFilePath());
    if (file.exists())
        file.remove();
    // The server's replies name the mailbox.
    if (!PrivateFile::open(file, QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write(m_logRecord.toLatin1());
}

void Smtp::readyRead()
{
    while (m_state != State::Finished && !m_attemptFailed && readReply()) {
        if (!step())
            return;
    }
}

// Takes the next complete reply; false while it is incomplete, or when the
// server sent what no reply can be, which ends the attempt.
bool Smtp::readReply()
{
    m_replies.append(m_socket->readAll());
    QStringList lines;
    switch (m_replies.takeReply(&lines)) {
    case SmtpReplyReader::Result::Incomplete:
        return false;
    case SmtpReplyReader::Result::Malformed:
        m_logRecord += QLatin1String("malformed reply\r\n");
        failAttempt();
        return false;
    case SmtpReplyReader::Result::Complete:
        break;
    }
    for (const QString& line : qAsConst(lines))
        appendToLog(line);
    m_lastLine = lines.last();
    return true;
}

// Acts on one complete reply; false when the dialogue stops here.
bool Smtp::step()
{
    if (m_state == State::QuitSent) {
        // The dialogue is over; closing writes the log.
        m_state = State::Finished;
        m_socket->disconnectFromHost();
        emit finished();
        return false;
    }
    // From the greeting to the body, in state order: the reply class that lets
    // the dialogue go on, and the log label of what is then sent.
    struct Step
    {
        char needed;
        const char* label;
    };
    static constexpr Step kSteps[] = {
        {'2', "connect to host:"}, {'2', "Login:"},        {'3', "Username:"},
        {'3', "Password:"},        {'2', "Mail from:"},    {'2', "Mail to:"},
        {'2', "Mail data:"},       {'3', "Mail content:"}, {'2', "Quit:"},
    };
    static_assert(std::size(kSteps) == static_cast<std::size_t>(State::QuitSent));

    const int state = static_cast<int>(m_state);
    if (m_lastLine.isEmpty() || m_lastLine.at(0) != QLatin1Char(kSteps[state].needed)) {
        failAttempt();
        return false;
    }
    m_socket->write(commandFor(m_state));
    m_socket->flush();
    m_logRecord += QLatin1String(kSteps[state].label);
    switch (m_state) {
    case State::MailSent:
        moveOnFromRecipient();
        break;
    case State::BodySent:
        m_state = State::QuitSent;
        emit status(tr("Message sent"));
        break;
    default:
        m_state = static_cast<State>(state + 1);
        break;
    }
    return true;
}

QByteArray Smtp::commandFor(State state) const
{
    QTextCodec* codec = mailCodec();
    switch (state) {
    case State::Greeting:
        return QByteArrayLiteral("EHLO there\r\n");
    case State::HeloSent:
        return QByteArrayLiteral("AUTH LOGIN\r\n");
    case State::AuthSent:
        return m_user.toLatin1() + "\r\n";
    case State::UserSent:
        return m_pass.toLatin1() + "\r\n";
    case State::PasswordSent:
        return "MAIL FROM: " + codec->fromUnicode(m_from) + "\r\n";
    case State::MailSent:
        return "RCPT TO: " + codec->fromUnicode(m_rcpt) + "\r\n";
    case State::RecipientsDone:
        return QByteArrayLiteral("DATA\r\n");
    case State::DataSent:
        return m_message + "\r\n.\r\n";
    case State::BodySent:
        return QByteArrayLiteral("QUIT\r\n");
    case State::QuitSent:
    case State::Finished:
        break;
    }
    return {};
}

void Smtp::moveOnFromRecipient()
{
    if (m_recipientPosition >= m_rcpts.size()) {
        m_state = State::RecipientsDone;
        return;
    }
    m_rcpt = m_rcpts.at(m_recipientPosition);
    ++m_recipientPosition;
}

void Smtp::failAttempt()
{
    if (m_attemptFailed)
        return;
    m_attemptFailed = true;
    emit toRepost();
}

void Smtp::repost()
{
    if (m_state == State::Finished)
        return;
    m_connectTimer.stop();
    // Closing writes the log through disconnected().
    m_socket->abort();
    if (m_attempt >= kAttempts) {
        m_state = State::Finished;
        writeLog();
        emit finished();
        return;
    }
    m_state = State::Greeting;
    m_rcpt = m_rcpts.value(0);
    m_recipientPosition = 1;
    m_lastLine.clear();
    m_logRecord += kDashes + QLatin1String("\r\n") + QLatin1String("record:") +
                   now("yyyy.MM.dd, hh:mm:ss ") + QLatin1String("\r\n");
    startConnection();
    ++m_attempt;
}

// A server may repeat the sender, that is the user name, in a reply; what the
// client sent never reaches the record. The password itself is not looked
// for: a short one ("250", "ok") would blank out every reply. Only its exact
// Base64 form, which is what went over the wire, is.
void Smtp::appendToLog(const QString& reply)
{
    const QString userName = QString::fromUtf8(QByteArray::fromBase64(m_user.toLatin1()));
    QString text = reply;
    if (!userName.isEmpty())
        text.replace(userName, QLatin1String("***"), Qt::CaseInsensitive);
    for (const QString& encoded : {m_user, m_pass}) {
        if (!encoded.isEmpty())
            text.replace(encoded, QLatin1String("***"), Qt::CaseSensitive);
    }
    m_logRecord += text;
}
