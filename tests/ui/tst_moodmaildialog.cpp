#include "DebugCapture.h"
#include "SmtpTestServer.h"
#include "TestCertificates.h"
#include "TestRunner.h"
#include "app/Globals.h"
#include "mail/MailHosts.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "ui/MoodMailDialog.h"
#include "widgets/ToolButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

#include <memory>

#include "TestSupport.h"

namespace {

const QString kFillInFirst =
    QStringLiteral("<font color='red' size=5><B>请先填写好邮件信息！</B><BR></font>");
const QString kUnsupportedService =
    QStringLiteral("<font color='red' "
                   "size=5><B>请检查邮箱设置，支持163，126，qq邮箱，其他暂不支持！</B><BR></font>");
const QString kAlreadyToday =
    QStringLiteral("<font color='red' size=5><B>今天已经提交过了！感谢您的参与！</B><BR></font>");
const QString kThanks = QStringLiteral(
    "<font color='red' size=5><B>感谢您的参与！请注意每个月月末的邮件。</B><BR></font>");
const QString kFeedback = QStringLiteral("inbox@feedback.test");
const QString kUnusedHost = QStringLiteral("unused.invalid");
constexpr int kMailMs = 10000;

// Answers every message box the dialog opens and keeps what it said.
class MessageCatcher
{
public:
    MessageCatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(20);
    }
    QStringList texts;

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        texts.append(box->text());
        box->buttons().first()->click();
    }
    QTimer m_timer;
};

QString subjectOf(const QByteArray& mail)
{
    const QString text = QTextCodec::codecForName("GB18030")->toUnicode(mail);
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("Subject: ")))
            return line;
    }
    return {};
}

QString yesterday()
{
    return QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Receives what the dialog opens in the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class TestMoodMailDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsItsControls();
    void mailHostForAddress_data();
    void mailHostForAddress();
    void mailServiceKeysHaveDefaults();
    void acceptedClickSendsMail_data();
    void acceptedClickSendsMail();
    void rejectedClick_data();
    void rejectedClick();
    void lineBreakRefusesTheMail_data();
    void lineBreakRefusesTheMail();
    void oncePerDayAlsoAfterRestart();
    void closingStoresAccount_data();
    void closingStoresAccount();
    void unsealablePasswordKeepsTheStoredOne();
    void saveBoxWritesItsKey();
    void smtpHelpOpensTwoPages();

private:
    void writeKey(const QString& key, const QString& value) const;
    QString readKey(const QString& key) const;
    void restart();
    std::unique_ptr<SmtpTestServer> startServer(const QString& user, const QString& password,
                                                const QString& hostKey);
    static void click(MoodMailDialog& dialog, const char* name,
                      Qt::MouseButton mouseButton = Qt::LeftButton);
    static void type(MoodMailDialog& dialog, const QString& address, const QString& password);

    QTemporaryDir m_certificateDir;
    std::unique_ptr<TestCertificates> m_certificates;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ConfigStore> m_config;
};

void TestMoodMailDialog::initTestCase()
{
    QVERIFY(m_certificateDir.isValid());
    m_certificates = std::make_unique<TestCertificates>(m_certificateDir.path());
    QVERIFY2(m_certificates->make(), qPrintable(m_certificates->error()));
    QVERIFY(m_certificates->trustCa());
}

// A program folder with the delivered file; no click yet today.
void TestMoodMailDialog::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(!TestSupport::copyDeliveredConfig(m_folder->path()).isEmpty());
    writeKey(QStringLiteral("mail/clicknum"), QStringLiteral("6"));
    writeKey(QStringLiteral("mail/clickdate"), yesterday());
    writeKey(QStringLiteral("mail/feedback"), kFeedback);
    restart();
}

void TestMoodMailDialog::cleanup()
{
    m_config.reset();
    m_folder.reset();
}

void TestMoodMailDialog::writeKey(const QString& key, const QString& value) const
{
    ConfigStore::writeValue(m_folder->filePath(G_CONFIGFILE), key, value);
}

QString TestMoodMailDialog::readKey(const QString& key) const
{
    return QSettings(m_folder->filePath(G_CONFIGFILE), QSettings::IniFormat).value(key).toString();
}

// What a new start of the program does: the in-memory values come from the file.
void TestMoodMailDialog::restart()
{
    m_config.reset();
    G_MAIL_CLICKNUM = -1;
    G_MAIL_CLICKDATE = QDate();
    G_MAIL_ADDRESS.clear();
    G_MAIL_PASSWD.clear();
    m_config = std::make_unique<ConfigStore>(nullptr, m_folder->path());
    m_config->loadConfig();
}

// Only the service under `hostKey` leads to the server; a wrong choice finds no host.
std::unique_ptr<SmtpTestServer> TestMoodMailDialog::startServer(const QString& user,
                                                                const QString& password,
                                                                const QString& hostKey)
{
    auto server = std::make_unique<SmtpTestServer>(m_folder->filePath(QStringLiteral("server")));
    if (!server->start(m_certificates->serverCertFile(), m_certificates->serverKeyFile(), user,
                       password)) {
        qWarning().noquote() << server->error();
        return nullptr;
    }
    for (const char* key : {"mail/host163", "mail/hostqq", "mail/host126"})
        writeKey(QLatin1String(key), kUnusedHost);
    writeKey(hostKey, QStringLiteral("127.0.0.1"));
    writeKey(QStringLiteral("mail/smtpport"), QString::number(server->port()));
    restart();
    return server;
}

void TestMoodMailDialog::click(MoodMailDialog& dialog, const char* name,
                               Qt::MouseButton mouseButton)
{
    auto* button = dialog.findChild<QWidget*>(QLatin1String(name));
    QVERIFY(button);
    QTest::mouseClick(button, mouseButton);
}

void TestMoodMailDialog::type(MoodMailDialog& dialog, const QString& address,
                              const QString& password)
{
    auto* addressEdit = dialog.findChild<QLineEdit*>(QStringLiteral("addressEdit"));
    auto* passwordEdit = dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    QVERIFY(addressEdit && passwordEdit);
    addressEdit->clear();
    passwordEdit->clear();
    QTest::keyClicks(addressEdit, address);
    QTest::keyClicks(passwordEdit, password);
}

void TestMoodMailDialog::showsItsControls()
{
    MoodMailDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("有奖参与"));
    QCOMPARE(dialog.size(), QSize(443, 360));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(TestSupport::shownColour(&dialog), QColor(255, 255, 255));

    // The toolbar's own button: rounded orange highlight, any mouse button.
    auto* laugh = dialog.findChild<ToolButton*>(QStringLiteral("laughButton"));
    auto* sad = dialog.findChild<ToolButton*>(QStringLiteral("sadButton"));
    QVERIFY(laugh && sad);
    QCOMPARE(laugh->text(), QStringLiteral("<font color='blue'>Pindor今天很给力</font>"));
    QCOMPARE(sad->text(), QStringLiteral("<font color='blue'>Pindor今天不给力</font>"));
    QCOMPARE(laugh->height(), 155);
    QCOMPARE(sad->height(), 155);

    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels.append(label->text());
    const QString explanation =
        QStringLiteral("说明:\r\n"
                       "1:为感谢很多忠实客户对我们一如既往的支持，我们特别新建此版块。\r\n"
                       "2:每天点击试用后的心情图标，会向我们发送一封邮件，每个月月底\r\n"
                       "如有中奖我们会将中奖的消息通过邮件的形式通知给你。\r\n"
                       "5:如有安全软件阻止发送，请点允许即可。\r\n"
                       "6:每天点一下，给你送惊喜！\r\n"
                       "\r\n"
                       "设置发送的邮箱地址(支持163，126，qq邮箱，其他暂不支持):");
    for (const QString& text :
         {explanation, QStringLiteral("如设置成qq邮箱，请将smtp服务开启，否则我们无法收到"),
          QStringLiteral("邮箱地址:"), QStringLiteral("密码:"),
          QStringLiteral("<font size=8>6</font>")})
        QVERIFY2(labels.contains(text), qPrintable(text));

    auto* help = dialog.findChild<QPushButton*>(QStringLiteral("smtpHelpButton"));
    QVERIFY(help);
    QCOMPARE(help->text(), QStringLiteral("开启smtp方法"));
    auto* save = dialog.findChild<QCheckBox*>(QStringLiteral("saveCheck"));
    QVERIFY(save);
    QCOMPARE(save->text(), QStringLiteral("自动保存"));
    QCOMPARE(dialog.focusWidget(), save);
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    QVERIFY(password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
}

void TestMoodMailDialog::mailHostForAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");

    QTest::newRow("163") << QStringLiteral("someone@163.com") << QStringLiteral("smtp.163.com");
    QTest::newRow("163 in capitals")
        << QStringLiteral("SOMEONE@163.COM") << QStringLiteral("smtp.163.com");
    QTest::newRow("qq") << QStringLiteral("10001@qq.com") << QStringLiteral("smtp.exmail.qq.com");
    QTest::newRow("126") << QStringLiteral("someone@126.com") << QStringLiteral("smtp.126.com");
    QTest::newRow("other service") << QStringLiteral("someone@example.org") << QStringLiteral("");
    QTest::newRow("domain inside a longer one")
        << QStringLiteral("someone@x163.com") << QStringLiteral("");
    QTest::newRow("domain followed by more")
        << QStringLiteral("someone@163.com.cn") << QStringLiteral("");
    QTest::newRow("no at sign") << QStringLiteral("163.com") << QStringLiteral("");
}

void TestMoodMailDialog::mailHostForAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QCOMPARE(MailHosts::forAddress(address), host);
}

// A file without the service keys, as older deliveries have it.
void TestMoodMailDialog::mailServiceKeysHaveDefaults()
{
    {
        QSettings settings(m_folder->filePath(G_CONFIGFILE), QSettings::IniFormat);
        for (const char* key : {"feedback", "domain163", "host163", "domainqq", "hostqq",
                                "domain126", "host126", "smtpport", "helpurl", "homeurl"})
            settings.remove(QStringLiteral("mail/") + QLatin1String(key));
    }
    G_MAIL_SMTPPORT = 0;
    restart();
    QCOMPARE(G_MAIL_FEEDBACK, QStringLiteral("feedback@pindor.example.org"));
    QCOMPARE(G_MAIL_SMTPPORT, 465);
    QCOMPARE(MailHosts::forAddress(QStringLiteral("a@163.com")), QStringLiteral("smtp.163.com"));
    QCOMPARE(MailHosts::forAddress(QStringLiteral("a@qq.com")),
             QStringLiteral("smtp.exmail.qq.com"));
    QCOMPARE(MailHosts::forAddress(QStringLiteral("a@126.com")), QStringLiteral("smtp.126.com"));
    QCOMPARE(G_MAIL_HELPURL, QStringLiteral("https://pindor.example.org/smtp.html"));
    QCOMPARE(G_MAIL_HOMEURL, QStringLiteral("https://pindor.example.org"));
}

void TestMoodMailDialog::acceptedClickSendsMail_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hostKey");
    QTest::addColumn<Qt::MouseButton>("mouseButton");

    QTest::newRow("163 in capitals with blanks")
        << QStringLiteral("  USER@163.COM  ") << QStringLiteral("  pw-123  ")
        << QStringLiteral("laughButton") << QStringLiteral("mail/host163") << Qt::LeftButton;
    QTest::newRow("qq by the sad mood")
        << QStringLiteral("10001@qq.com") << QStringLiteral("qq-pass")
        << QStringLiteral("sadButton") << QStringLiteral("mail/hostqq") << Qt::LeftButton;
    QTest::newRow("126 by the right button")
        << QStringLiteral("someone@126.com") << QStringLiteral("p#126")
        << QStringLiteral("laughButton") << QStringLiteral("mail/host126") << Qt::RightButton;
}

void TestMoodMailDialog::acceptedClickSendsMail()
{
    QFETCH(QString, address);
    QFETCH(QString, password);
    QFETCH(QString, button);
    QFETCH(QString, hostKey);
    QFETCH(Qt::MouseButton, mouseButton);
    const QString user = address.trimmed();
    const QString secret = password.trimmed();
    const auto server = startServer(user, secret, hostKey);
    QVERIFY(server);

    MoodMailDialog dialog;
    dialog.show();
    type(dialog, address, password);
    MessageCatcher messages;
    QStringList debugLines;
    {
        DebugCapture capture(DebugCapture::AllMessages);
        click(dialog, button.toLatin1().constData(), mouseButton);
        debugLines = DebugCapture::lines();
    }

    QCOMPARE(messages.texts, QStringList{kThanks});
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("countLabel"))->text(),
             QStringLiteral("<font size=8>7</font>"));
    QTRY_COMPARE_WITH_TIMEOUT(server->countOf(QStringLiteral("MAIL 1")), 1, kMailMs);
    const QStringList commands = server->commands();
    QVERIFY(commands.contains(QStringLiteral("MAIL FROM: <%1>").arg(user)));
    QVERIFY(commands.contains(QStringLiteral("RCPT TO: <%1>").arg(kFeedback)));
    QCOMPARE(subjectOf(server->mail(1)), QStringLiteral("Subject: kefuQQ:800100200 点击次数:7"));

    const QString debug = debugLines.join(QLatin1Char('\n'));
    QVERIFY2(debug.contains(QStringLiteral("m_smtpserver 127.0.0.1")), qPrintable(debug));
    QVERIFY(debug.contains(QStringLiteral("m_username ") + user));
    QVERIFY(!debug.contains(secret));
    QVERIFY(!debug.contains(ConfigStore::encodeBase64Text(secret)));

    restart();
    QCOMPARE(G_MAIL_CLICKNUM, 7);
    QCOMPARE(G_MAIL_CLICKDATE, QDate::currentDate());
}

void TestMoodMailDialog::rejectedClick_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    QTest::newRow("no address") << QStringLiteral("") << QStringLiteral("pw") << kFillInFirst;
    QTest::newRow("blank address") << QStringLiteral("   ") << QStringLiteral("pw") << kFillInFirst;
    QTest::newRow("no password") << QStringLiteral("someone@163.com") << QStringLiteral("")
                                 << kFillInFirst;
    QTest::newRow("blank password")
        << QStringLiteral("someone@163.com") << QStringLiteral("   ") << kFillInFirst;
    QTest::newRow("other service")
        << QStringLiteral("someone@example.org") << QStringLiteral("pw") << kUnsupportedService;
    QTest::newRow("lookalike domain")
        << QStringLiteral("someone@mail163.com") << QStringLiteral("pw") << kUnsupportedService;
}

void TestMoodMailDialog::rejectedClick()
{
    QFETCH(QString, address);
    QFETCH(QString, password);
    QFETCH(QString, message);

    MoodMailDialog dialog;
    dialog.show();
    type(dialog, address, password);
    MessageCatcher messages;
    click(dialog, "laughButton");

    QCOMPARE(messages.texts, QStringList{message});
    QVERIFY(dialog.isVisible());
    QCOMPARE(G_MAIL_CLICKNUM, 6);
    QCOMPARE(readKey(QStringLiteral("mail/clicknum")), QStringLiteral("6"));
    QCOMPARE(readKey(QStringLiteral("mail/clickdate")), yesterday());
}

void TestMoodMailDialog::lineBreakRefusesTheMail_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("qq");

    const QString qq = QStringLiteral("800100200");
    QTest::newRow("CR LF in the address")
        << QStringLiteral("user@163.com>\r\nRCPT TO: <other@163.com") << qq;
    QTest::newRow("LF in the address") << QStringLiteral("user@163.com\nBcc: x@163.com") << qq;
    QTest::newRow("CR in the address") << QStringLiteral("user\r@163.com") << qq;
    QTest::newRow("CR LF in show/qq")
        << QStringLiteral("user@163.com") << QStringLiteral("800\r\nBcc: x@y.test");
    QTest::newRow("LF in show/qq") << QStringLiteral("user@163.com") << QStringLiteral("800\n");
}

// The address as the saved account fills it in (a field can hold what no
// key can type); the subject from show/qq. Nothing reaches the server and
// the day is not counted.
void TestMoodMailDialog::lineBreakRefusesTheMail()
{
    QFETCH(QString, address);
    QFETCH(QString, qq);
    const QString password = QStringLiteral("pw-163");
    const auto server = startServer(address.trimmed(), password, QStringLiteral("mail/host163"));
    QVERIFY(server);
    writeKey(QStringLiteral("show/qq"), ConfigStore::encodeBase64Text(qq));
    writeKey(QStringLiteral("mail/address"), ConfigStore::encodeBase64Text(address));
    writeKey(QStringLiteral("mail/passwd"), ConfigStore::protectedText(password));
    writeKey(QStringLiteral("mail/save"), QStringLiteral("1"));
    restart();
    QCOMPARE(G_SHOW_QQ, qq);

    MoodMailDialog dialog;
    dialog.show();
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->text(), address);
    MessageCatcher messages;
    click(dialog, "laughButton");

    QCOMPARE(messages.texts, QStringList{kUnsupportedService});
    QVERIFY(dialog.isVisible());
    QCOMPARE(G_MAIL_CLICKNUM, 6);
    QCOMPARE(readKey(QStringLiteral("mail/clickdate")), yesterday());
    QTest::qWait(1000);
    QCOMPARE(server->countOf(QStringLiteral("CONNECT")), 0);
}

void TestMoodMailDialog::oncePerDayAlsoAfterRestart()
{
    const QString address = QStringLiteral("daily@163.com");
    const QString password = QStringLiteral("daily-pw");
    const auto server = startServer(address, password, QStringLiteral("mail/host163"));
    QVERIFY(server);
    {
        MoodMailDialog dialog;
        dialog.show();
        type(dialog, address, password);
        MessageCatcher messages;
        click(dialog, "laughButton");
        QCOMPARE(messages.texts, QStringList{kThanks});
    }
    QTRY_COMPARE_WITH_TIMEOUT(server->countOf(QStringLiteral("MAIL 1")), 1, kMailMs);

    restart();
    QCOMPARE(G_MAIL_CLICKDATE, QDate::currentDate());
    MoodMailDialog dialog;
    dialog.show();
    // The saved account fills the fields again.
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->text(), address);
    MessageCatcher messages;
    click(dialog, "sadButton");
    QCOMPARE(messages.texts, QStringList{kAlreadyToday});
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("countLabel"))->text(),
             QStringLiteral("<font size=8>7</font>"));
    QTest::qWait(1000);
    QCOMPARE(server->countOf(QStringLiteral("CONNECT")), 1);
    QCOMPARE(readKey(QStringLiteral("mail/clicknum")), QStringLiteral("7"));
}

void TestMoodMailDialog::closingStoresAccount_data()
{
    QTest::addColumn<int>("save");
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("save off, closed") << 0 << false;
    QTest::newRow("save on, closed") << 1 << false;
    QTest::newRow("save on, Esc") << 1 << true;
}

void TestMoodMailDialog::closingStoresAccount()
{
    QFETCH(int, save);
    QFETCH(bool, byEscape);
    writeKey(QStringLiteral("mail/address"),
             ConfigStore::encodeBase64Text(QStringLiteral("old@163.com")));
    writeKey(QStringLiteral("mail/passwd"), ConfigStore::protectedText(QStringLiteral("old-pw")));
    writeKey(QStringLiteral("mail/save"), QString::number(save));
    restart();

    MoodMailDialog dialog;
    dialog.show();
    auto* address = dialog.findChild<QLineEdit*>(QStringLiteral("addressEdit"));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("saveCheck"));
    QCOMPARE(address->text(), save ? QStringLiteral("old@163.com") : QString());
    QCOMPARE(password->text(), save ? QStringLiteral("old-pw") : QString());
    QCOMPARE(box->isChecked(), save == 1);

    const QString typedPassword = QStringLiteral("fresh-Secret-9");
    type(dialog, QStringLiteral("new@126.com"), typedPassword);
    if (byEscape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());

    QCOMPARE(readKey(QStringLiteral("mail/address")),
             ConfigStore::encodeBase64Text(QStringLiteral("new@126.com")));
    const QString stored = readKey(QStringLiteral("mail/passwd"));
    QCOMPARE(ConfigStore::passwordFrom(stored), typedPassword);
    QVERIFY(stored != ConfigStore::encodeBase64Text(typedPassword));
    QFile file(m_folder->filePath(G_CONFIGFILE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(typedPassword.toUtf8()));
    QCOMPARE(readKey(QStringLiteral("mail/save")), QString::number(save));
    QCOMPARE(G_MAIL_ADDRESS, QStringLiteral("new@126.com"));
    QCOMPARE(G_MAIL_PASSWD, typedPassword);
}

// The key file's place holds a folder: the platform cannot seal. Closing
// tells the user and leaves the stored password as it was.
void TestMoodMailDialog::unsealablePasswordKeepsTheStoredOne()
{
    const QString old = ConfigStore::protectedText(QStringLiteral("old-pw"));
    QVERIFY(!old.isEmpty());
    writeKey(QStringLiteral("mail/passwd"), old);
    restart();

    QTemporaryDir brokenData;
    QVERIFY(QDir().mkpath(brokenData.filePath(QStringLiteral("PindorS/secret.key"))));
    const QByteArray ownData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", brokenData.path().toUtf8());
    const auto restore = qScopeGuard([&ownData] { qputenv("XDG_DATA_HOME", ownData); });
    QVERIFY(ConfigStore::protectedText(QStringLiteral("x")).isEmpty());

    MoodMailDialog dialog;
    dialog.show();
    const QString typed = QStringLiteral("fresh-Secret-9");
    type(dialog, QStringLiteral("new@126.com"), typed);
    MessageCatcher messages;
    dialog.close();

    QCOMPARE(messages.texts, QStringList{ConfigStore::PasswordNotSealedText});
    QCOMPARE(readKey(QStringLiteral("mail/passwd")), old);
    QCOMPARE(readKey(QStringLiteral("mail/address")),
             ConfigStore::encodeBase64Text(QStringLiteral("new@126.com")));
    QFile file(m_folder->filePath(G_CONFIGFILE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(typed.toUtf8()));
}

void TestMoodMailDialog::saveBoxWritesItsKey()
{
    MoodMailDialog dialog;
    dialog.show();
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("saveCheck"));
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(readKey(QStringLiteral("mail/save")), QStringLiteral("0"));
    QCOMPARE(G_MAIL_SAVE, 0);
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(readKey(QStringLiteral("mail/save")), QStringLiteral("1"));
    QCOMPARE(G_MAIL_SAVE, 1);
}

void TestMoodMailDialog::smtpHelpOpensTwoPages()
{
    const QUrl help(QStringLiteral("https://help.pindor.test/smtp.html"));
    const QUrl home(QStringLiteral("https://home.pindor.test/"));
    writeKey(QStringLiteral("mail/helpurl"), help.toString());
    writeKey(QStringLiteral("mail/homeurl"), home.toString());
    restart();

    UrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    MoodMailDialog dialog;
    dialog.show();
    click(dialog, "smtpHelpButton");
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.urls, (QList<QUrl>{help, home}));
}

PINDOR_TEST_MAIN(TestMoodMailDialog)
#include "tst_moodmaildialog.moc"
