// The notice at the end of a run and its summary mail, against the real SMTP
// test server over TLS on loopback. Without a display there is no tray: the
// notice goes to the debug log only.
#include "DebugCapture.h"
#include "SmtpTestServer.h"
#include "TestCertificates.h"
#include "TestRunner.h"
#include "TestSupport.h"
#include "app/Globals.h"
#include "mail/Smtp.h"
#include "mail/SummaryMail.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "ui/RunNotifier.h"

#include <QFile>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <memory>

namespace {

// The domain decides which host key is used: startServer() turns just mail/host163 to loopback, so
// an address at another service would lead to kUnusedHost instead.
const QString kAddress = QStringLiteral("runner@163.com");
const QString kPassword = QStringLiteral("Summ4ry-Secret");
// The top-level domain "invalid" is reserved and never resolves, so a mail sent by mistake to a
// host that no test has redirected cannot leave the machine.
const QString kUnusedHost = QStringLiteral("unused.invalid");
// Milliseconds. QTRY_COMPARE_WITH_TIMEOUT stops waiting as soon as the values match, so a generous
// limit costs time only when the test fails.
constexpr int kMailMs = 15000;

QString gb18030(const QByteArray& bytes)
{
    return QTextCodec::codecForName("GB18030")->toUnicode(bytes);
}

} // namespace

class TestSummaryMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bodyEscapesEachLine_data();
    void bodyEscapesEachLine();
    void sendsOneMailToTheOwnMailbox();
    void notSent_data();
    void notSent();
    void silentServerStillEndsTheNotice();
    void noTrayLeavesALogLine();

private:
    void writeKey(const QString& key, const QString& value) const;
    void reload();
    std::unique_ptr<SmtpTestServer> startServer();
    void configure(const QString& summary, const QString& address, const QString& password);

    QTemporaryDir m_certificateDir;
    std::unique_ptr<TestCertificates> m_certificates;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ConfigStore> m_config;
};

void TestSummaryMail::initTestCase()
{
    QVERIFY(m_certificateDir.isValid());
    m_certificates = std::make_unique<TestCertificates>(m_certificateDir.path());
    QVERIFY2(m_certificates->make(), qPrintable(m_certificates->error()));
    QVERIFY(m_certificates->trustCa());
}

// A program folder with the delivered file; only the 163 service leads anywhere.
void TestSummaryMail::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(!TestSupport::copyDeliveredConfig(m_folder->path()).isEmpty());
    for (const char* key : {"mail/host163", "mail/hostqq", "mail/host126"})
        writeKey(QLatin1String(key), kUnusedHost);
    QFile::remove(Smtp::logFilePath());
    reload();
}

void TestSummaryMail::cleanup()
{
    m_config.reset();
    m_folder.reset();
}

void TestSummaryMail::writeKey(const QString& key, const QString& value) const
{
    ConfigStore::writeValue(m_folder->filePath(G_CONFIGFILE), key, value);
}

void TestSummaryMail::reload()
{
    m_config.reset();
    G_MAIL_SUMMARY = -1;
    G_MAIL_ADDRESS.clear();
    G_MAIL_PASSWD.clear();
    m_config = std::make_unique<ConfigStore>(nullptr, m_folder->path());
    m_config->loadConfig();
}

std::unique_ptr<SmtpTestServer> TestSummaryMail::startServer()
{
    auto server = std::make_unique<SmtpTestServer>(m_folder->filePath(QStringLiteral("server")));
    if (!server->start(m_certificates->serverCertFile(), m_certificates->serverKeyFile(), kAddress,
                       kPassword)) {
        qWarning().noquote() << server->error();
        // QVERIFY expands to a plain return and cannot stand in a function with a result, so a
        // failed start is handed back as null and the caller checks it.
        return nullptr;
    }
    // The port is known only after the start. Both keys go to the file alone, so the server has to
    // be started before configure(), whose reload picks them up.
    writeKey(QStringLiteral("mail/host163"), QStringLiteral("127.0.0.1"));
    writeKey(QStringLiteral("mail/smtpport"), QString::number(server->port()));
    return server;
}

// As the mood-mail dialog and the settings dialog leave the file; an empty
// text leaves the key out.
void TestSummaryMail::configure(const QString& summary, const QString& address,
                                const QString& password)
{
    if (!summary.isEmpty())
        writeKey(QStringLiteral("mail/summary"), summary);
    if (!address.isEmpty())
        writeKey(QStringLiteral("mail/address"), ConfigStore::encodeBase64Text(address));
    if (!password.isEmpty())
        writeKey(QStringLiteral("mail/passwd"), ConfigStore::protectedText(password));
    reload();
}

void TestSummaryMail::bodyEscapesEachLine_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("body");
    // The break stands between lines and not after the last one: two lines give one <BR>, one line
    // gives none.
    QTest::newRow("plain lines") << QStringList{QStringLiteral("a: 成功3 失败1"),
                                                QStringLiteral("b: 成功0 失败0")}
                                 << QStringLiteral("a: 成功3 失败1<BR>\nb: 成功0 失败0");
    // The ampersand must be escaped once and not again inside the new entities: <b> becomes
    // &lt;b&gt; and not &amp;lt;b&amp;gt;.
    QTest::newRow("markup in an account name")
        << QStringList{QStringLiteral("<b>x</b> & \"y\"")}
        << QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;");
    QTest::newRow("no lines") << QStringList{} << QString();
}

void TestSummaryMail::bodyEscapesEachLine()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, body);
    QCOMPARE(SummaryMail::bodyFor(lines), body);
}

void TestSummaryMail::sendsOneMailToTheOwnMailbox()
{
    const auto server = startServer();
    QVERIFY(server);
    configure(QStringLiteral("1"), kAddress, kPassword);
    QCOMPARE(G_MAIL_SUMMARY, 1);

    // The first line holds markup that has to be escaped. The second starts with a dot, which SMTP
    // doubles in transfer because a lone dot ends the mail; the text checked below has the single
    // dot again.
    const QStringList lines = {QStringLiteral("买家<甲>: 成功2 失败1 跳过0"),
                               QStringLiteral(".一行以点开头")};
    RunNotifier notifier;
    QSignalSpy announced(&notifier, &RunNotifier::sigAnnounced);
    QStringList debugLines;
    {
        DebugCapture capture(DebugCapture::AllMessages);
        notifier.announce(QStringLiteral("自动试用结束"), lines);
        // announce() must return without waiting for the mail. The signal can come only once the
        // event loop runs, which the next line lets it do.
        QVERIFY(announced.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 1, kMailMs);
        // The lines are copied while the capture is still alive, since the block ends it.
        debugLines = DebugCapture::lines();
    }
    QCOMPARE(server->countOf(QStringLiteral("MAIL 1")), 1);
    const QStringList commands = server->commands();
    QVERIFY(commands.contains(QStringLiteral("MAIL FROM: <%1>").arg(kAddress)));
    QVERIFY(commands.contains(QStringLiteral("RCPT TO: <%1>").arg(kAddress)));
    // Together with the check above, a single RCPT TO means that the own mailbox is the one
    // recipient.
    QCOMPARE(commands.filter(QStringLiteral("RCPT TO")).size(), 1);

    const QString mail = gb18030(server->mail(1));
    // The subject is looked for as plain GB18030 text in the header, not as a MIME encoded word.
    const QString subject =
        QStringLiteral("Subject: pindor 运行汇总 ") + QDate::currentDate().toString(Qt::ISODate);
    QVERIFY2(mail.contains(subject + QStringLiteral("\r\n")), qPrintable(mail));
    // bodyFor() joins with a bare \n, while the mail must arrive with \r\n.
    QVERIFY2(mail.contains(QStringLiteral("买家&lt;甲&gt;: 成功2 失败1 跳过0<BR>\r\n"
                                          ".一行以点开头")),
             qPrintable(mail));

    // No second mail follows, and the secret went nowhere but the wire.
    QTest::qWait(1000);
    QCOMPARE(server->countOf(QStringLiteral("MAIL 2")), 0);
    QCOMPARE(announced.size(), 1);
    // SMTP logins commonly carry the password in Base64, so that form is searched for as well as
    // the plain one.
    const QString encoded = QString::fromLatin1(kPassword.toUtf8().toBase64());
    const QString debug = debugLines.join(QLatin1Char('\n'));
    // This match comes first because an empty capture would pass the two negative checks below.
    // "Mail content:" does the same for the log file.
    QVERIFY2(debug.contains(QStringLiteral("sent")), qPrintable(debug));
    QVERIFY(!debug.contains(kPassword));
    QVERIFY(!debug.contains(encoded));
    QFile log(Smtp::logFilePath());
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
    const QByteArray logText = log.readAll();
    QVERIFY(logText.contains("Mail content:"));
    QVERIFY(!logText.contains(kPassword.toUtf8()));
    QVERIFY(!logText.contains(encoded.toLatin1()));
}

void TestSummaryMail::notSent_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("password");
    // Each row spoils one condition of a setup that would otherwise send: summary 1, kAddress and
    // kPassword.
    QTest::newRow("not ticked") << QStringLiteral("0") << kAddress << kPassword;
    QTest::newRow("never set") << QString() << kAddress << kPassword;
    QTest::newRow("no address") << QStringLiteral("1") << QString() << kPassword;
    QTest::newRow("no password") << QStringLiteral("1") << kAddress << QString();
    QTest::newRow("unsupported service")
        << QStringLiteral("1") << QStringLiteral("runner@example.org") << kPassword;
    // The text ends in 163.com, so a look at its ending alone would accept it, and its line break
    // would add a header line to the mail.
    QTest::newRow("line break in the address")
        << QStringLiteral("1") << QStringLiteral("x\r\nBcc: <runner@163.com") << kPassword;
}

void TestSummaryMail::notSent()
{
    QFETCH(QString, summary);
    QFETCH(QString, address);
    QFETCH(QString, password);
    // A working server is running on purpose: a mail sent in spite of the settings would show up
    // as a CONNECT.
    const auto server = startServer();
    QVERIFY(server);
    configure(summary, address, password);
    QVERIFY(!SummaryMail::isWanted());

    RunNotifier notifier;
    QSignalSpy announced(&notifier, &RunNotifier::sigAnnounced);
    notifier.announce(QStringLiteral("同步到所有账号完成"), {QStringLiteral("a: 成功1")});
    QTRY_COMPARE(announced.size(), 1);
    // The signal may come before a stray connection does, so the count is taken only after a
    // further second.
    QTest::qWait(1000);
    QCOMPARE(server->countOf(QStringLiteral("CONNECT")), 0);
    QCOMPARE(announced.size(), 1);
}

// A server that takes the connection and never says a word: the notice
// still ends, within the total limit, after the mail has really been tried.
void TestSummaryMail::silentServerStillEndsTheNotice()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // Accepted sockets belong to the server object and go with it; the list only counts them and
    // shows that a connection was made.
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held << socket;
    });
    writeKey(QStringLiteral("mail/host163"), QStringLiteral("127.0.0.1"));
    writeKey(QStringLiteral("mail/smtpport"), QString::number(silent.serverPort()));
    configure(QStringLiteral("1"), kAddress, kPassword);

    RunNotifier notifier;
    // The handshake limit closes the connection after 1 s and reports nothing:
    // only the total limit ends the wait.
    notifier.setMailLimits(1000, 2000);
    QSignalSpy announced(&notifier, &RunNotifier::sigAnnounced);
    notifier.announce(QStringLiteral("自动试用结束"), {QStringLiteral("a: 成功0")});
    // The limit is four times the total mail limit of 2000 ms, so a slow machine does not fail the
    // test.
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 1, 8000);
    QVERIFY(!held.isEmpty());
    // The signal must not come a second time when something of the abandoned mail ends late.
    QTest::qWait(1500);
    QCOMPARE(announced.size(), 1);
    // The given-up mail left no connection retrying behind.
    const int connections = int(held.size());
    QTest::qWait(1500);
    QCOMPARE(int(held.size()), connections);
}

void TestSummaryMail::noTrayLeavesALogLine()
{
    // The rest relies on this: with a tray there would be an icon, and the notice would not need
    // the log.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    // With the summary off no mail is tried, so the default waiting time of QTRY_COMPARE is
    // enough.
    configure(QStringLiteral("0"), kAddress, kPassword);
    RunNotifier notifier;
    QSignalSpy announced(&notifier, &RunNotifier::sigAnnounced);
    DebugCapture capture;
    notifier.announce(QStringLiteral("自动试用结束"), {QStringLiteral("甲: 成功4")});
    QVERIFY(!notifier.trayIcon());
    QTRY_COMPARE(announced.size(), 1);
    const QString debug = DebugCapture::lines().join(QLatin1Char('\n'));
    QVERIFY2(debug.contains(QStringLiteral("自动试用结束")), qPrintable(debug));
    QVERIFY(debug.contains(QStringLiteral("甲: 成功4")));
}

PINDOR_TEST_MAIN(TestSummaryMail)
#include "tst_summarymail.moc"
