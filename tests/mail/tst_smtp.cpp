#include "SmtpTestServer.h"
#include "TestCertificates.h"
#include "TestRunner.h"
#include "TestSupport.h"
#include "mail/Smtp.h"
#include "mail/SmtpReplyReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <memory>

namespace {

const QString kUser = QStringLiteral("sender@163.com");
const QString kPassword = QStringLiteral("s3cret-Pass");
// Addresses carry their own angle brackets, because the client copies them unchanged into MAIL
// FROM, RCPT TO and the To and From headers.
const QString kFrom = QStringLiteral("<sender@163.com>");
const QString kFeedback = QStringLiteral("<feedback@pindor.example.org>");
// The Chinese characters make the header block non-ASCII, so a test can compare the subject only
// after decoding the mail as GB18030.
const QString kSubject = QStringLiteral("kefuQQ:800100200 点击次数:7");
// The separator that opens an attempt in the log. Tests count these lines to learn how often the
// client tried.
const QString kDashes = QString(57, QLatin1Char('-'));
// Three local attempts take well under this.
constexpr int kFinishMs = 60000;

QByteArray gb18030(const QString& text)
{
    return QTextCodec::codecForName("GB18030")->fromUnicode(text);
}

QString fromGb18030(const QByteArray& bytes)
{
    return QTextCodec::codecForName("GB18030")->toUnicode(bytes);
}

// Gives an empty string while the log does not exist, so a test can poll it until the client has
// written. Latin-1 maps each byte to one character, which suits searches for ASCII text; Chinese
// text in the log would not match.
QString readMailLog()
{
    QFile file(Smtp::logFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Every form of the credentials that must never reach the mail log.
QStringList secretForms(const QString& user, const QString& password)
{
    // AUTH LOGIN carries both values in Base64, so hiding the plain text alone would not be
    // enough: the password "ok", for instance, travels as "b2s=".
    return {user, QString::fromLatin1(user.toUtf8().toBase64()), password,
            QString::fromLatin1(password.toUtf8().toBase64())};
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, and init() runs again before each row.
class TestSmtp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void deliversMail_data();
    void deliversMail();
    void shortPasswordLeavesRepliesReadable_data();
    void shortPasswordLeavesRepliesReadable();
    void recipientsInOrderBeforeData();
    void wrongPasswordEndsAfterThreeAttempts();
    void untrustedCertificateSendsNothing();
    void actsOnlyOnWholeReplies();
    void silentServerLeavesLoopRunning();
    void connectLimitEndsSilentConnection();
    void lineBreakInHeaderSendsNothing_data();
    void lineBreakInHeaderSendsNothing();
    void mailLogIsTheUsersOnly();
    void replyReader_data();
    void replyReader();
    void endlessReplyLineEndsTheAttempt();

private:
    std::unique_ptr<SmtpTestServer> startServer(const QString& password, bool trusted = true);
    std::unique_ptr<Smtp> send(quint16 port, const QString& password, const QStringList& to,
                               const QString& body);

    // Holds the certificates and the folders of the servers, and is deleted with its contents when
    // the test object goes.
    QTemporaryDir m_dir;
    std::unique_ptr<TestCertificates> m_certificates;
    int m_servers = 0;
};

// A failure here stops the whole run, since Qt Test then skips the test functions. The authority
// has to be made before it can be trusted.
void TestSmtp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_certificates = std::make_unique<TestCertificates>(m_dir.path());
    QVERIFY2(m_certificates->make(), qPrintable(m_certificates->error()));
    QVERIFY(m_certificates->trustCa());
}

void TestSmtp::init()
{
    // The result is ignored because the file may well be missing. A leftover log would spoil the
    // tests that expect exactly three attempts in it.
    QFile::remove(Smtp::logFilePath());
}

// Returns null when the server does not start, after printing its error, so callers check the
// pointer first. With trusted set to false the server presents the stranger's certificate, which
// the client must reject.
std::unique_ptr<SmtpTestServer> TestSmtp::startServer(const QString& password, bool trusted)
{
    // The counter rises before use, giving server1, server2 and so on, so servers of different
    // tests or data rows never share a folder.
    const QString folder = m_dir.filePath(QStringLiteral("server%1").arg(++m_servers));
    auto server = std::make_unique<SmtpTestServer>(folder);
    const bool started = trusted
                             ? server->start(m_certificates->serverCertFile(),
                                             m_certificates->serverKeyFile(), kUser, password)
                             : server->start(m_certificates->strangerCertFile(),
                                             m_certificates->strangerKeyFile(), kUser, password);
    if (!started)
        qWarning().noquote() << server->error();
    // The explicit move is required: a conditional expression is not a plain local name, so the
    // language would not move from it by itself, and a unique_ptr cannot be copied.
    return started ? std::move(server) : nullptr;
}

// Constructing the client is what starts the delivery; there is no separate call. Tests attach
// their spies right afterwards, before the event loop turns, and must keep the returned object
// alive for as long as they watch it.
std::unique_ptr<Smtp> TestSmtp::send(quint16 port, const QString& password, const QStringList& to,
                                     const QString& body)
{
    return std::make_unique<Smtp>(QStringLiteral("127.0.0.1"), QString::number(port), kUser,
                                  password, kFrom, to, kSubject, body);
}

void TestSmtp::deliversMail_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("received");

    QTest::newRow("Chinese text") << QStringLiteral("你好，世界！今天很给力")
                                  << QStringLiteral("你好，世界！今天很给力");
    // The mail is declared as HTML, where a plain line break would show as a space. Each CR LF is
    // therefore replaced, the one at the end included.
    QTest::newRow("CR LF as <BR>")
        << QStringLiteral("第一行\r\n第二行\r\n") << QStringLiteral("第一行<BR>第二行<BR>");
    QTest::newRow("bare LF as CR LF")
        << QStringLiteral("one\ntwo\nthree") << QStringLiteral("one\r\ntwo\r\nthree");
    // In SMTP a line holding a single dot ends the mail, so the first line here would cut it short
    // if sent as it stands. The dots must arrive in the same number as in the body, with just the
    // line ends changed.
    QTest::newRow("lines with leading dots")
        << QStringLiteral(".\n.net\n..two\nend.") << QStringLiteral(".\r\n.net\r\n..two\r\nend.");
}

void TestSmtp::deliversMail()
{
    QFETCH(QString, body);
    QFETCH(QString, received);
    const auto server = startServer(kPassword);
    QVERIFY(server);

    const auto smtp = send(server->port(), kPassword, {kFeedback}, body);
    QSignalSpy status(smtp.get(), &Smtp::status);
    QSignalSpy finished(smtp.get(), &Smtp::finished);
    // Waiting turns the event loop, which the client needs for its work. It returns false if the
    // time runs out, so a hanging client fails here.
    QVERIFY(finished.wait(kFinishMs));
    // The status signal marks success and comes once; tests of failed mails expect it zero times
    // while finished still arrives.
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().toString(), QStringLiteral("Message sent"));
    QCOMPARE(server->countOf(QStringLiteral("AUTH-OK")), 1);

    const QByteArray mail = server->mail(1);
    // The first empty line divides headers from body. Cutting at its start leaves out the last
    // header's line end, so the split gives exactly seven entries with no empty one, and the body
    // starts four bytes later, after CR LF CR LF.
    const qsizetype blank = mail.indexOf("\r\n\r\n");
    QVERIFY(blank > 0);
    const QStringList headers = fromGb18030(mail.left(blank)).split(QStringLiteral("\r\n"));
    QCOMPARE(headers.size(), 7);
    QCOMPARE(headers.at(0), QStringLiteral("To: ") + kFeedback);
    QCOMPARE(headers.at(1), QStringLiteral("From: ") + kFrom);
    // The space before the end of the line is part of the expected layout.
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^Date: \\d\\d\\.\\d\\d\\.\\d{4}, \\d\\d:\\d\\d:\\d\\d $"))
                 .match(headers.at(2))
                 .hasMatch(),
             qPrintable(headers.at(2)));
    QCOMPARE(headers.at(3), QStringLiteral("Subject: ") + kSubject);
    QCOMPARE(headers.at(4), QStringLiteral("Mime-Version: 1.0;"));
    QCOMPARE(headers.at(5), QStringLiteral("Content-Type: text/html; charset=\"GB18030\";"));
    QCOMPARE(headers.at(6), QStringLiteral("Content-Transfer-Encoding: 8bit;"));
    // The body's bytes are GB18030, followed by the two empty lines of the layout.
    QCOMPARE(mail.mid(blank + 4), gb18030(received) + "\r\n\r\n\r\n");

    // The server repeats the sender; the log still holds no form of the credentials.
    // It is written when the server closes after QUIT.
    QTRY_VERIFY(readMailLog().contains(QLatin1String("Quit:")));
    const QString log = readMailLog();
    // Proves that the server's reply to the sender reached the log. Without it, a log that left
    // the replies out would pass the search for secrets below.
    QVERIFY(log.contains(QLatin1String("Sender <")));
    for (const QString& secret : secretForms(kUser, kPassword))
        QVERIFY2(!log.contains(secret, Qt::CaseInsensitive), qPrintable(secret));
}

void TestSmtp::shortPasswordLeavesRepliesReadable_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reply");
    // With "250" as the password, removing it from the log would also remove the code of each
    // successful reply.
    QTest::newRow("a reply code") << QStringLiteral("250") << QStringLiteral("250 ");
    // The password is lower case and the reply upper case, so this row catches a scrub that
    // ignores case.
    QTest::newRow("a word of the replies") << QStringLiteral("ok") << QStringLiteral("OK");
}

// Such a password occurs in every reply; scrubbing it would leave nothing to read.
void TestSmtp::shortPasswordLeavesRepliesReadable()
{
    QFETCH(QString, password);
    QFETCH(QString, reply);
    const auto server = startServer(password);
    QVERIFY(server);

    const auto smtp = send(server->port(), password, {kFeedback}, QStringLiteral("hi"));
    QSignalSpy finished(smtp.get(), &Smtp::finished);
    QVERIFY(finished.wait(kFinishMs));
    QTRY_VERIFY(readMailLog().contains(QLatin1String("Quit:")));
    const QString log = readMailLog();
    QVERIFY2(log.contains(reply), qPrintable(log));
    // The user name is still scrubbed, in every form.
    QVERIFY(log.contains(QLatin1String("Sender <***>")));
    QVERIFY(!log.contains(kUser, Qt::CaseInsensitive));
    QVERIFY(!log.contains(QString::fromLatin1(kUser.toUtf8().toBase64())));
    // The plain password is not searched for, as the log is expected to contain it by chance. Its
    // Base64 form, "MjUw" for "250", still has to be absent.
    QVERIFY(!log.contains(QString::fromLatin1(password.toUtf8().toBase64())));
}

// Each recipient needs a RCPT TO command of its own and also gets its own To header, both in the
// order of the list.
void TestSmtp::recipientsInOrderBeforeData()
{
    const auto server = startServer(kPassword);
    QVERIFY(server);
    const QStringList to = {QStringLiteral("<first@example.org>"),
                            QStringLiteral("<second@example.net>")};

    const auto smtp = send(server->port(), kPassword, to, QStringLiteral("hi"));
    QSignalSpy finished(smtp.get(), &Smtp::finished);
    QVERIFY(finished.wait(kFinishMs));

    // The whole list is compared, so an extra, repeated or misplaced command fails as surely as a
    // missing one. The Base64 answers to AUTH LOGIN are not among the recorded commands.
    const QStringList expected = {
        QStringLiteral("EHLO there"),
        QStringLiteral("AUTH LOGIN"),
        QStringLiteral("MAIL FROM: <sender@163.com>"),
        QStringLiteral("RCPT TO: <first@example.org>"),
        QStringLiteral("RCPT TO: <second@example.net>"),
        QStringLiteral("DATA"),
        QStringLiteral("QUIT"),
    };
    QCOMPARE(server->commands(), expected);
    const QString mail = fromGb18030(server->mail(1));
    QVERIFY(mail.startsWith(QStringLiteral("To: <first@example.org>\r\nTo: <second@example.net>\r\n"
                                           "From: <sender@163.com>\r\n")));
}

// The server is given another password than the client, so each login is refused. The client must
// try three times, report no success and emit finished once for the mail, not once per attempt.
void TestSmtp::wrongPasswordEndsAfterThreeAttempts()
{
    const auto server = startServer(QStringLiteral("the-right-one"));
    QVERIFY(server);

    const auto smtp = send(server->port(), kPassword, {kFeedback}, QStringLiteral("hi"));
    QSignalSpy status(smtp.get(), &Smtp::status);
    QSignalSpy finished(smtp.get(), &Smtp::finished);
    QVERIFY(finished.wait(kFinishMs));
    // Leaves time for a surplus signal or a fourth connection to show up before the counts are
    // taken.
    QTest::qWait(300);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(status.count(), 0);
    QCOMPARE(server->countOf(QStringLiteral("CONNECT")), 3);
    QCOMPARE(server->countOf(QStringLiteral("AUTH-FAIL")), 3);
    QVERIFY(!server->commands().contains(QStringLiteral("MAIL FROM: <sender@163.com>")));

    // Each attempt begins with the dashed line and its time stamp.
    const QString log = readMailLog();
    const QStringList lines = log.split(QStringLiteral("\r\n"));
    QStringList heads;
    // The loop stops one short of the end because it reads the line after the dashes; a dashed
    // line at the very end has no head to collect.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i) == kDashes)
            heads.append(lines.at(i + 1));
    }
    QCOMPARE(heads.size(), 3);
    // The log puts the year first, while the mail's Date header puts it last. Both end in a space.
    const QString stamp = QStringLiteral("\\d{4}\\.\\d\\d\\.\\d\\d, \\d\\d:\\d\\d:\\d\\d $");
    // The first attempt is headed "record time" and later ones "record:", with the stamp following
    // directly, without a space.
    const QString firstHead = QStringLiteral("^record time") + stamp;
    const QString retryHead = QStringLiteral("^record:") + stamp;
    QVERIFY2(QRegularExpression(firstHead).match(heads.at(0)).hasMatch(), qPrintable(heads.at(0)));
    QVERIFY2(QRegularExpression(retryHead).match(heads.at(1)).hasMatch(), qPrintable(heads.at(1)));
    QVERIFY2(QRegularExpression(retryHead).match(heads.at(2)).hasMatch(), qPrintable(heads.at(2)));
    // 535 is the SMTP code for a refused login, so the log must show one refusal per attempt.
    QCOMPARE(log.count(QStringLiteral("535 ")), 3);
    for (const QString& secret : secretForms(kUser, kPassword))
        QVERIFY2(!log.contains(secret, Qt::CaseInsensitive), qPrintable(secret));
}

void TestSmtp::untrustedCertificateSendsNothing()
{
    const auto server = startServer(kPassword, false);
    QVERIFY(server);

    const auto smtp = send(server->port(), kPassword, {kFeedback}, QStringLiteral("hi"));
    QSignalSpy status(smtp.get(), &Smtp::status);
    QSignalSpy finished(smtp.get(), &Smtp::finished);
    QVERIFY(finished.wait(kFinishMs));
    QCOMPARE(status.count(), 0);
    // The handshake fails before any SMTP is spoken, so not even EHLO may reach the server.
    QCOMPARE(server->commands(), QStringList());
    // The server recorded nothing that could be counted, so the three attempts are read from the
    // log.
    QCOMPARE(readMailLog().count(kDashes + QStringLiteral("\r\n")), 3);
}

// A scripted TLS server that hands the greeting over in pieces.
void TestSmtp::actsOnlyOnWholeReplies()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // fromPath returns a list; value(0) yields a null certificate if it is empty, where at(0)
    // would be out of range.
    configuration.setLocalCertificate(
        QSslCertificate::fromPath(m_certificates->serverCertFile()).value(0));
    QFile keyFile(m_certificates->serverKeyFile());
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    // The algorithm must match the key in the file. With another one the key would be null and the
    // handshake could not succeed.
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslServer server;
    server.setSslConfiguration(configuration);
    QVERIFY(server.listen(QHostAddress::LocalHost));

    const auto smtp = send(server.serverPort(), kPassword, {kFeedback}, QStringLiteral("hi"));
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 10000);
    QTcpSocket* peer = server.nextPendingConnection();
    QVERIFY(peer);

    // A hyphen after the code says that more lines follow; a space marks the last line. The client
    // must stay silent until "220 ready" comes.
    peer->write("220-pindor test server\r\n");
    // The pause makes the lines arrive separately and gives a client that answers too early the
    // time to do so.
    QTest::qWait(300);
    peer->write("220-still greeting\r\n");
    QTest::qWait(300);
    QCOMPARE(peer->readAll(), QByteArray());
    peer->write("220 ready\r\n");
    QTRY_VERIFY(peer->canReadLine());
    QCOMPARE(peer->readLine(), QByteArray("EHLO there\r\n"));

    // All lines of one reply at once count as one reply.
    peer->write("250-pindor\r\n250-AUTH LOGIN\r\n250 HELP\r\n");
    QTRY_VERIFY(peer->canReadLine());
    // If the client took the three lines for three replies, further commands would arrive during
    // this pause and the comparison below would fail.
    QTest::qWait(300);
    QCOMPARE(peer->readAll(), QByteArray("AUTH LOGIN\r\n"));
}

// The connection waits in the background: the event loop turns meanwhile.
void TestSmtp::silentServerLeavesLoopRunning()
{
    // A plain TCP server accepts the connection but never answers the TLS handshake, so the client
    // stays in its connecting phase.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int ticks = 0;
    QTimer ticker;
    // The ticker shares the thread with the client. If the client blocked while waiting, the count
    // would stand still.
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);

    const auto smtp = send(server.serverPort(), kPassword, {kFeedback}, QStringLiteral("hi"));
    QSignalSpy status(smtp.get(), &Smtp::status);
    QSignalSpy finished(smtp.get(), &Smtp::finished);
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 10000);
    QTcpSocket* peer = server.nextPendingConnection();
    // Counting starts at the accepted connection, so ticks from before it prove nothing. Twenty
    // more at 10 ms mean about 200 ms of running event loop.
    const int ticksAtAccept = ticks;
    QTRY_VERIFY(ticks >= ticksAtAccept + 20);
    // Still waiting for the handshake: the client has neither given up nor reported.
    QCOMPARE(peer->state(), QAbstractSocket::ConnectedState);
    // The client's opening TLS message must have arrived, which shows that it is really in the
    // handshake. The second condition covers bytes that the socket has not read yet.
    QVERIFY(peer->bytesAvailable() > 0 || peer->waitForReadyRead(1000));
    QCOMPARE(status.count(), 0);
    QCOMPARE(finished.count(), 0);
}

void TestSmtp::connectLimitEndsSilentConnection()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const auto smtp = send(server.serverPort(), kPassword, {kFeedback}, QStringLiteral("hi"));
    // Set before the event loop turns, so it is in force when the connection is made. The limit
    // has to cover the TLS handshake too, since the TCP connection itself succeeds here.
    smtp->setConnectLimit(500);
    QSignalSpy status(smtp.get(), &Smtp::status);
    QSignalSpy finished(smtp.get(), &Smtp::finished);
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 10000);
    QTcpSocket* peer = server.nextPendingConnection();

    QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 10000);
    // Gives a retry time to appear as a new pending connection.
    QTest::qWait(500);
    // No retry and no report: nothing was said to the server.
    QVERIFY(!server.hasPendingConnections());
    QCOMPARE(status.count(), 0);
    // Unlike a refused login or certificate, running into this limit does not emit finished, so
    // code that waits for that signal alone would not notice it.
    QCOMPARE(finished.count(), 0);
}

void TestSmtp::lineBreakInHeaderSendsNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QString>("subject");

    // Placed after a line break, this text would stand on a line of its own and read as a further
    // SMTP command.
    const QString injected = QStringLiteral("RCPT TO: <someone@else.test>");
    QTest::newRow("CR LF in the sender")
        << QStringLiteral("<sender@163.com>\r\n") + injected << QStringList{kFeedback} << kSubject;
    QTest::newRow("bare LF in the sender")
        << QStringLiteral("<sender@163.com\nBcc: x@y.test>") << QStringList{kFeedback} << kSubject;
    // The break sits in the second entry and is a lone CR, so checking just the first recipient or
    // looking for LF alone would not be enough.
    QTest::newRow("bare CR in the second recipient")
        << kFrom << QStringList{kFeedback, QStringLiteral("<a@b.test>\r") + injected} << kSubject;
    QTest::newRow("CR LF in the subject")
        << kFrom << QStringList{kFeedback}
        << QStringLiteral("kefuQQ:800\r\nBcc: x@y.test 点击次数:7");
    // Nothing follows the break here; its mere presence must lead to refusal.
    QTest::newRow("LF at the end of the subject")
        << kFrom << QStringList{kFeedback} << kSubject + QLatin1Char('\n');
}

// The mail is refused before any connection, and ends as a failed mail does.
void TestSmtp::lineBreakInHeaderSendsNothing()
{
    QFETCH(QString, from);
    QFETCH(QStringList, to);
    QFETCH(QString, subject);
    const auto server = startServer(kPassword);
    QVERIFY(server);

    // Built directly, because send() fixes the sender and the subject.
    Smtp smtp(QStringLiteral("127.0.0.1"), QString::number(server->port()), kUser, kPassword, from,
              to, subject, QStringLiteral("hi"));
    QSignalSpy status(&smtp, &Smtp::status);
    QSignalSpy finished(&smtp, &Smtp::finished);
    QVERIFY(finished.wait(kFinishMs));
    // A connection opened late, after finished, would still be counted below.
    QTest::qWait(1000);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(status.count(), 0);
    QCOMPARE(server->countOf(QStringLiteral("CONNECT")), 0);
    QVERIFY(readMailLog().contains(QLatin1String("refused")));
    // The static check must agree with what the client does, so that callers can ask before they
    // construct one.
    QVERIFY(!Smtp::isSendable(from, to, subject));
}

void TestSmtp::mailLogIsTheUsersOnly()
{
    const auto server = startServer(kPassword);
    QVERIFY(server);
    // A log that an earlier run left readable by all gives way to a private one.
    QFile old(Smtp::logFilePath());
    // Opening for writing creates the file, which init() has just removed; it stays empty.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    // Read permission for group and others is added to whatever the system gave the new file, so
    // it surely starts out more open than the test allows at the end.
    QVERIFY(old.setPermissions(old.permissions() | QFile::ReadOther | QFile::ReadGroup));

    const auto smtp = send(server->port(), kPassword, {kFeedback}, QStringLiteral("hi"));
    QSignalSpy finished(smtp.get(), &Smtp::finished);
    QVERIFY(finished.wait(kFinishMs));
    QTRY_VERIFY(readMailLog().contains(QLatin1String("Quit:")));
    QVERIFY(TestSupport::onlyOwnerMayUse(Smtp::logFilePath()));
}

// Each row lists the chunks as they would arrive, the replies expected from them, line ends kept,
// and whether the reader must report malformed input.
void TestSmtp::replyReader_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QList<QStringList>>("replies");
    QTest::addColumn<bool>("malformed");

    QTest::newRow("one line") << QByteArrayList{"220 ready\r\n"}
                              << QList<QStringList>{{"220 ready\r\n"}} << false;
    // The cuts fall inside a word, between CR and LF, and inside the code "250", so a line can be
    // judged only once its LF is there.
    QTest::newRow("several lines in pieces")
        << QByteArrayList{"250-pin", "dor\r", "\n250-AUTH LOGIN\r\n25", "0 HELP\r\n"}
        << QList<QStringList>{{"250-pindor\r\n", "250-AUTH LOGIN\r\n", "250 HELP\r\n"}} << false;
    // "354-" has no line end yet, so it stays in the reader and two replies come out.
    QTest::newRow("two replies at once, the second unfinished")
        << QByteArrayList{"235 ok\r\n250-a\r\n250 b\r\n354-"}
        << QList<QStringList>{{"235 ok\r\n"}, {"250-a\r\n", "250 b\r\n"}} << false;
    // A line too short for a full code, or with nothing after it, ends a reply like one with a
    // space. A bare LF also ends a line and is handed over unchanged.
    QTest::newRow("bare LF, short code, no text")
        << QByteArrayList{"25\n", "250\n"} << QList<QStringList>{{"25\n"}, {"250\n"}} << false;
    // Four bytes of "250 ", MaxLineBytes - 5 of text and one LF make exactly MaxLineBytes, so the
    // limit includes the line end and a line of that length is accepted.
    QTest::newRow("line at the limit")
        << QByteArrayList{"250 " + QByteArray(SmtpReplyReader::MaxLineBytes - 5, 'x') + "\n"}
        << QList<QStringList>{{"250 " + QString(SmtpReplyReader::MaxLineBytes - 5, 'x') + "\n"}}
        << false;
    // MaxLineBytes + 4 bytes without an LF: the reader must give up on the length alone and not
    // wait for the line to end.
    QTest::newRow("endless line") << QByteArrayList{"220 ",
                                                    QByteArray(SmtpReplyReader::MaxLineBytes, 'x')}
                                  << QList<QStringList>{} << true;
    // Each line announces another one. Once MaxReplyLines of them have come without a last line,
    // the reply counts as malformed.
    QTest::newRow("endless reply")
        << QByteArrayList{QByteArray("250-x\r\n").repeated(SmtpReplyReader::MaxReplyLines)}
        << QList<QStringList>{} << true;
    // The good reply ahead of the overlong line must still be handed out before the error is
    // reported.
    QTest::newRow("reply before an endless line")
        << QByteArrayList{"220 ok\r\n" + QByteArray(SmtpReplyReader::MaxLineBytes + 1, 'x')}
        << QList<QStringList>{{"220 ok\r\n"}} << true;
}

void TestSmtp::replyReader()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QList<QStringList>, replies);
    QFETCH(bool, malformed);

    SmtpReplyReader reader;
    QList<QStringList> taken;
    bool sawMalformed = false;
    for (const QByteArray& chunk : chunks) {
        reader.append(chunk);
        // One chunk can complete several replies, so the reader is emptied before the next chunk
        // is added. Any result other than Complete ends the inner loop.
        for (;;) {
            QStringList lines;
            const SmtpReplyReader::Result result = reader.takeReply(&lines);
            if (result == SmtpReplyReader::Result::Complete) {
                taken << lines;
                continue;
            }
            // Once seen, a malformed result is remembered, even if later chunks follow.
            sawMalformed = sawMalformed || result == SmtpReplyReader::Result::Malformed;
            break;
        }
    }
    QCOMPARE(taken, replies);
    QCOMPARE(sawMalformed, malformed);
}

// A server that sends one line without end: the attempt fails at once, it
// does not wait nor grow without bound.
void TestSmtp::endlessReplyLineEndsTheAttempt()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(
        QSslCertificate::fromPath(m_certificates->serverCertFile()).value(0));
    QFile keyFile(m_certificates->serverKeyFile());
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslServer server;
    server.setSslConfiguration(configuration);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&server, &QSslServer::pendingConnectionAvailable, this, [&] {
        // One signal may stand for more than one waiting connection, hence the loop. The sockets
        // belong to the server and are deleted with it.
        while (QTcpSocket* peer = server.nextPendingConnection()) {
            ++connections;
            // The text has no line end, so the client can fail only by its length limit. The
            // connection stays open, which rules out a disconnect by the server as the cause.
            peer->write("220 " + QByteArray(64 * 1024, 'x'));
        }
    });

    const auto smtp = send(server.serverPort(), kPassword, {kFeedback}, QStringLiteral("hi"));
    QSignalSpy finished(smtp.get(), &Smtp::finished);
    QVERIFY(finished.wait(kFinishMs));
    // A malformed reply counts as a failed attempt and is retried like a refused login, three
    // connections in all, with one log entry for each.
    QCOMPARE(connections, 3);
    QCOMPARE(readMailLog().count(QStringLiteral("malformed reply")), 3);
}

PINDOR_TEST_MAIN(TestSmtp)
#include "tst_smtp.moc"
