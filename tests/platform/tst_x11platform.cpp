// The X11 backend against a real X server with a window manager.
#include "TestRunner.h"
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include "TestSupport.h"

// Xlib's macros (None, Bool, ...) must come after every Qt header.
#include "platform/Platform.h"
#include "platform/x11/X11Platform.h"
#include "platform/x11/XDisplay.h"

#include <unistd.h>

using platform::Point;

namespace {

// Keeps the screen position of the latest press. The value (-1, -1) stands for no press yet, which
// no click in these tests can produce.
class PressRecorder : public QWidget
{
public:
    QPoint lastPress{-1, -1};

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        lastPress = event->globalPosition().toPoint();
    }
};

// Pixels take four bytes in the order blue, green, red and a fourth that is ignored here; rows
// follow one another without padding. In an image 50 wide, (30, 40) starts at byte (40 * 50 + 30)
// * 4 = 8120. The point must lie inside the image.
QColor pixelAt(const platform::ScreenImage& image, int x, int y)
{
    const uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    return QColor(p[2], p[1], p[0]);
}

// The window manager keeps this list from bottom to top, so the last entry is the highest window;
// an empty list gives None. The list changes some time after a request, so callers waiting for a
// change must poll.
Window topOfStack()
{
    platform::XDisplay display;
    const auto stack = display.windowList(display.root(), "_NET_CLIENT_LIST_STACKING");
    return stack.empty() ? None : stack.back();
}

std::string titleOf(const QString& text)
{
    return text.toStdString();
}

} // namespace

// Showing, activating and restacking all pass through the window manager and finish later.
// Expected changes are therefore polled with the QTRY macros, while "nothing happened" needs a
// fixed wait before the check.
class TestX11Platform : public QObject
{
    Q_OBJECT

private slots:
    void cutsTitlesToUtf16Units_data();
    void cutsTitlesToUtf16Units();
    void foregroundIsOurWindow();
    void foregroundIsAnotherProgram();
    void processFileNameOfUnknownProcessIsEmpty();
    void raiseKeepsTheTopWindow();
    void raiseUnknownTitleFails();
    void raiseTakesTheHigherOfTwins();
    void raiseNeverMatchesUntitledWindow();
    void clickLandsWhereAsked();
    void captureBlacksOutOffScreenParts();
    void captureOfNothingIsEmpty();

private:
    platform::Platform& m_platform = platform::instance();
};

void TestX11Platform::cutsTitlesToUtf16Units_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("units");
    QTest::newRow("short") << QString("试用 title") << 8;
    QTest::newRow("ascii over the limit") << QString(300, QChar('x')) << 259;
    // Each of these characters takes three bytes in UTF-8 but one UTF-16 unit. The cut text has
    // 777 bytes, so a limit counted in bytes would cut far too early.
    QTest::newRow("cjk over the limit") << QString(300, QChar(0x8bd5)) << 259;
    // A character outside the BMP takes two units and is never split.
    QTest::newRow("pair across the limit")
        << QString(258, QChar('x')) + QString::fromUtf8("😀") << 258;
    // 257 units plus the pair make exactly 259, so the pair stays and only the "z" is dropped.
    QTest::newRow("pair at the limit") << QString(257, QChar('x')) + QString::fromUtf8("😀z") << 259;
}

void TestX11Platform::cutsTitlesToUtf16Units()
{
    QFETCH(QString, title);
    QFETCH(int, units);
    const std::string cut = platform::cutToUtf16Units(title.toStdString(), 259);
    const QString back = QString::fromStdString(cut);
    QCOMPARE(back.size(), units);
    // The length alone would not show which part was kept; it must be the beginning, unchanged.
    QCOMPARE(back, title.left(units));
}

void TestX11Platform::foregroundIsOurWindow()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("平台 front window"));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(QString::fromStdString(m_platform.foregroundWindowTitle()), window.windowTitle());
    QCOMPARE(m_platform.foregroundProcessId(), static_cast<uint32_t>(getpid()));
    // The expected name is that of the executable file without its folder.
    QCOMPARE(QString::fromStdString(m_platform.processFileName(getpid())),
             QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

// Uses a second process, so the title and process id can't come from anything the test's own
// process knows about its windows.
void TestX11Platform::foregroundIsAnotherProgram()
{
    QProcess other;
    const QString title = QStringLiteral("another program's window");
    other.start(QCoreApplication::applicationDirPath() + "/pindor_testwindow", {title});
    QVERIFY(other.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(m_platform.foregroundWindowTitle()), title,
                              10000);
    QCOMPARE(m_platform.foregroundProcessId(), static_cast<uint32_t>(other.processId()));
    QCOMPARE(m_platform.processFileName(m_platform.foregroundProcessId()),
             std::string("pindor_testwindow"));
    // The window program doesn't end by itself. Waiting for its end keeps its window from
    // lingering into the next test.
    other.kill();
    other.waitForFinished();
}

void TestX11Platform::processFileNameOfUnknownProcessIsEmpty()
{
    QVERIFY(m_platform.processFileName(0).empty());
    // The number is far above any process id that Linux hands out, so no running process can have
    // it.
    QVERIFY(m_platform.processFileName(0x7ffffff0u).empty());
}

// When the window with the title is already on top, raising reports false and changes nothing, the
// same answer as for a title that isn't found.
void TestX11Platform::raiseKeepsTheTopWindow()
{
    QWidget lower;
    lower.setWindowTitle(QStringLiteral("lower one"));
    lower.show();
    QVERIFY(QTest::qWaitForWindowActive(&lower));
    QWidget top;
    top.setWindowTitle(QStringLiteral("top one"));
    top.show();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    QTRY_COMPARE(topOfStack(), static_cast<Window>(top.winId()));

    QVERIFY(!m_platform.raiseWindowByTitle(titleOf(top.windowTitle())));
    // Gives an unwanted restacking time to show. Polling would succeed at once, before the window
    // manager had done anything.
    QTest::qWait(300);
    QCOMPARE(topOfStack(), static_cast<Window>(top.winId()));
    QVERIFY(top.isActiveWindow());
}

void TestX11Platform::raiseUnknownTitleFails()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("some window"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(!m_platform.raiseWindowByTitle("no window has this title"));
}

void TestX11Platform::raiseTakesTheHigherOfTwins()
{
    QWidget lowerTwin;
    QWidget higherTwin;
    QWidget other;
    lowerTwin.setWindowTitle(QStringLiteral("twin"));
    higherTwin.setWindowTitle(QStringLiteral("twin"));
    other.setWindowTitle(QStringLiteral("in front"));
    // Waiting for each window before showing the next fixes the stacking order from bottom to top:
    // lowerTwin, higherTwin, other.
    for (QWidget* window : {&lowerTwin, &higherTwin, &other}) {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QTRY_COMPARE(topOfStack(), static_cast<Window>(other.winId()));

    QVERIFY(m_platform.raiseWindowByTitle("twin"));
    QTRY_COMPARE(topOfStack(), static_cast<Window>(higherTwin.winId()));
    QTRY_VERIFY(higherTwin.isActiveWindow());
    QVERIFY(!lowerTwin.isActiveWindow());

    // It stays above the others even when another window is activated.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::qWait(200);
    QCOMPARE(topOfStack(), static_cast<Window>(higherTwin.winId()));
}

void TestX11Platform::raiseNeverMatchesUntitledWindow()
{
    // This connection must stay open while the window is needed, because the X server destroys a
    // client's windows when its connection closes.
    platform::XDisplay display;
    // Made directly with Xlib and given no title, so an empty search text has something it could
    // wrongly match.
    const Window untitled =
        XCreateSimpleWindow(display.get(), display.root(), 50, 50, 120, 80, 0, 0, 0);
    XMapWindow(display.get(), untitled);
    // Sends the queued requests and waits until the server has handled them, so the untitled
    // window is mapped before the titled one appears.
    XSync(display.get(), False);

    QWidget front;
    front.setWindowTitle(QStringLiteral("titled front"));
    front.show();
    QVERIFY(QTest::qWaitForWindowActive(&front));
    QTRY_COMPARE(topOfStack(), static_cast<Window>(front.winId()));

    QVERIFY(!m_platform.raiseWindowByTitle(""));
    QTest::qWait(200);
    QCOMPARE(topOfStack(), static_cast<Window>(front.winId()));
    XDestroyWindow(display.get(), untitled);
    XSync(display.get(), False);
}

void TestX11Platform::clickLandsWhereAsked()
{
    PressRecorder target;
    // Without a frame the geometry is that of the visible window, and staying on top keeps others
    // from taking the click. The window covers x from 100 to 499 and y from 120 to 419, so (321,
    // 234) is well inside.
    target.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    target.setGeometry(100, 120, 400, 300);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));

    QVERIFY(m_platform.click(Point{321, 234}));
    QTRY_COMPARE(target.lastPress, QPoint(321, 234));
    // The cursor must remain where the click was made, not return to its earlier place.
    const Point cursor = m_platform.cursorPosition();
    QCOMPARE(QPoint(cursor.x, cursor.y), QPoint(321, 234));
}

void TestX11Platform::captureBlacksOutOffScreenParts()
{
    // Known colours in two corners of the 1280x800 screen.
    auto topLeft = TestSupport::colouredWindow(QRect(0, 0, 60, 60), QColor(250, 20, 30));
    auto bottomRight = TestSupport::colouredWindow(QRect(1220, 740, 60, 60), QColor(10, 200, 40));
    QVERIFY(QTest::qWaitForWindowExposed(topLeft.get()));
    QVERIFY(QTest::qWaitForWindowExposed(bottomRight.get()));

    // Repeats the capture until the window's colour has reached the screen. Pixel (30, 40) of an
    // area starting at (-20, -30) is screen point (10, 10).
    QTRY_COMPARE(pixelAt(m_platform.captureScreen({-20, -30, 50, 50}), 30, 40),
                 QColor(250, 20, 30));
    const platform::ScreenImage corner = m_platform.captureScreen({-20, -30, 50, 50});
    QCOMPARE(corner.width, 50);
    QCOMPARE(corner.height, 50);
    QCOMPARE(corner.pixels.size(), std::size_t(50 * 50 * 4));
    QCOMPARE(pixelAt(corner, 5, 5), QColor(Qt::black));
    // This is screen point (25, -20): x is on the screen but y is above it, so each direction has
    // to be clipped. Pixel (20, 30), checked next, is the screen's first point, (0, 0).
    QCOMPARE(pixelAt(corner, 45, 10), QColor(Qt::black));
    QCOMPARE(pixelAt(corner, 20, 30), QColor(250, 20, 30));

    // Only the first 30 columns and rows are on the screen. Pixel (10, 10) is screen point (1260,
    // 780), inside the green window; (40, 10) lies to the right of the screen and (10, 40) below
    // it.
    const platform::ScreenImage far = m_platform.captureScreen({1250, 770, 100, 100});
    QCOMPARE(pixelAt(far, 10, 10), QColor(10, 200, 40));
    QCOMPARE(pixelAt(far, 40, 10), QColor(Qt::black));
    QCOMPARE(pixelAt(far, 10, 40), QColor(Qt::black));
    // Steps through the fourth byte of each pixel, which must be 0 both on and off the screen.
    for (std::size_t i = 3; i < far.pixels.size(); i += 4)
        QCOMPARE(far.pixels[i], uint8_t(0));

    const platform::ScreenImage outside = m_platform.captureScreen({2000, 2000, 8, 8});
    QVERIFY(std::all_of(outside.pixels.begin(), outside.pixels.end(),
                        [](uint8_t b) { return b == 0; }));
}

// A width of 0 is enough to give an empty image, even though the height is 5.
void TestX11Platform::captureOfNothingIsEmpty()
{
    const platform::ScreenImage none = m_platform.captureScreen({10, 10, 0, 5});
    QCOMPARE(none.width, 0);
    QVERIFY(none.pixels.empty());
}

PINDOR_TEST_MAIN(TestX11Platform)
#include "tst_x11platform.moc"
