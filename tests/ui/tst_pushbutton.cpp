// The title-bar buttons under the real pointer of the test's X server.
#include "TestRunner.h"
#include "ui/PushButton.h"
#include "ui/TitleBar.h"

#include "XTestPointer.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// A screen position clear of the windows these tests open, used wherever the pointer must not
// hover over a button.
const QPoint kAway(1270, 790);
// Pointer button numbers as X counts them, not Qt::MouseButton values.
constexpr int kLeft = 1;
constexpr int kMiddle = 2;
constexpr int kRight = 3;
// Positions of the frames in the sprite, counted from the left.
constexpr int kNormal = 0;
constexpr int kHover = 1;
constexpr int kPressed = 2;

// Which of the sprite's four frames the button paints now; -1 for none.
int shownFrame(PushButton& button, const QString& spritePath)
{
    // Starts transparent and draws without the window background, so the sprite's own alpha
    // survives and the pixels can be compared exactly.
    QImage shown(button.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    button.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    // Both images need the same pixel format, or equal pictures could compare as different.
    const QImage sprite = QImage(spritePath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int frameWidth = sprite.width() / 4;
    for (int frame = 0; frame < 4; ++frame) {
        // The first equal frame wins, so the answer is only clear while the frames differ;
        // spriteFramesDifferAndFixTheSize checks that for the first three.
        if (sprite.copy(frame * frameWidth, 0, frameWidth, sprite.height()) == shown)
            return frame;
    }
    return -1;
}

QPoint centreOf(const QWidget& widget)
{
    return widget.mapToGlobal(widget.rect().center());
}

} // namespace

class TestPushButton : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void spriteFramesDifferAndFixTheSize_data();
    void spriteFramesDifferAndFixTheSize();
    void pressAndRelease_data();
    void pressAndRelease();
    void titleBarMinimiseButtonShowsMin();
    void titleBarCloseButtonQuits();

private:
    XTestPointer m_pointer;
};

void TestPushButton::init()
{
    // Without a pointer connection none of the clicks would arrive, so the test stops here.
    // Parking the pointer keeps a new button from starting in its hover state.
    QVERIFY(m_pointer.isOpen());
    m_pointer.moveTo(kAway);
}

void TestPushButton::cleanup()
{
    // Runs after a failed test too, so a button left pressed halfway cannot disturb the next test.
    m_pointer.releaseAll();
}

void TestPushButton::spriteFramesDifferAndFixTheSize_data()
{
    QTest::addColumn<QString>("sprite");
    QTest::addColumn<QSize>("spriteSize");
    QTest::newRow("minimise") << ":/image/sysButton/min_button.png" << QSize(132, 22);
    QTest::newRow("close") << ":/image/sysButton/close_button.png" << QSize(188, 22);
}

void TestPushButton::spriteFramesDifferAndFixTheSize()
{
    QFETCH(QString, sprite);
    QFETCH(QSize, spriteSize);
    const QImage image(sprite);
    QCOMPARE(image.size(), spriteSize);
    const int frameWidth = spriteSize.width() / 4;
    // Each state must look different, or the user sees no feedback.
    for (int a = 0; a < 3; ++a) {
        // Compares the pairs 0-1, 0-2 and 1-2, which are the normal, hover and pressed frames.
        for (int b = a + 1; b < 3; ++b)
            QVERIFY(image.copy(a * frameWidth, 0, frameWidth, 22) !=
                    image.copy(b * frameWidth, 0, frameWidth, 22));
    }

    PushButton button;
    button.loadPixmap(sprite);
    // Loading the sprite fixes the button to one frame, 33 x 22 for the minimise sprite.
    QCOMPARE(button.minimumSize(), QSize(frameWidth, spriteSize.height()));
    QCOMPARE(button.maximumSize(), QSize(frameWidth, spriteSize.height()));
    QCOMPARE(shownFrame(button, sprite), kNormal);
}

void TestPushButton::pressAndRelease_data()
{
    QTest::addColumn<QString>("sprite");
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<int>("frameWhilePressed");
    QTest::addColumn<int>("clicks");
    const QString minimise = QStringLiteral(":/image/sysButton/min_button.png");
    const QString close = QStringLiteral(":/image/sysButton/close_button.png");
    // Only the left button shows the pressed frame and clicks. The others must leave the button in
    // its hover frame with no click.
    QTest::newRow("minimise, left") << minimise << kLeft << kPressed << 1;
    QTest::newRow("close, left") << close << kLeft << kPressed << 1;
    QTest::newRow("minimise, right") << minimise << kRight << kHover << 0;
    QTest::newRow("close, right") << close << kRight << kHover << 0;
    QTest::newRow("close, middle") << close << kMiddle << kHover << 0;
}

void TestPushButton::pressAndRelease()
{
    QFETCH(QString, sprite);
    QFETCH(int, mouseButton);
    QFETCH(int, frameWhilePressed);
    QFETCH(int, clicks);

    PushButton button;
    button.loadPixmap(sprite);
    button.move(300, 300);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &PushButton::clicked);

    m_pointer.moveTo(centreOf(button));
    // Pointer events come through the X server with a delay, so the frame is polled instead of
    // read once.
    QTRY_COMPARE(shownFrame(button, sprite), kHover);

    m_pointer.press(mouseButton);
    // A fixed wait, as polling would pass at once for the right and middle buttons, whose expected
    // frame is already showing. It gives a wrong change time to appear.
    QTest::qWait(300);
    QCOMPARE(shownFrame(button, sprite), frameWhilePressed);
    QCOMPARE(clicked.count(), 0);

    m_pointer.release(mouseButton);
    if (clicks > 0)
        QTRY_COMPARE(clicked.count(), clicks);
    // Gives a second click, or an unwanted one from another button, time to arrive before the
    // final count.
    QTest::qWait(300);
    QCOMPARE(clicked.count(), clicks);
    for (const QList<QVariant>& arguments : std::as_const(clicked))
        QCOMPARE(arguments.value(0).toBool(), false);
    // The pointer is still over the button, so release goes back to hover and not to normal.
    QCOMPARE(shownFrame(button, sprite), kHover);

    m_pointer.moveTo(kAway);
    QTRY_COMPARE(shownFrame(button, sprite), kNormal);
}

void TestPushButton::titleBarMinimiseButtonShowsMin()
{
    TitleBar titleBar;
    titleBar.setTitle(QStringLiteral("标题 title"));
    titleBar.setGeometry(100, 100, 600, 20);
    titleBar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&titleBar));
    QCOMPARE(titleBar.height(), 20);
    QCOMPARE(titleBar.findChild<QLabel*>()->text(), QStringLiteral("标题 title"));

    const QList<PushButton*> buttons = titleBar.findChildren<PushButton*>();
    QCOMPARE(buttons.size(), 2);
    // Minimise comes first, then close, at the right end.
    QCOMPARE(buttons[0]->width(), 33);
    QCOMPARE(buttons[1]->width(), 47);
    QVERIFY(buttons[0]->x() < buttons[1]->x());
    QCOMPARE(buttons[1]->geometry().right(), titleBar.width() - 1 - 5);

    QSignalSpy showMin(&titleBar, &TitleBar::sigShowMin);
    QSignalSpy minClicked(buttons[0], &PushButton::clicked);
    m_pointer.click(centreOf(*buttons[0]), kRight);
    QTest::qWait(300);
    QCOMPARE(showMin.count(), 0);

    m_pointer.click(centreOf(*buttons[0]), kLeft);
    QTRY_COMPARE(showMin.count(), 1);
    QTest::qWait(300);
    QCOMPARE(showMin.count(), 1);
    QCOMPARE(minClicked.count(), 1);
}

void TestPushButton::titleBarCloseButtonQuits()
{
    TitleBar titleBar;
    titleBar.setGeometry(100, 100, 600, 20);
    titleBar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&titleBar));
    PushButton* closeButton = titleBar.findChildren<PushButton*>().value(1);
    QVERIFY(closeButton);

    // The event loop returns 0 only through quit(); the guard ends it with 2.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(10000);
    QTimer::singleShot(0, this, [&] { m_pointer.click(centreOf(*closeButton), kLeft); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

PINDOR_TEST_MAIN(TestPushButton)
#include "tst_pushbutton.moc"
