// The guard that keeps the tests on this machine: requests for an outside
// address are refused and recorded, whichever part of Qt makes them, and a
// run that leaves one behind fails, also for a program the test starts;
// loopback traffic passes untouched.
#include "NetworkGuard.h"
#include "ProgramFolder.h"
#include "TestRunner.h"
#include "practice/TrialSite.h"
#include "trial/TrialView.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineView>

#include <memory>

namespace {

// A documentation address: nothing answers there, and no test may try.
const QString kOutside = QStringLiteral("192.0.2.1");
// Milliseconds, as an upper limit: the waits end as soon as their condition holds.
constexpr int kWait = 20000;
// Set only for the child run, where it enables leaveAnAttempt() and makes cleanup() keep the
// recorded attempts.
const char* const kChildVariable = "PINDOR_NETWORK_GUARD_CHILD";

} // namespace

class TestNetworkGuard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void outsideRequestsAreRefused_data();
    void outsideRequestsAreRefused();
    void loopbackPassesByTheGuard();
    void aStartedProgramIsGuarded();
    void aRunThatReachedOutFails();
    void leaveAnAttempt();

private:
    // Waits until the guard has refused `target`; true when it did.
    bool refused(const QString& target);

    // Attempts taken from the guard during the current test or data row. They add up over the
    // polls of refused() and serve as the message when a check fails.
    QStringList m_seen;
};

void TestNetworkGuard::cleanup()
{
    // Qt Test calls this after every data row as well, so a row cannot pass on an address seen by
    // the one before.
    m_seen.clear();
    // Late repeats of a refused request; the child keeps its attempt for the guard.
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        NetworkGuard::takeAttempts();
}

bool TestNetworkGuard::refused(const QString& target)
{
    return QTest::qWaitFor(
        [&] {
            m_seen += NetworkGuard::takeAttempts();
            return m_seen.contains(target);
        },
        kWait);
}

// The URLs carry no port, so the port column must hold the default of the scheme: 80 for http, 443
// for https. The socket row has no scheme and connects to its port directly.
void TestNetworkGuard::outsideRequestsAreRefused_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("port");
    QTest::newRow("network access, http") << "access"
                                          << "http" << 80;
    QTest::newRow("network access, https") << "access"
                                           << "https" << 443;
    QTest::newRow("tcp socket") << "socket"
                                << "" << 25;
    QTest::newRow("web view, default profile") << "view"
                                               << "http" << 80;
    QTest::newRow("web view, default profile, https") << "view"
                                                      << "https" << 443;
    QTest::newRow("trial view, own profile") << "trial view"
                                             << "https" << 443;
}

void TestNetworkGuard::outsideRequestsAreRefused()
{
    QFETCH(QString, way);
    QFETCH(QString, scheme);
    QFETCH(int, port);
    const QUrl url(QStringLiteral("%1://%2/login").arg(scheme, kOutside));
    QNetworkAccessManager access;
    std::unique_ptr<QNetworkReply> reply;
    QTcpSocket socket;
    std::unique_ptr<QWebEngineView> view;
    if (way == QLatin1String("access")) {
        reply.reset(access.get(QNetworkRequest(url)));
    } else if (way == QLatin1String("socket")) {
        socket.connectToHost(kOutside, quint16(port));
    } else {
        view.reset(way == QLatin1String("view") ? new QWebEngineView : new TrialView);
        view->load(url);
    }
    QVERIFY2(refused(QStringLiteral("%1:%2").arg(kOutside).arg(port)),
             qPrintable(m_seen.join(QLatin1Char(' '))));
    if (reply) {
        QTRY_VERIFY(reply->isFinished());
        QVERIFY(reply->error() != QNetworkReply::NoError);
    }
}

void TestNetworkGuard::loopbackPassesByTheGuard()
{
    TrialSite site;
    QVERIFY(site.start());
    QNetworkAccessManager access;
    std::unique_ptr<QNetworkReply> reply(access.get(QNetworkRequest(QUrl(site.loginUrl()))));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kWait);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    TrialView view;
    QSignalSpy finished(&view, &TrialView::loadFinished);
    view.load(site.url(QStringLiteral("/list.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWait);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(view.url().toString().startsWith(site.baseUrl()));
    QCOMPARE(NetworkGuard::takeAttempts(), QStringList());
}

void TestNetworkGuard::aStartedProgramIsGuarded()
{
    // The program inherits the guard through its environment.
    ProgramFolder folder;
    const QString outside = QStringLiteral("http://%1/login").arg(kOutside);
    // Both start addresses lead outside, so the program makes the attempt by itself, without any
    // input.
    folder.set(QStringLiteral("main/lurl"), outside);
    folder.set(QStringLiteral("main/shouurl"), outside);
    QProcess* program = folder.start(this);
    QVERIFY(program->waitForStarted());
    // The result is kept and checked after the kill: a failing QVERIFY2 returns at once and would
    // leave the program running.
    const bool caught = refused(kOutside + QStringLiteral(":80"));
    program->kill();
    program->waitForFinished();
    QVERIFY2(caught, qPrintable(m_seen.join(QLatin1Char(' '))));
}

void TestNetworkGuard::aRunThatReachedOutFails()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                TestRunner::childArguments({QStringLiteral("leaveAnAttempt")}));
    QVERIFY(child.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The test function itself passed; only the guard fails the run.
    QVERIFY2(child.exitCode() != 0, qPrintable(errors));
    QVERIFY2(errors.contains(kOutside + QStringLiteral(":80")), qPrintable(errors));
    QVERIFY(QString::fromLocal8Bit(child.readAllStandardOutput())
                .contains(QStringLiteral("PASS   : TestNetworkGuard::leaveAnAttempt()")));
}

void TestNetworkGuard::leaveAnAttempt()
{
    // In an ordinary run this skips before any request, so the suite does not fail by its own
    // attempt.
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        QSKIP("only as the child of aRunThatReachedOutFails");
    QNetworkAccessManager access;
    std::unique_ptr<QNetworkReply> reply(
        access.get(QNetworkRequest(QUrl(QStringLiteral("http://%1/").arg(kOutside)))));
    // Waits for the refusal, so that the attempt is on record before the run ends. Nothing here
    // takes it back.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kWait);
}

PINDOR_TEST_MAIN(TestNetworkGuard)
#include "tst_networkguard.moc"
