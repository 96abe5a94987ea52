// Finding the apply sequence's buttons on a real application page of the
// local trial centre, in a window away from the screen's corner, and clicking
// them with the real pointer at the found screen position.
#include "SitePages.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "platform/Platform.h"
#include "trial/CPageButtonLocator.h"
#include "trial/CTrialView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using Button = CButtonLocator::Button;
using trialtest::js;
using trialtest::loadAndWait;

namespace {

// The site's button centres in page coordinates, and their colour.
const QPointF kApplyCentre(SitePages::ApplyCentre);
const QPointF kSubmitCentre(SitePages::SubmitCentre);
const QPointF kCloseCentre(SitePages::CloseCentre);
const QColor kButtonColour(0xff, 0x44, 0x00);

// What the screen shows at a point in device pixels, read by the platform
// layer, not by Qt.
QColor screenColour(const QPoint& at)
{
    const platform::ScreenImage image = platform::instance().captureScreen({at.x(), at.y(), 1, 1});
    if (image.pixels.size() != 4)
        return {};
    return QColor(image.pixels[2], image.pixels[1], image.pixels[0]);
}

bool near(const QPoint& a, const QPoint& b)
{
    return (a - b).manhattanLength() <= 2;
}

} // namespace

class TestPageButtonLocator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholeSequenceByLocatedPoints();
    void zoomedPage_data();
    void zoomedPage();
    void buttonBelowTheViewIsScrolledIn();
    void pageWithoutButtons_data();
    void pageWithoutButtons();
    void hiddenViewFindsNothing();

private:
    bool openWindow(const QSize& size);
    QString state() const;
    QPoint expectedGlobal(const QPointF& page, double zoom = 1.0) const;
    bool clickAt(const QPoint& screen) const;

    TrialSite m_site;
    std::unique_ptr<QWidget> m_window;
    CTrialView* m_view = nullptr;
};

void TestPageButtonLocator::initTestCase()
{
    QVERIFY(m_site.start());
}

void TestPageButtonLocator::init()
{
    QVERIFY(openWindow(QSize(1000, 620)));
    QVERIFY(loadAndWait(m_view->page(), m_site.applicationUrl(1)));
    QTest::qWait(300); // the first paint
}

void TestPageButtonLocator::cleanup()
{
    m_window.reset();
    m_view = nullptr;
}

// Offset from the screen's corner and with a margin around the view, so
// that page, view, window and screen coordinates all differ.
bool TestPageButtonLocator::openWindow(const QSize& size)
{
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("Pindor locator test"));
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(23, 31, 17, 11);
    m_view = new CTrialView(m_window.get());
    layout->addWidget(m_view);
    // Scaled by Qt, the screen may be smaller than the window asked for.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    m_window->setGeometry(
        QRect(QPoint(120, 70), size).intersected(screen.adjusted(0, 0, -20, -20)));
    m_window->show();
    m_window->activateWindow();
    return QTest::qWaitForWindowActive(m_window.get());
}

QString TestPageButtonLocator::state() const
{
    return js(m_view->page(), QStringLiteral("document.body.getAttribute('data-state') || 'form'"))
        .toString();
}

// Through the page's present scroll position, as a user would measure it.
QPoint TestPageButtonLocator::expectedGlobal(const QPointF& page, double zoom) const
{
    const QPointF scroll(js(m_view->page(), QStringLiteral("window.scrollX")).toDouble(),
                         js(m_view->page(), QStringLiteral("window.scrollY")).toDouble());
    return m_view->mapToGlobal(((page - scroll) * zoom).toPoint());
}

bool TestPageButtonLocator::clickAt(const QPoint& screen) const
{
    return platform::instance().click({screen.x(), screen.y()});
}

// Each button is found only while a click can reach it; clicks at the found
// points are trusted clicks that carry the page through its states.
void TestPageButtonLocator::wholeSequenceByLocatedPoints()
{
    CPageButtonLocator locator(m_view);
    QVERIFY(!locator.locate(Button::Submit));
    QVERIFY(!locator.locate(Button::Close));

    const auto apply = locator.locate(Button::Apply);
    QVERIFY(apply);
    QVERIFY2(near(apply->global, expectedGlobal(kApplyCentre)),
             qPrintable(QStringLiteral("%1,%2").arg(apply->global.x()).arg(apply->global.y())));
    QTRY_COMPARE(screenColour(apply->screen), kButtonColour);
    QVERIFY(clickAt(apply->screen));
    QTRY_COMPARE(state(), QStringLiteral("dialog"));

    // The dialog now lies over the apply button.
    QVERIFY(!locator.locate(Button::Apply));
    const auto submit = locator.locate(Button::Submit);
    QVERIFY(submit);
    QVERIFY(near(submit->global, expectedGlobal(kSubmitCentre)));
    QTRY_COMPARE(screenColour(submit->screen), kButtonColour);
    QVERIFY(clickAt(submit->screen));
    QTRY_COMPARE(state(), QStringLiteral("done"));
    QCOMPARE(m_site.applications().size(), 1);

    const auto close = locator.locate(Button::Close);
    QVERIFY(close);
    QVERIFY(near(close->global, expectedGlobal(kCloseCentre)));
    QVERIFY(clickAt(close->screen));
    QTRY_COMPARE(state(), QStringLiteral("closed"));
    m_site.clearRecords();
}

void TestPageButtonLocator::zoomedPage_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("zoomed in") << 1.25;
    QTest::newRow("zoomed out") << 0.8;
}

void TestPageButtonLocator::zoomedPage()
{
    QFETCH(double, zoom);
    m_view->setZoomFactor(zoom);
    const double ratio = zoom * m_view->devicePixelRatioF();
    QTRY_VERIFY(qAbs(js(m_view->page(), QStringLiteral("window.devicePixelRatio")).toDouble() -
                     ratio) < 0.001);
    QTest::qWait(300);
    const auto apply = CPageButtonLocator(m_view).locate(Button::Apply);
    QVERIFY(apply);
    QVERIFY(near(apply->global, expectedGlobal(kApplyCentre, zoom)));
    QTRY_COMPARE(screenColour(apply->screen), kButtonColour);
}

void TestPageButtonLocator::buttonBelowTheViewIsScrolledIn()
{
    QVERIFY(openWindow(QSize(1000, 300)));
    QVERIFY(loadAndWait(m_view->page(), m_site.applicationUrl(1)));
    QTest::qWait(300);
    QCOMPARE(js(m_view->page(), QStringLiteral("window.scrollY")).toInt(), 0);

    const auto apply = CPageButtonLocator(m_view).locate(Button::Apply);
    QVERIFY(apply);
    QVERIFY(apply->scrolled);
    const int scrolled = js(m_view->page(), QStringLiteral("window.scrollY")).toInt();
    QVERIFY(scrolled > 0);
    QVERIFY(near(apply->global, expectedGlobal(kApplyCentre)));
    QTRY_COMPARE(screenColour(apply->screen), kButtonColour);

    // In view now: asked again, nothing moves.
    const auto again = CPageButtonLocator(m_view).locate(Button::Apply);
    QVERIFY(again);
    QVERIFY(!again->scrolled);
    QCOMPARE(again->global, apply->global);
}

void TestPageButtonLocator::pageWithoutButtons_data()
{
    QTest::addColumn<int>("itemId");
    QTest::newRow("already applied") << 14;
    QTest::newRow("list closed, texts that only contain the label") << 16;
}

void TestPageButtonLocator::pageWithoutButtons()
{
    QFETCH(int, itemId);
    QVERIFY(loadAndWait(m_view->page(), m_site.applicationUrl(itemId)));
    CPageButtonLocator locator(m_view);
    for (Button button : {Button::Apply, Button::Submit, Button::Close})
        QVERIFY(!locator.locate(button));
}

void TestPageButtonLocator::hiddenViewFindsNothing()
{
    CPageButtonLocator locator(m_view);
    QVERIFY(locator.locate(Button::Apply));
    m_window->hide();
    QVERIFY(!locator.locate(Button::Apply));
    m_window.reset();
    QVERIFY(!locator.locate(Button::Apply));
}

QTEST_MAIN(TestPageButtonLocator)
#include "tst_pagebuttonlocator.moc"
