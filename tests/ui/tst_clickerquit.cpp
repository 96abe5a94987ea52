// Quitting while the clicker works, as a process: the program ends at once
// and no click lands after the quit on whatever lay under the main window.
#include "ProgramFolder.h"
#include "TestRunner.h"
#include "persistence/ConfigStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Spread under the program's window: every press it sees came after that
// window had gone.
class Witness : public QWidget
{
public:
    Witness() : QWidget(nullptr, Qt::FramelessWindowHint) {}
    int presses() const { return m_presses; }

protected:
    void mousePressEvent(QMouseEvent*) override { ++m_presses; }

private:
    int m_presses = 0;
};

constexpr int kQuitLimitMs = 2000;

} // namespace

class TestClickerQuit : public QObject
{
    Q_OBJECT

private slots:
    void quitStopsTheClicker_data();
    void quitStopsTheClicker();
};

void TestClickerQuit::quitStopsTheClicker_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The apply click lands after about a second; the change test then waits.
    QTest::newRow("during the apply sequence") << QStringList{"sequence", "1600"};
    // The click would come a second after its request, the window long gone.
    QTest::newRow("before a waiting click") << QStringList{"click", "640", "400", "300"};
}

void TestClickerQuit::quitStopsTheClicker()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    const QString program = folder.filePath("pindor_quitwhileclicking");
    QVERIFY(QFile::copy(QStringLiteral(PINDOR_QUIT_HELPER), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(
        QFile::copy(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"), folder.filePath("cxauto.xdv")));
    ProgramFolder::pointConfigAtClosedPort(folder.filePath("cxauto.xdv"));
    // The clicks with the real pointer.
    ConfigStore::writeValue(folder.filePath("cxauto.xdv"), QStringLiteral("main/showcursor"),
                            QStringLiteral("1"));
    // The clicker's lines go to the log while it ends.
    QFile marker(folder.filePath("debug"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    Witness witness;
    witness.setGeometry(0, 0, 1280, 800);
    witness.show();
    QVERIFY(QTest::qWaitForWindowExposed(&witness));

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", folder.filePath("data"));
    // The single-instance lock of this copy alone.
    env.insert("XDG_RUNTIME_DIR", folder.path());
    // The entry reads the command line as the program's own: the helper's
    // work comes through the environment.
    env.insert("PINDOR_QUIT_TEST", arguments.join(QLatin1Char(' ')));
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(program, {});
    QVERIFY2(helper.waitForStarted(), qPrintable(helper.errorString()));
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += helper.readAllStandardOutput()).contains("quitting"),
                             30000);

    QElapsedTimer sinceQuit;
    sinceQuit.start();
    QTRY_VERIFY_WITH_TIMEOUT(helper.state() == QProcess::NotRunning, 10000);
    QVERIFY2(sinceQuit.elapsed() < kQuitLimitMs, qPrintable(QString::number(sinceQuit.elapsed())));
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    // A late click would have needed about a second more.
    QTest::qWait(1500);
    QCOMPARE(witness.presses(), 0);
}

PINDOR_TEST_MAIN(TestClickerQuit)
#include "tst_clickerquit.moc"
