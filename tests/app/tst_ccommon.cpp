/*
 * Checks CCommon's view of the foreground window against real windows, both this process's own and
 * one of a helper program. Each test first waits for its window to become active, and titles are
 * compared with retries because the window system changes focus asynchronously. It therefore needs
 * a desktop session that grants focus.
 */
#include "app/CCommon.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QWidget>

class TestCCommon : public QObject
{
    Q_OBJECT

private slots:
    void foregroundOfOurWindow();
    void foregroundOfAnotherProgram();
    void longTitleIsCut();
    void raiseBringsTheWindowToFront();
};

void TestCCommon::foregroundOfOurWindow()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("PindorV5.4.2"));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(CCommon::foregroundTitle(), QStringLiteral("PindorV5.4.2"));
    // Taken from the running binary, so renaming the test does not break it; both sides are
    // lowered to ignore case.
    const QString ours = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QCOMPARE(CCommon::foregroundProcessName().toLower(), ours.toLower());
}

void TestCCommon::foregroundOfAnotherProgram()
{
    QProcess other;
    other.start(QCoreApplication::applicationDirPath() + "/pindor_testwindow", {"其他程序"});
    QVERIFY(other.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(CCommon::foregroundTitle(), QStringLiteral("其他程序"), 10000);
    QCOMPARE(CCommon::foregroundProcessName(), QStringLiteral("pindor_testwindow"));
    QVERIFY(CCommon::processName(0).isEmpty());
    other.kill();
    other.waitForFinished();
}

void TestCCommon::longTitleIsCut()
{
    QWidget window;
    window.setWindowTitle(QString(200, QChar(0x8bd5)) + QString(100, QChar('x')));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The title has 300 characters and 259 are expected back: all 200 Chinese ones and 59 of the
    // x. A cut counted in UTF-8 bytes would fail here.
    QTRY_COMPARE(CCommon::foregroundTitle(), window.windowTitle().left(259));
}

void TestCCommon::raiseBringsTheWindowToFront()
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

    QVERIFY(CCommon::raiseWindowByTitle(QStringLiteral("主窗口")));
    QTRY_COMPARE(CCommon::foregroundTitle(), QStringLiteral("主窗口"));
    // The same call on the window already in front must return false.
    QVERIFY(!CCommon::raiseWindowByTitle(QStringLiteral("主窗口")));
}

QTEST_MAIN(TestCCommon)
#include "tst_ccommon.moc"
