// Finding the apply sequence's buttons on a real application page of the
// local trial centre, in a window away from the screen's corner, and clicking
// them with the real pointer at the found screen position.
#include "SitePages.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "platform/Platform.h"
#include "trial/PageButtonLocator.h"
#include "trial/TrialView.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <limits>
#include <memory>

using Button = ButtonLocator::Button;
using Evidence = ButtonLocator::Evidence;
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
    void busyPageIsAskedAgain();
    void silentPageShowsNoPanel_data();
    void silentPageShowsNoPanel();
    void relatedLinkIsNotTheApplyButton();
    void lyingPageIsAppliedForAtItsRealButton();
    void pageShowsEvidence_data();
    void pageShowsEvidence();
    void anotherDocumentIsNoPanel();
    void lateAnswerDoesNotMakeAnotherDocumentKnown();
    void untrustedAnswers_data();
    void untrustedAnswers();
    void pointUnderAnotherWindowOfTheProgram();

private:
    bool openWindow(const QSize& size);
    QString state() const;
    QPoint expectedGlobal(const QPointF& page, double zoom = 1.0) const;
    bool clickAt(const QPoint& screen) const;
    // Holds the page's scripts, ours too, longer than the locator waits.
    void keepPageBusy() const;

    TrialSite m_site;
    std::unique_ptr<QWidget> m_window;
    TrialView* m_view = nullptr;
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
    m_view = new TrialView(m_window.get());
    // As the tabs do: a link the page follows opens in the view.
    connect(m_view, &TrialView::linkClicked, m_view,
            [this](const QUrl& url) { m_view->load(url); });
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
    PageButtonLocator locator(m_view);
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
    const auto apply = PageButtonLocator(m_view).locate(Button::Apply);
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

    const auto apply = PageButtonLocator(m_view).locate(Button::Apply);
    QVERIFY(apply);
    QVERIFY(apply->scrolled);
    const int scrolled = js(m_view->page(), QStringLiteral("window.scrollY")).toInt();
    QVERIFY(scrolled > 0);
    QVERIFY(near(apply->global, expectedGlobal(kApplyCentre)));
    QTRY_COMPARE(screenColour(apply->screen), kButtonColour);

    // In view now: asked again, nothing moves.
    const auto again = PageButtonLocator(m_view).locate(Button::Apply);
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
    PageButtonLocator locator(m_view);
    for (Button button : {Button::Apply, Button::Submit, Button::Close})
        QVERIFY(!locator.locate(button));
}

void TestPageButtonLocator::hiddenViewFindsNothing()
{
    PageButtonLocator locator(m_view);
    QVERIFY(locator.locate(Button::Apply));
    m_window->hide();
    QVERIFY(!locator.locate(Button::Apply));
    m_window.reset();
    QVERIFY(!locator.locate(Button::Apply));
}

// A page whose own scripts hold it past the limit has not said that the
// button is missing: the locator asks again rather than fall back.
void TestPageButtonLocator::keepPageBusy() const
{
    const int busyMs = PageButtonLocator::kTimeoutMs + 1000;
    m_view->page()->runJavaScript(
        QStringLiteral("(function () { var end = Date.now() + %1; while (Date.now() < end) {} })()")
            .arg(busyMs));
}

void TestPageButtonLocator::busyPageIsAskedAgain()
{
    keepPageBusy();
    QElapsedTimer clock;
    clock.start();
    const auto apply = PageButtonLocator(m_view).locate(Button::Apply);
    QVERIFY2(apply, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(clock.elapsed() >= PageButtonLocator::kTimeoutMs);
    QVERIFY(near(apply->global, expectedGlobal(kApplyCentre)));
}

void TestPageButtonLocator::silentPageShowsNoPanel_data()
{
    QTest::addColumn<bool>("applyLocated");
    QTest::addColumn<ButtonLocator::Answer>("dialogOpen");
    QTest::newRow("after the apply button was found") << true << ButtonLocator::Answer::No;
    // Clicked at the configured position: the page never answered, the
    // screen decides.
    QTest::newRow("apply clicked where configured") << false << ButtonLocator::Answer::Unknown;
}

// A page that gives no answer once its apply button answered is between
// documents or too busy to draw: no evidence of a panel. A success asked
// for then is left to the screen.
void TestPageButtonLocator::silentPageShowsNoPanel()
{
    QFETCH(bool, applyLocated);
    QFETCH(ButtonLocator::Answer, dialogOpen);
    PageButtonLocator locator(m_view);
    if (applyLocated)
        QVERIFY(locator.locate(Button::Apply));
    keepPageBusy();
    QCOMPARE(locator.confirms(Evidence::DialogOpen), dialogOpen);
    keepPageBusy();
    QCOMPARE(locator.confirms(Evidence::Submitted), ButtonLocator::Answer::Unknown);
}

// A related item's "免费申请" link comes first in page order: the item's own
// button is found, and clicking it opens this item's dialog.
void TestPageButtonLocator::relatedLinkIsNotTheApplyButton()
{
    const QUrl own = m_site.applicationUrl(1, QStringLiteral("related"));
    QVERIFY(loadAndWait(m_view->page(), own));
    QTest::qWait(300);
    QSignalSpy links(m_view, &TrialView::linkClicked);

    const auto apply = PageButtonLocator(m_view).locate(Button::Apply);
    QVERIFY(apply);
    QVERIFY(near(apply->global, expectedGlobal(kApplyCentre)));
    QVERIFY(clickAt(apply->screen));
    QTRY_COMPARE(state(), QStringLiteral("dialog"));
    QCOMPARE(m_view->url(), own);
    QVERIFY(links.isEmpty());
}

// The page's own scripts say the button lies at its "返回列表" link, and its
// pixel ratio is its own to say: the item is applied for at its real button.
void TestPageButtonLocator::lyingPageIsAppliedForAtItsRealButton()
{
    QVERIFY(loadAndWait(m_view->page(), m_site.applicationUrl(1, QStringLiteral("lying"))));
    QTest::qWait(300);
    m_site.clearRecords();
    QSignalSpy links(m_view, &TrialView::linkClicked);
    PageButtonLocator locator(m_view);

    const auto apply = locator.locate(Button::Apply);
    QVERIFY(apply);
    QVERIFY(near(apply->global, expectedGlobal(kApplyCentre)));
    QTRY_COMPARE(screenColour(apply->screen), kButtonColour);
    QVERIFY(clickAt(apply->screen));
    QTRY_COMPARE(state(), QStringLiteral("dialog"));
    const auto submit = locator.locate(Button::Submit);
    QVERIFY(submit);
    QVERIFY(clickAt(submit->screen));
    QTRY_COMPARE(state(), QStringLiteral("done"));
    QCOMPARE(m_site.applications().size(), 1);
    QCOMPARE(m_site.applications().at(0).itemId, 1);
    QVERIFY(links.isEmpty());
    m_site.clearRecords();
}

void TestPageButtonLocator::pageShowsEvidence_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("working page") << "" << true << false;
    QTest::newRow("dead apply button beside an animation") << "variant=dead" << false << false;
    QTest::newRow("panel in a fixed layer") << "panel=fixed" << true << false;
    QTest::newRow("panel as a plain positioned block") << "panel=block" << true << false;
    QTest::newRow("panel as a dialog element") << "panel=dialog" << true << false;
    QTest::newRow("form opening in the page's flow") << "panel=flow" << true << false;
    QTest::newRow("success below the view") << "panel=block&success=below" << true << false;
    QTest::newRow("success as a new document") << "panel=flow&success=page" << true << true;
}

// What the page shows after each click, asked before and after it, on each
// shape of page: where the panel sits and how the success shows are the
// site's own styling, which the evidence must not depend on.
void TestPageButtonLocator::pageShowsEvidence()
{
    using Answer = ButtonLocator::Answer;
    QFETCH(QString, shape);
    QFETCH(bool, opens);
    QFETCH(bool, leaves);
    QVERIFY(loadAndWait(m_view->page(), m_site.url(QStringLiteral("/apply.htm?id=1&") + shape)));
    QTest::qWait(300);
    m_site.clearRecords();
    PageButtonLocator locator(m_view);
    // Nothing clicked yet: no word either way.
    QCOMPARE(locator.confirms(Evidence::DialogOpen), Answer::Unknown);
    QCOMPARE(locator.confirms(Evidence::Submitted), Answer::Unknown);

    const auto apply = locator.locate(Button::Apply);
    QVERIFY(apply);
    QVERIFY(clickAt(apply->screen));
    if (!opens) {
        // The click reached the button, which did nothing.
        QTRY_COMPARE(js(m_view->page(), "document.body.getAttribute('data-dead')").toString(),
                     QStringLiteral("1"));
        QTest::qWait(500);
        QCOMPARE(locator.confirms(Evidence::DialogOpen), Answer::Unknown);
        QCOMPARE(locator.confirms(Evidence::Submitted), Answer::Unknown);
        QVERIFY(!locator.locate(Button::Submit));
        return;
    }
    QTRY_COMPARE(locator.confirms(Evidence::DialogOpen), Answer::Yes);
    const auto submit = locator.locate(Button::Submit);
    QVERIFY(submit);
    // The very button seen is still there: not submitted.
    QCOMPARE(locator.confirms(Evidence::Submitted), Answer::No);
    QVERIFY(clickAt(submit->screen));
    QTRY_COMPARE(locator.confirms(Evidence::Submitted), Answer::Yes);
    // Only another document leaves no panel to close.
    if (leaves)
        QTRY_COMPARE(locator.confirms(Evidence::DocumentLeft), Answer::Yes);
    else
        QCOMPARE(locator.confirms(Evidence::DocumentLeft), Answer::No);
    QCOMPARE(m_site.applications().size(), 1);
    m_site.clearRecords();
}

// The view goes elsewhere after the apply click (an account switch, a link):
// the screen changes a lot, but no panel of this item opened.
void TestPageButtonLocator::anotherDocumentIsNoPanel()
{
    using Answer = ButtonLocator::Answer;
    QVERIFY(loadAndWait(m_view->page(), m_site.applicationUrl(1, QStringLiteral("dead"))));
    PageButtonLocator locator(m_view);
    QVERIFY(locator.locate(Button::Apply));
    QCOMPARE(locator.confirms(Evidence::DialogOpen), Answer::Unknown);
    QVERIFY(loadAndWait(m_view->page(), m_site.url(QStringLiteral("/my.htm"))));
    QCOMPARE(locator.confirms(Evidence::DialogOpen), Answer::No);
    // Asked again, the document it left its state in is still no panel.
    QCOMPARE(locator.confirms(Evidence::DialogOpen), Answer::No);
}

// The view went elsewhere and the new document was too busy to answer in
// time: the question still ran there, late. Asked again, it is no panel.
void TestPageButtonLocator::lateAnswerDoesNotMakeAnotherDocumentKnown()
{
    using Answer = ButtonLocator::Answer;
    QVERIFY(loadAndWait(m_view->page(), m_site.applicationUrl(1, QStringLiteral("dead"))));
    PageButtonLocator locator(m_view);
    QVERIFY(locator.locate(Button::Apply));
    QVERIFY(loadAndWait(m_view->page(), m_site.url(QStringLiteral("/my.htm"))));
    keepPageBusy();
    QCOMPARE(locator.confirms(Evidence::DialogOpen), Answer::No);
    QTest::qWait(1500);
    QCOMPARE(locator.confirms(Evidence::DialogOpen), Answer::No);
}

void TestPageButtonLocator::untrustedAnswers_data()
{
    QTest::addColumn<QVariant>("x");
    QTest::addColumn<QVariant>("y");
    // Scales the view's geometry as the mapping sees it.
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("screenRatio");
    QTest::addColumn<bool>("trusted");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("inside the view") << QVariant(100.5) << QVariant(80) << 1.0 << 1.0 << true;
    QTest::newRow("not a number") << QVariant(nan) << QVariant(80) << 1.0 << 1.0 << false;
    QTest::newRow("infinite") << QVariant(100) << QVariant(inf) << 1.0 << 1.0 << false;
    QTest::newRow("huge") << QVariant(1e300) << QVariant(80) << 1.0 << 1.0 << false;
    QTest::newRow("beyond int") << QVariant(4294967396.0) << QVariant(80) << 1.0 << 1.0 << false;
    QTest::newRow("negative") << QVariant(-3) << QVariant(80) << 1.0 << 1.0 << false;
    QTest::newRow("right of the view") << QVariant(5000) << QVariant(80) << 1.0 << 1.0 << false;
    QTest::newRow("below the view") << QVariant(100) << QVariant(2000) << 1.0 << 1.0 << false;
    QTest::newRow("text") << QVariant("100") << QVariant(80) << 1.0 << 1.0 << false;
    QTest::newRow("missing") << QVariant() << QVariant(80) << 1.0 << 1.0 << false;
    QTest::newRow("zoom not a number") << QVariant(100) << QVariant(80) << nan << 1.0 << false;
    QTest::newRow("no screen ratio") << QVariant(100) << QVariant(80) << 1.0 << 0.0 << false;
    QTest::newRow("zoomed out, inside") << QVariant(1000) << QVariant(600) << 0.5 << 1.0 << true;
    QTest::newRow("zoomed in, outside") << QVariant(1000) << QVariant(600) << 2.0 << 1.0 << false;
}

// The mapping from the page's numbers to the pointer: only finite numbers,
// only inside the view, with the view's zoom and the screen's ratio.
void TestPageButtonLocator::untrustedAnswers()
{
    QFETCH(QVariant, x);
    QFETCH(QVariant, y);
    QFETCH(double, zoom);
    QFETCH(double, screenRatio);
    QFETCH(bool, trusted);
    PageButtonLocator::ViewGeometry geometry = PageButtonLocator::geometryOf(m_view);
    QCOMPARE(geometry.zoom, m_view->zoomFactor());
    QCOMPARE(geometry.screenRatio, m_view->devicePixelRatioF());
    QCOMPARE(geometry.view.topLeft(), m_view->mapToGlobal(QPoint(0, 0)));
    QVERIFY(geometry.view.width() < 1000 && geometry.view.height() < 700);
    geometry.zoom *= zoom;
    geometry.screenRatio *= screenRatio;

    QVariantMap answer{{QStringLiteral("y"), y}};
    if (x.isValid())
        answer.insert(QStringLiteral("x"), x);
    const auto target = PageButtonLocator::targetFromAnswer(answer, geometry);
    QCOMPARE(bool(target), trusted);
    if (!target)
        return;
    const QPointF expected = QPointF(x.toDouble(), y.toDouble()) * geometry.zoom;
    QVERIFY(near(target->global, geometry.view.topLeft() + expected.toPoint()));
    QVERIFY(PageButtonLocator::toDevicePixels(geometry.visible, geometry).contains(target->screen));
}

// A window of the program over the button (a dialog, a message box): the
// point is not the page's, so the configured position is used instead.
void TestPageButtonLocator::pointUnderAnotherWindowOfTheProgram()
{
    PageButtonLocator locator(m_view);
    const auto apply = locator.locate(Button::Apply);
    QVERIFY(apply);

    QDialog dialog(m_window.get());
    dialog.setWindowTitle(QStringLiteral("功能设置"));
    const QRect over(apply->global - QPoint(100, 60), QSize(200, 120));
    dialog.setGeometry(over);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The window manager may have placed it elsewhere.
    dialog.setGeometry(over);
    QTRY_VERIFY(dialog.geometry().contains(apply->global));
    QTRY_VERIFY(!locator.locate(Button::Apply));

    dialog.hide();
    QTRY_VERIFY(locator.locate(Button::Apply));
}

PINDOR_TEST_MAIN(TestPageButtonLocator)
#include "tst_pagebuttonlocator.moc"
