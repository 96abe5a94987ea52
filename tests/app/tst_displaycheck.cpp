// Whether the platform plugin the program will use can find a display,
// decided from the environment before the application object exists.
#include "TestRunner.h"
#include "app/DisplayCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Hand-built environments go to DisplayCheck, and its verdict and message are compared with what
// each case expects, so the variables of the session running the test play no part. A hasDisplay
// row lists NAME=value strings, says whether a Wayland socket file is put into the runtime folder,
// and gives the expected answer. textNamesWhatIsMissing checks the wording for one plugin and for
// a list of two. The guiless main creates a QCoreApplication, so the test itself needs no display.
class TestDisplayCheck : public QObject
{
    Q_OBJECT

private slots:
    void hasDisplay_data();
    void hasDisplay();
    void textNamesWhatIsMissing();
};

void TestDisplayCheck::hasDisplay_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("waylandSocket");
    QTest::addColumn<bool>("expected");
    QTest::newRow("X11 session") << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:0"} << false
                                 << true;
    QTest::newRow("no desktop session") << QStringList{"QT_QPA_PLATFORM=xcb"} << false << false;
    QTest::newRow("DISPLAY empty")
        << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY="} << false << false;
    QTest::newRow("Qt's default plugin is X11") << QStringList() << false << false;
    // The program asks for X11 even on Wayland: XWayland's DISPLAY is what counts.
    QTest::newRow("Wayland only, X11 chosen")
        << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"} << false << false;
    QTest::newRow("the user chose Wayland")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-0"} << false << true;
    QTest::newRow("Wayland's default socket")
        << QStringList{"QT_QPA_PLATFORM=wayland"} << true << true;
    QTest::newRow("Wayland without a socket")
        << QStringList{"QT_QPA_PLATFORM=wayland"} << false << false;
    // One usable entry is enough: this row makes no wayland-0 file, but DISPLAY=:1 satisfies xcb.
    QTest::newRow("a fallback list")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:1"} << false << true;
    QTest::newRow("plugin options") << QStringList{"QT_QPA_PLATFORM=xcb:nograb"} << false << false;
    QTest::newRow("offscreen needs none")
        << QStringList{"QT_QPA_PLATFORM=offscreen"} << false << true;
}

void TestDisplayCheck::hasDisplay()
{
    QFETCH(QStringList, variables);
    QFETCH(bool, waylandSocket);
    QFETCH(bool, expected);
    // A new folder for each row, so a socket file made for one row cannot be found by the next.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    if (waylandSocket) {
        // Only its presence is looked at.
        QFile socket(runtime.filePath("wayland-0"));
        QVERIFY(socket.open(QIODevice::WriteOnly));
    }
    QProcessEnvironment env;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // The split is at the first '='. "DISPLAY=" therefore gives a variable that is set but empty,
    // which is a different case from one that is absent.
    for (const QString& variable : variables)
        env.insert(variable.section('=', 0, 0), variable.section('=', 1));
    QCOMPARE(DisplayCheck::hasDisplay(env), expected);
}

void TestDisplayCheck::textNamesWhatIsMissing()
{
    QProcessEnvironment env;
    // With nothing set the text must name xcb, the plugin assumed when none is chosen.
    QCOMPARE(DisplayCheck::missingText(env),
             QStringLiteral("pindor 找不到桌面显示(xcb 需要 DISPLAY)，本次启动结束"));
    env.insert("QT_QPA_PLATFORM", "wayland;xcb");
    QCOMPARE(DisplayCheck::missingText(env),
             QStringLiteral("pindor 找不到桌面显示(wayland 需要 WAYLAND_DISPLAY, xcb 需要 "
                            "DISPLAY)，本次启动结束"));
}

PINDOR_TEST_GUILESS_MAIN(TestDisplayCheck)
#include "tst_displaycheck.moc"
