// The end-of-run notice where the desktop has a notification service: the
// program, as a child process, announces and quits on sigAnnounced as a run
// does; a notification server of the test's own, on a private session bus,
// records what it was handed. The notice must be there after the program
// has gone.
#include "TestRunner.h"
#include "persistence/ConfigValues.h"
#include "ui/RunNotifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QVariantMap>

#include <optional>

namespace {

const char kAnnounceMode[] = "--announce";
const QString kTitle = QStringLiteral("自动试用完成");
const QStringList kLines = {QStringLiteral("甲<乙>: 成功2 失败0 跳过1"),
                            QStringLiteral("丙: 登录失败")};

// Child mode: what a run does at its end, with the summary mail off.
int announceAndQuit()
{
    G_MAIL_SUMMARY = 0;
    RunNotifier notifier;
    QObject::connect(
        &notifier, &RunNotifier::sigAnnounced, qApp, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    notifier.announce(kTitle, kLines);
    return QApplication::exec();
}

// A dbus-daemon of the test's own, listening in a temporary folder.
class PrivateBus
{
public:
    bool start(const QString& folder)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return false;
        m_daemon.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1",
                                "--address=unix:path=" + folder + "/bus"});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
            return false;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

struct Notice
{
    QString application;
    QString summary;
    QString body;
    int timeoutMs = 0;
    QDateTime received;
};

} // namespace

// The test's own notification service: it answers as a desktop's does and
// keeps every notice it was handed. It lives as long as the test, not the program.
class NoticeServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NoticeServer(QStringList capabilities) : m_capabilities(std::move(capabilities)) {}
    QList<Notice> notices;
    QList<uint> closed;

public slots:
    QStringList GetCapabilities() { return m_capabilities; }
    uint Notify(const QString& application, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int timeoutMs)
    {
        notices.append({application, summary, body, timeoutMs, QDateTime::currentDateTime()});
        return uint(notices.size());
    }
    void CloseNotification(uint id) { closed.append(id); }

private:
    QStringList m_capabilities;
};

class TestRunNotifierDbus : public QObject
{
    Q_OBJECT

private slots:
    void noticeOutlivesTheProgram_data();
    void noticeOutlivesTheProgram();
    void withoutServiceTheRunEndsAtOnce();

private:
    // Runs the child on `bus` until it quits; its exit code, and when it ended.
    int runChild(const QString& busAddress, QDateTime* ended, qint64* tookMs);
};

int TestRunNotifierDbus::runChild(const QString& busAddress, QDateTime* ended, qint64* tookMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    // No tray there: a notice the bus does not take is only logged.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QSignalSpy finished(&child, &QProcess::finished);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                TestRunner::childArguments({QLatin1String(kAnnounceMode)}));
    // The event loop must run meanwhile: this process is the notification service.
    while (finished.isEmpty() && clock.elapsed() < 2 * RunNotifier::kMessageMs)
        QTest::qWait(20);
    if (finished.isEmpty()) {
        child.kill();
        child.waitForFinished();
        return -2;
    }
    *ended = QDateTime::currentDateTime();
    *tookMs = clock.elapsed();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

void TestRunNotifierDbus::noticeOutlivesTheProgram_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");
    QTest::newRow("service without markup")
        << QStringList{"body"} << kLines.join(QLatin1Char('\n'));
    // Such a service would read "<乙>" as a tag.
    QTest::newRow("service reading markup")
        << QStringList{"body", "body-markup"} << kLines.join(QLatin1Char('\n')).toHtmlEscaped();
}

void TestRunNotifierDbus::noticeOutlivesTheProgram()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);
    QTemporaryDir folder;
    PrivateBus bus;
    if (!bus.start(folder.path()))
        QSKIP(
            "dbus-daemon cannot run here (Debian package dbus-daemon; scripts/setup installs it)");
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), "notices");
    const auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus("notices"); });
    NoticeServer server(capabilities);
    QVERIFY(connection.registerObject("/org/freedesktop/Notifications", &server,
                                      QDBusConnection::ExportAllSlots));
    QVERIFY(connection.registerService("org.freedesktop.Notifications"));

    QDateTime ended;
    qint64 tookMs = 0;
    QCOMPARE(runChild(bus.address(), &ended, &tookMs), 0);

    QCOMPARE(server.notices.size(), 1);
    const Notice& notice = server.notices.first();
    QCOMPARE(notice.application, QStringLiteral("pindor"));
    QCOMPARE(notice.summary, kTitle);
    QCOMPARE(notice.body, body);
    QCOMPARE(notice.timeoutMs, RunNotifier::kMessageMs);
    // The program did not wait out the notice: the service shows it on.
    QVERIFY2(tookMs < RunNotifier::kMessageMs, qPrintable(QString::number(tookMs)));
    QVERIFY(notice.received.addMSecs(notice.timeoutMs) > ended);
    QVERIFY(server.closed.isEmpty());
}

// A bus without a notification service: nothing is handed over, nothing
// waits (no tray either), and the run ends.
void TestRunNotifierDbus::withoutServiceTheRunEndsAtOnce()
{
    QTemporaryDir folder;
    PrivateBus bus;
    if (!bus.start(folder.path()))
        QSKIP(
            "dbus-daemon cannot run here (Debian package dbus-daemon; scripts/setup installs it)");
    QDateTime ended;
    qint64 tookMs = 0;
    QCOMPARE(runChild(bus.address(), &ended, &tookMs), 0);
    QVERIFY2(tookMs < RunNotifier::kMessageMs, qPrintable(QString::number(tookMs)));
}

namespace {

int runTest(int argc, char* argv[])
{
    if (argc >= 2 && qstrcmp(argv[1], kAnnounceMode) == 0) {
        QApplication app(argc, argv);
        return announceAndQuit();
    }
    QCoreApplication app(argc, argv);
    TestRunNotifierDbus test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

PINDOR_TEST_ENTRY(TestRunNotifierDbus, runTest)

#include "tst_runnotifierdbus.moc"
