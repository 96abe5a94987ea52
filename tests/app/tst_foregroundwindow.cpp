#include "TestRunner.h"
#include "app/ForegroundWindow.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QWidget>

class TestForegroundWindow : public QObject
{
    Q_OBJECT

private slots:
    void foregroundOfOurWindow();
    void foregroundOfAnotherProgram();
    void longTitleIsCut();
    void raiseBringsTheWindowToFront();
};

void TestForegroundWindow::foregroundOfOurWindow()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("PindorV5.4.2"));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(ForegroundWindow::foregroundTitle(), QStringLiteral("PindorV5.4.2"));
    const QString ours = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QCOMPARE(ForegroundWindow::foregroundProcessName().toLower(), ours.toLower());
}

void TestForegroundWindow::foregroundOfAnotherProgram()
{
    QProcess other;
    other.start(QCoreApplication::applicationDirPath() + "/pindor_testwindow", {"其他程序"});
    QVERIFY(other.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(ForegroundWindow::foregroundTitle(), QStringLiteral("其他程序"),
                              10000);
    QCOMPARE(ForegroundWindow::foregroundProcessName(), QStringLiteral("pindor_testwindow"));
    QVERIFY(ForegroundWindow::processName(0).isEmpty());
    other.kill();
    other.waitForFinished();
}

void TestForegroundWindow::longTitleIsCut()
{
    QWidget window;
    window.setWindowTitle(QString(200, QChar(0x8bd5)) + QString(100, QChar('x')));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(ForegroundWindow::foregroundTitle(), window.windowTitle().left(259));
}

void TestForegroundWindow::raiseBringsTheWindowToFront()
{
    QWidget wanted;
    wanted.setWindowTitle(QStringLiteral("主窗口"));
    wanted.show();
    QVERIFY(QTest::qWaitForWindowActive(&wanted));
    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    cover.show();
    cover.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&cover));

    QVERIFY(ForegroundWindow::raiseWindowByTitle(QStringLiteral("主窗口")));
    QTRY_COMPARE(ForegroundWindow::foregroundTitle(), QStringLiteral("主窗口"));
    QVERIFY(!ForegroundWindow::raiseWindowByTitle(QStringLiteral("主窗口")));
}

PINDOR_TEST_MAIN(TestForegroundWindow)
#include "tst_foregroundwindow.moc"
