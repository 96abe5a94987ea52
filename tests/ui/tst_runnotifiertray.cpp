// The notice at the end of a run on a real X server, without a desktop
// notification service: without a tray (openbox has none) it is only
// logged; with a tray it shows as a message of the program's tray icon, and
// the run may end only once the message has been shown for its time.
#include "DebugCapture.h"
#include "TestRunner.h"
#include "persistence/ConfigValues.h"
#include "ui/RunNotifier.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>

// Xlib's macros must come after every Qt header.
#include "platform/x11/XDisplay.h"

namespace {

// A stand-in for a desktop's tray (none is installed here): it owns the
// tray selection of screen 0 and announces itself as the tray manager, which
// is what Qt looks for. It docks nothing.
class StandInTray
{
public:
    bool start()
    {
        if (!m_display)
            return false;
        Display* display = m_display.get();
        const Atom selection = m_display.atom("_NET_SYSTEM_TRAY_S0");
        m_window = XCreateSimpleWindow(display, m_display.root(), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, selection, m_window, CurrentTime);
        if (XGetSelectionOwner(display, selection) != m_window)
            return false;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_display.root();
        event.xclient.message_type = m_display.atom("MANAGER");
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = static_cast<long>(selection);
        event.xclient.data.l[2] = static_cast<long>(m_window);
        XSendEvent(display, m_display.root(), False, StructureNotifyMask, &event);
        XFlush(display);
        return true;
    }
    ~StandInTray()
    {
        if (m_window)
            XDestroyWindow(m_display.get(), m_window);
    }

private:
    platform::XDisplay m_display;
    Window m_window = 0;
};

// Qt's own message bubble of an X11 tray icon.
QWidget* shownBubble()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), "QBalloonTip") == 0)
            return widget;
    }
    return nullptr;
}

QString textsOf(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

class TestRunNotifierTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutTrayOnlyLogs();
    void trayShowsTheNotice();
};

void TestRunNotifierTray::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // A desktop's own notification service would take the notice instead.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pindor-test-bus");
    // No summary mail here: the mailbox is not configured.
    G_MAIL_SUMMARY = 0;
}

void TestRunNotifierTray::withoutTrayOnlyLogs()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    RunNotifier notifier;
    QSignalSpy announced(&notifier, &RunNotifier::sigAnnounced);
    DebugCapture capture;
    notifier.announce(QStringLiteral("同步到所有账号完成"),
                      {QStringLiteral("乙: 成功1 失败0 跳过0")});
    QTRY_COMPARE(announced.size(), 1);
    QVERIFY(!notifier.trayIcon());
    QTest::qWait(300);
    QVERIFY(!shownBubble());
    const QString debug = DebugCapture::lines().join(QLatin1Char('\n'));
    QVERIFY2(debug.contains(QStringLiteral("乙: 成功1 失败0 跳过0")), qPrintable(debug));
}

void TestRunNotifierTray::trayShowsTheNotice()
{
    StandInTray tray;
    QVERIFY(tray.start());
    QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    // Qt hears the manager's announcement a moment later; a message shown
    // before then never appeared here.
    QTest::qWait(500);

    RunNotifier notifier;
    constexpr int kNoticeMs = 2500;
    notifier.setNoticeMilliseconds(kNoticeMs);
    QSignalSpy announced(&notifier, &RunNotifier::sigAnnounced);
    QElapsedTimer clock;
    clock.start();
    notifier.announce(QStringLiteral("随机自动试用结束"),
                      {QStringLiteral("甲: 本次成功3"), QStringLiteral("丙: 本次成功0")});
    QTRY_VERIFY(shownBubble());
    QSystemTrayIcon* icon = notifier.trayIcon();
    QVERIFY(icon);
    QVERIFY(icon->isVisible());
    QVERIFY(!icon->icon().isNull());
    const QString texts = textsOf(shownBubble());
    QVERIFY2(texts.contains(QStringLiteral("随机自动试用结束")), qPrintable(texts));
    QVERIFY2(texts.contains(QStringLiteral("甲: 本次成功3")), qPrintable(texts));
    QVERIFY2(texts.contains(QStringLiteral("丙: 本次成功0")), qPrintable(texts));

    // A run quits on sigAnnounced, and the message goes with the program:
    // not before it has been shown for its time.
    while (clock.elapsed() < kNoticeMs - 500)
        QTest::qWait(50);
    QVERIFY(shownBubble());
    QVERIFY(announced.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 1, kNoticeMs + 5000);
    QVERIFY(clock.elapsed() >= kNoticeMs);
}

PINDOR_TEST_MAIN(TestRunNotifierTray)
#include "tst_runnotifiertray.moc"
