// The toolbar's image button under the real pointer of the test's X server.
#include "TestRunner.h"
#include "widgets/ToolButton.h"

#include "XTestPointer.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// A resting place well away from the button that the pointer test puts at 300,300, so a pointer
// parked here does not hover over it.
const QPoint kAway(1270, 790);
const QString kIcon = QStringLiteral(":/image/title/set.png");

// The highlight's alpha, or -1 when the colour or the colour groups disagree.
int highlightAlpha(const ToolButton& button)
{
    const QPalette& palette = button.palette();
    const QColor colour = palette.color(QPalette::Active, QPalette::Window);
    for (QPalette::ColorGroup group : {QPalette::Inactive, QPalette::Disabled}) {
        if (palette.color(group, QPalette::Window) != colour)
            return -1;
    }
    if (colour.red() != 255 || colour.green() != 193 || colour.blue() != 37)
        return -1;
    return colour.alpha();
}

QPoint centreOf(const QWidget& widget)
{
    // The pointer is moved in screen coordinates, while rect() is relative to the widget, so the
    // widget must already be at its final position.
    return widget.mapToGlobal(widget.rect().center());
}

} // namespace

class TestToolButton : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buildsIconAboveText_data();
    void buildsIconAboveText();
    void highlightFollowsThePointer_data();
    void highlightFollowsThePointer();
    void cornersAreCutRound();

private:
    XTestPointer m_pointer;
};

// Runs before every data row, so that a pointer left over a button by the previous row cannot
// start the next one highlighted.
void TestToolButton::init()
{
    QVERIFY(m_pointer.isOpen());
    m_pointer.moveTo(kAway);
}

// Runs even when a failed check has returned early between press and release, which would
// otherwise leave the mouse button held down on the X server for later rows.
void TestToolButton::cleanup()
{
    m_pointer.releaseAll();
}

void TestToolButton::buildsIconAboveText_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("height");
    QTest::newRow("toolbar") << kIcon << 70;
    QTest::newRow("mood") << ":/image/sysButton/Laugh.png" << 155;
}

void TestToolButton::buildsIconAboveText()
{
    QFETCH(QString, icon);
    QFETCH(int, height);
    ToolButton button(icon, nullptr, height);
    button.setText(QStringLiteral("功能设置"));
    QCOMPARE(button.text(), QStringLiteral("功能设置"));
    QCOMPARE(button.minimumHeight(), height);
    QCOMPARE(button.maximumHeight(), height);
    QVERIFY(button.autoFillBackground());
    QCOMPARE(highlightAlpha(button), 0);

    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QLabel* iconLabel = nullptr;
    QLabel* textLabel = nullptr;
    for (QLabel* label : button.findChildren<QLabel*>()) {
        if (label->pixmap().isNull())
            textLabel = label;
        else
            iconLabel = label;
    }
    QVERIFY(iconLabel && textLabel);
    const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
    const QImage expected = QImage(icon).convertToFormat(premultiplied);
    QCOMPARE(iconLabel->size(), expected.size());
    QCOMPARE(iconLabel->pixmap().toImage().convertToFormat(premultiplied), expected);
    // Both fit whole: the caption is not squeezed into the icon or cut.
    QVERIFY(iconLabel->geometry().bottom() < textLabel->geometry().top());
    QVERIFY(textLabel->height() >= textLabel->sizeHint().height());
    QVERIFY(button.rect().contains(textLabel->geometry()));
    QCOMPARE(iconLabel->geometry().center().x(), button.rect().center().x());
}

void TestToolButton::highlightFollowsThePointer_data()
{
    QTest::addColumn<int>("mouseButton");
    // These are X button numbers, in which 2 is the middle button and 3 the right one.
    QTest::newRow("left") << 1;
    QTest::newRow("middle") << 2;
    QTest::newRow("right") << 3;
}

void TestToolButton::highlightFollowsThePointer()
{
    QFETCH(int, mouseButton);
    ToolButton button(kIcon, nullptr, 70);
    button.setText(QStringLiteral("功能设置"));
    button.move(300, 300);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &ToolButton::myToolClicked);
    QCOMPARE(highlightAlpha(button), 0);

    m_pointer.moveTo(centreOf(button));
    QTRY_COMPARE(highlightAlpha(button), 120);
    m_pointer.press(mouseButton);
    QTRY_COMPARE(highlightAlpha(button), 180);
    QCOMPARE(clicked.count(), 0);
    m_pointer.release(mouseButton);
    QTRY_COMPARE(highlightAlpha(button), 120);
    QTRY_COMPARE(clicked.count(), 1);
    m_pointer.moveTo(kAway);
    QTRY_COMPARE(highlightAlpha(button), 0);
    QCOMPARE(clicked.count(), 1);
}

void TestToolButton::cornersAreCutRound()
{
    ToolButton button(kIcon, nullptr, 70);
    button.setText(QStringLiteral("关于软件"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTRY_VERIFY(!button.mask().isEmpty());
    const QRegion mask = button.mask();
    const int right = button.width() - 1;
    const int bottom = button.height() - 1;
    for (const QPoint& corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QVERIFY2(
            !mask.contains(corner),
            qPrintable(QStringLiteral("corner %1,%2 is shown").arg(corner.x()).arg(corner.y())));
    for (const QPoint& inside : {button.rect().center(), QPoint(button.width() / 2, 0),
                                 QPoint(0, button.height() / 2), QPoint(right, bottom - 5)})
        QVERIFY(mask.contains(inside));
}

PINDOR_TEST_MAIN(TestToolButton)
#include "tst_toolbutton.moc"
