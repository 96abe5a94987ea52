// The saved passwords after a run as a user makes it: the program started as
// a process logs in by itself with the saved login password, then sends the
// mood mail, typed and clicked with the real keyboard and pointer, through a
// real SMTP server on loopback. Afterwards no file in the program or the data
// folder and no debug line may hold either password in any usual encoding.
#include "ProgramFolder.h"
#include "SecretScan.h"
#include "SmtpTestServer.h"
#include "TestCertificates.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "XTestPointer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int kWait = 40000;
// The title bar's close button, at the right end of the full-screen window.
const QPoint kQuitButton(1251, 10);

const QString kUser = QStringLiteral("carol");
const QString kLoginPassword = QStringLiteral("lo\"gin\\密码'7");
const QString kMailAddress = QStringLiteral("carol.trial@163.com");
// Typed on the keyboard, so printable ASCII only.
const QString kMailPassword = QStringLiteral("m\"ail\\Pw'9%+");
// Saved accounts besides the automatic login: read at start, used by nobody.
const QList<QPair<QString, QString>> kSavedAccounts = {
    {QStringLiteral("dave"), QStringLiteral("sa\"ved\\甲'1")},
    {QStringLiteral("erin"), QStringLiteral("Saved-Pw-乙-2")}};

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_ARGB32);
}

// The centre of the first place where every opaque pixel of `icon` is on
// the screen as it is in the icon; (-1, -1) when it is nowhere.
QPoint findIcon(const QImage& shot, const QString& iconPath)
{
    const QImage icon = QImage(iconPath).convertToFormat(QImage::Format_ARGB32);
    QList<QPoint> opaque;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            if (qAlpha(icon.pixel(x, y)) == 255)
                opaque << QPoint(x, y);
        }
    }
    if (opaque.isEmpty())
        return {-1, -1};
    for (int top = 0; top + icon.height() <= shot.height(); ++top) {
        for (int left = 0; left + icon.width() <= shot.width(); ++left) {
            const QPoint origin(left, top);
            const bool all = std::all_of(opaque.begin(), opaque.end(), [&](const QPoint& at) {
                return shot.pixel(origin + at) == icon.pixel(at);
            });
            if (all)
                return origin + icon.rect().center();
        }
    }
    return {-1, -1};
}

// A folder with only the test CA, under the name OpenSSL looks it up by.
bool makeTrustFolder(const TestCertificates& certificates, const QString& folder)
{
    QDir().mkpath(folder);
    if (!QFile::copy(certificates.caFile(), folder + QStringLiteral("/ca.pem")))
        return false;
    QProcess rehash;
    rehash.start(QStringLiteral("openssl"), {QStringLiteral("rehash"), folder});
    return rehash.waitForFinished(30000) && rehash.exitCode() == 0;
}

} // namespace

class TestSecretScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void noPasswordLeftBehind();

private:
    QPoint waitForIcon(const QString& iconPath);
    void sendMoodMail();

    TrialSite m_site;
    XTestPointer m_pointer;
    QTemporaryDir m_serverFolder;
    std::unique_ptr<TestCertificates> m_certificates;
};

void TestSecretScan::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_site.start());
    QDir().mkpath(m_serverFolder.filePath("certificates"));
    m_certificates = std::make_unique<TestCertificates>(m_serverFolder.filePath("certificates"));
    QVERIFY2(m_certificates->make(), qPrintable(m_certificates->error()));
    QVERIFY(makeTrustFolder(*m_certificates, m_serverFolder.filePath("trusted")));
}

void TestSecretScan::cleanup()
{
    m_pointer.releaseAll();
}

QPoint TestSecretScan::waitForIcon(const QString& iconPath)
{
    QPoint found(-1, -1);
    if (!QTest::qWaitFor([&] { return (found = findIcon(screen(), iconPath)) != QPoint(-1, -1); },
                         kWait))
        return {-1, -1};
    return found;
}

// The toolbar's mood button, the two fields reached from the focused check
// box with Shift+Tab, the laughing face, and Return for the thank-you box.
void TestSecretScan::sendMoodMail()
{
    const QPoint toolButton = waitForIcon(QStringLiteral(PINDOR_IMAGE_DIR "/title/jiang.png"));
    QVERIFY(toolButton != QPoint(-1, -1));
    m_pointer.click(toolButton);
    const QPoint laugh = waitForIcon(QStringLiteral(PINDOR_IMAGE_DIR "/sysButton/Laugh.png"));
    QVERIFY(laugh != QPoint(-1, -1));
    m_pointer.tapKey("Tab", true);
    m_pointer.typeText(kMailPassword);
    m_pointer.tapKey("Tab", true);
    m_pointer.typeText(kMailAddress);
    QTest::qWait(300);
    m_pointer.click(laugh);
    QTest::qWait(1000);
    m_pointer.tapKey("Return");
}

void TestSecretScan::noPasswordLeftBehind()
{
    SmtpTestServer server(m_serverFolder.filePath("server"));
    QVERIFY2(server.start(m_certificates->serverCertFile(), m_certificates->serverKeyFile(),
                          kMailAddress, kMailPassword),
             qPrintable(server.error()));

    ProgramFolder folder;
    m_site.pointConfigAt(folder.configPath());
    folder.set("main/autologin", 1);
    folder.set("main/lguser", QString::fromLatin1(kUser.toUtf8().toBase64()));
    folder.setSecret("main/lgpasswd", kLoginPassword);
    for (int i = 0; i < kSavedAccounts.size(); ++i) {
        const auto& [name, password] = kSavedAccounts.at(i);
        folder.set(QStringLiteral("accounts/name%1").arg(i),
                   QString::fromLatin1(name.toUtf8().toBase64()));
        folder.setSecret(QStringLiteral("accounts/passwd%1").arg(i), password);
    }
    folder.set("mail/host163", "127.0.0.1");
    folder.set("mail/smtpport", server.port());
    folder.set("mail/feedback", "inbox@feedback.test");
    folder.addMarker("dbgview");
    folder.captureErrorOutput();
    folder.trustOnlyCertificates(m_serverFolder.filePath("trusted"));

    QProcess* program = folder.start(this);
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("首页面地址:")), kWait);
    QCOMPARE(m_site.logins().size(), 1);
    QCOMPARE(m_site.logins().first().password, kLoginPassword);

    sendMoodMail();
    // The server took the typed password and the mail; the log is written
    // when the connection closes.
    QTRY_COMPARE_WITH_TIMEOUT(server.countOf("MAIL 1"), 1, kWait);
    QCOMPARE(server.countOf("AUTH-OK"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.path("MailLog.txt")), kWait);

    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));
    QCOMPARE(program->exitCode(), 0);

    const QStringList files = folder.allFiles();
    // What the run must have left, so that the scan has something to read.
    for (const QString& name :
         {folder.path("MailLog.txt"), folder.databasePath(), folder.configPath()})
        QVERIFY2(files.contains(name), qPrintable(name));
    QVERIFY(folder.log().contains(QStringLiteral("sendmail finish")));
    QVERIFY(folder.errorOutput().contains(QStringLiteral("sendmail finish")));

    QList<SecretScan::Secret> secrets = {{kLoginPassword, QStringLiteral("login password")},
                                         {kMailPassword, QStringLiteral("mail password")}};
    for (const auto& [name, password] : kSavedAccounts)
        secrets.append({password, QStringLiteral("saved password of ") + name});
    QStringList leaks = SecretScan::leaksInFiles(files, secrets);
    leaks << SecretScan::leaksIn(QStringLiteral("standard error"), folder.errorOutput().toUtf8(),
                                 secrets);
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
}

PINDOR_TEST_MAIN(TestSecretScan)
#include "tst_secretscan.moc"
