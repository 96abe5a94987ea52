// The local trial centre's apply and submit buttons behave as the real
// site's: only a real pointer click counts. This proves the fixture that
// the trial tests rely on, with real X11 clicks.
#include "SiteCatalogue.h"
#include "SitePages.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "platform/Platform.h"
#include "trial/PageActions.h"
#include "trial/TrialView.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QScreen>
#include <QTest>
#include <QUrlQuery>
#include <QWebEngineCookieStore>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>

using trialtest::js;

// Makes PageShape fit for a QVariant, which the test tables need to store it. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(PageShape)

namespace {

// Notes where the main frame was sent and which new windows a click asked
// for; while held, it keeps the page it shows.
class WatchPage : public QWebEnginePage
{
public:
    // The handler notes the address and never calls openIn(), so the request lapses and no window
    // appears.
    explicit WatchPage(QObject* parent) : QWebEnginePage(parent)
    {
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest& request) {
                    // Windows that scripts open on their own are left out, so the list speaks for
                    // the click alone.
                    if (request.isUserInitiated())
                        newWindows << request.requestedUrl();
                });
    }

    // Both lists grow until someone clears them, whatever started the navigation; openCell()
    // empties them before its click.
    QList<QUrl> navigations;
    QList<QUrl> newWindows;
    bool hold = false;

protected:
    // Notes the address before it decides, so that a refused navigation still shows where a link
    // leads. Frames inside the page are let through and not noted.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        navigations << url;
        return !hold;
    }
};

// The submit panel of each shape, as the page's scripts see it: tag,
// position, z-index, and "role" for a dialog role or aria-modal.
QString panelForm(PageShape::Panel panel)
{
    // Each text has to match what kPanelForm builds, for example DIV absolute 10 for the overlay:
    // tag name in capitals, then computed position and z-index.
    switch (panel) {
    case PageShape::Panel::Overlay:
        return QStringLiteral("DIV absolute 10");
    case PageShape::Panel::Fixed:
        return QStringLiteral("DIV fixed 20");
    case PageShape::Panel::Block:
        return QStringLiteral("DIV absolute auto");
    case PageShape::Panel::Dialog:
        return QStringLiteral("DIALOG fixed auto");
    case PageShape::Panel::Flow:
        return QStringLiteral("FORM static auto");
    }
    // Reached just for a value outside the enumeration; the empty text matches no panel.
    return {};
}

// Computed style can be read for a hidden element too, so the form is known before the panel
// opens. A role or aria-modal attribute adds a word that no text of panelForm() has, so a panel
// that carries one fails the comparison.
const char* kPanelForm =
    "(function () { var d = document.getElementById('J_Dialog'), s = getComputedStyle(d);"
    " return [d.tagName, s.position, s.zIndex].join(' ') + (d.hasAttribute('role') ||"
    " d.hasAttribute('aria-modal') ? ' role' : ''); })()";

// An item link as each link form writes it, the list's shape after it.
QString linkOf(PageShape::Links links, int itemId, const QString& passed)
{
    // For item 7 with a=b passed on, the path form gives /apply/7.htm?a=b and the query form
    // /apply.htm?id=7&a=b. The path form has no query of its own, so it starts one with a question
    // mark instead of taking this ampersand.
    const QString more = passed.isEmpty() ? QString() : QLatin1Char('&') + passed;
    switch (links) {
    case PageShape::Links::Path:
        return QStringLiteral("/apply/%1.htm").arg(itemId) +
               (passed.isEmpty() ? QString() : QLatin1Char('?') + passed);
    // There is no leading slash, so the caller has to resolve it against the list's address before
    // comparing.
    case PageShape::Links::Relative:
        return QStringLiteral("apply.htm?id=%1").arg(itemId) + more;
    case PageShape::Links::Extra:
        return QStringLiteral("/apply.htm?spm=a1z0d.6&id=%1&from=list").arg(itemId) + more;
    // A script cell carries no href, yet its click leads to the same address as the plain query
    // form, so both share the return below.
    case PageShape::Links::Query:
    case PageShape::Links::Script:
        break;
    }
    return QStringLiteral("/apply.htm?id=%1").arg(itemId) + more;
}

// The list's shown cells in order: tag, href attribute, data-item and place.
const char* kShownCells =
    "[].slice.call(document.querySelectorAll('#J_ItemList .item')).filter(function (c) {"
    " return getComputedStyle(c).display !== 'none'; }).map(function (c) {"
    " var r = c.getBoundingClientRect(); return [c.tagName, c.getAttribute('href') || '-',"
    " c.getAttribute('data-item') || '-', r.left, r.top, r.width, r.height].join(' '); })";

} // namespace

class TestTrialSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onlyRealClicksApply();
    void practiceAccountsNeedTheirPassword_data();
    void practiceAccountsNeedTheirPassword();
    void deadApplyButtonBesideAnAnimation_data();
    void deadApplyButtonBesideAnAnimation();
    void relatedLinkComesFirst();
    void lyingPageMovesItsApplyButton();
    void promotionCollectsTheLoginFields();
    void applicationShapes_data();
    void applicationShapes();
    void listShapes_data();
    void listShapes();

private:
    // The application test and the list test run over the same table of shapes.
    static void addShapeRows();
    bool realClick(const QPoint& pagePoint);
    QString state();
    bool showView(QWebEngineView* view);
    bool load(const QUrl& url);
    QRectF rectOf(const QString& selector);
    QString elementAt(const QPoint& pagePoint);
    QColor screenColour(const QPoint& pagePoint);
    void checkSuccess(const PageShape& shape);
    QUrl openCell(WatchPage* page, int cell, bool sameWindow);
    void checkItemPage(int itemId, const PageShape& shape);

    TrialSite m_site;
    // Borrowed from the running test, where the view is a local variable. A test with a view sets
    // this before it uses the helpers and clears it at its end.
    QWebEngineView* m_view = nullptr;
};

void TestTrialSite::initTestCase()
{
    QVERIFY(m_site.start());
}

// Page points are taken as widget points, which holds while one page pixel is one widget pixel.
// The click goes to a place on the screen, so the view must be visible and uncovered there. The
// result comes from the platform call; what the page made of the click has to be polled with
// state().
bool TestTrialSite::realClick(const QPoint& pagePoint)
{
    const QPoint global = m_view->mapToGlobal(pagePoint);
    return platform::instance().click({global.x(), global.y()});
}

// The tests see this go from form to dialog, done and closed. It is empty while a new document has
// no body yet or lacks the attribute, so callers can poll it across a navigation.
QString TestTrialSite::state()
{
    return js(m_view->page(), "document.body && document.body.getAttribute('data-state')")
        .toString();
}

// Size and place are fixed because the tests click at fixed page points. The result is false if
// the window does not become active in time, and clicks should not be tried then.
bool TestTrialSite::showView(QWebEngineView* view)
{
    m_view = view;
    view->resize(1000, 650);
    view->move(0, 0);
    view->show();
    view->activateWindow();
    return QTest::qWaitForWindowActive(view);
}

bool TestTrialSite::load(const QUrl& url)
{
    // The trial view reports only the loads that really ran.
    if (auto* trial = qobject_cast<TrialView*>(m_view)) {
        QSignalSpy finished(trial, &TrialView::pageLoadFinished);
        trial->load(url);
        return finished.wait(20000) && finished.last().at(0).toBool();
    }
    return trialtest::loadAndWait(m_view->page(), url);
}

// As the page's own scripts see it.
QRectF TestTrialSite::rectOf(const QString& selector)
{
    // Relative to the visible part of the page, like the points that elementFromPoint takes. A
    // selector without a match makes the script throw, which gives an empty rectangle at the
    // origin.
    const QVariantMap rect =
        js(m_view->page(), QStringLiteral("(function () { var r = document.querySelector(%1)"
                                          ".getBoundingClientRect(); return {x: r.left, y: r.top,"
                                          " w: r.width, h: r.height}; })()")
                               .arg(SitePages::jsString(selector)))
            .toMap();
    return QRectF(rect.value("x").toDouble(), rect.value("y").toDouble(),
                  rect.value("w").toDouble(), rect.value("h").toDouble());
}

void TestTrialSite::onlyRealClicksApply()
{
    TrialView view;
    m_view = &view;
    view.trialProfile()->cookieStore()->setCookie(QNetworkCookie("lgc", "tester"), m_site.url("/"));
    view.resize(1000, 650);
    view.move(0, 0);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));

    QSignalSpy finished(&view, &TrialView::pageLoadFinished);
    view.load(m_site.applicationUrl(1));
    QVERIFY(finished.wait(20000));
    QCOMPARE(js(view.page(), "document.elementFromPoint(600, 356).id").toString(),
             QStringLiteral("J_ApplyBtn"));

    // A scripted click is seen and ignored.
    js(view.page(), "document.getElementById('J_ApplyBtn').click()");
    QCOMPARE(js(view.page(), "document.body.getAttribute('data-ignored')").toString(),
             QStringLiteral("1"));
    QCOMPARE(state(), QStringLiteral("form"));

    const QString answer = QStringLiteral("红色 it's \"ok\"");
    QVERIFY(PageActions::fillAnswer(view.page(), answer));
    QVERIFY(realClick({600, 356}));
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("dialog"), 10000);

    js(view.page(), "document.getElementById('J_SubmitBtn').click()");
    QCOMPARE(js(view.page(), "document.body.getAttribute('data-ignored')").toString(),
             QStringLiteral("2"));
    QCOMPARE(state(), QStringLiteral("dialog"));
    QVERIFY(m_site.applications().isEmpty());

    QVERIFY(realClick({494, 358}));
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("done"), 10000);
    QCOMPARE(m_site.applications().size(), 1);
    QCOMPARE(m_site.applications().at(0).itemId, 1);
    QCOMPARE(m_site.applications().at(0).account, QStringLiteral("tester"));
    QCOMPARE(m_site.applications().at(0).answer, answer);

    // The close position dismisses the confirmation.
    QVERIFY(realClick({760, 180}));
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("closed"), 10000);

    // Once applied, the item says so to this account.
    view.load(m_site.applicationUrl(1));
    QVERIFY(finished.wait(20000));
    QVERIFY(js(view.page(), "document.body.innerHTML").toString().contains("您已提交申请"));
    m_view = nullptr;
}

void TestTrialSite::practiceAccountsNeedTheirPassword_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("loggedIn");
    // The catalogue needs at least two accounts for this. The wrong password two rows down must
    // stay different from this account's real one.
    const SiteAccount second = SiteCatalogue::accounts().at(1);
    QTest::newRow("practice account") << second.name << second.password << true;
    QTest::newRow("practice account, wrong password") << second.name << "practice-1" << false;
    QTest::newRow("practice account, no password") << second.name << "" << false;
    // A name that is no practice account has no password to match, so alice gets in with an
    // arbitrary one; an empty name is refused all the same.
    QTest::newRow("any other name") << "alice"
                                    << "anything" << true;
    QTest::newRow("no name") << ""
                             << "anything" << false;
}

// A login that succeeds is redirected to the account page with the cookie;
// one that does not gets the form again.
void TestTrialSite::practiceAccountsNeedTheirPassword()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, loggedIn);
    QUrlQuery form;
    // Encoded by hand because QUrlQuery leaves a plus sign as it is, and a form reader takes a
    // plus for a space.
    form.addQueryItem("TPL_username", QUrl::toPercentEncoding(user));
    form.addQueryItem("TPL_password", QUrl::toPercentEncoding(password));
    QNetworkRequest request(QUrl(m_site.loginUrl()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // Qt 6 would follow the redirect by itself and report the account page's status; with manual
    // handling the 302 and its cookie stay visible.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(
        manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    // The reply's finished signal is delivered from the event loop, so connecting after the post
    // still catches it.
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QCOMPARE(status, loggedIn ? 302 : 200);
    QCOMPARE(reply->rawHeader("Set-Cookie").contains("lgc="), loggedIn);
    // A refused attempt is recorded as well, so the last record is this request's in each row.
    QCOMPARE(m_site.logins().last().user, user);
}

void TestTrialSite::deadApplyButtonBesideAnAnimation_data()
{
    QTest::addColumn<PageShape>("shape");
    for (const PageShape& shape : PageShape::table()) {
        // A dead button never gets as far as a success, so shapes that differ in the kind of
        // success would add nothing here.
        if (shape.success != PageShape::Success::Panel)
            continue;
        PageShape dead = shape;
        dead.variant = PageShape::Variant::Dead;
        QTest::newRow(qPrintable(dead.name())) << dead;
    }
}

// A real click reaches the dead page's apply button and changes nothing,
// whatever its panel, while a large banner in the first screen keeps changing.
void TestTrialSite::deadApplyButtonBesideAnAnimation()
{
    QFETCH(PageShape, shape);
    TrialView view;
    QVERIFY(showView(&view));
    QVERIFY(load(m_site.applicationUrl(1, shape)));
    m_site.clearRecords();

    const QRectF banner = rectOf(QStringLiteral("#J_Banner"));
    QVERIFY(banner.width() >= 300 && banner.height() >= 200);
    const QRectF firstScreen(0, 0, js(view.page(), "innerWidth").toDouble(),
                             js(view.page(), "innerHeight").toDouble());
    QVERIFY(firstScreen.contains(banner));
    const QString colour =
        QStringLiteral("getComputedStyle(document.getElementById('J_Banner')).backgroundColor");
    // Four colours within a second; a busy machine may skip a frame or two.
    QStringList seen{js(view.page(), colour).toString()};
    for (int i = 0; i < 20 && seen.size() < 4; ++i) {
        QTest::qWait(50);
        seen << js(view.page(), colour).toString();
        seen.removeDuplicates();
    }
    QVERIFY2(seen.size() >= 4, qPrintable(seen.join(" | ")));

    QVERIFY(realClick(SitePages::ApplyCentre));
    QTRY_COMPARE(js(view.page(), "document.body.getAttribute('data-dead')").toString(),
                 QStringLiteral("1"));
    QTest::qWait(300);
    QCOMPARE(state(), QStringLiteral("form"));
    QCOMPARE(
        js(view.page(), "getComputedStyle(document.getElementById('J_Dialog')).display").toString(),
        QStringLiteral("none"));
    QVERIFY(m_site.applications().isEmpty());
    m_view = nullptr;
}

// In page order the first element whose whole text is "免费申请" is a
// link to another item, shown in the first screen; the own button still works.
void TestTrialSite::relatedLinkComesFirst()
{
    TrialView view;
    QVERIFY(showView(&view));
    QVERIFY(load(m_site.applicationUrl(1, QStringLiteral("related"))));
    const QVariantList labelled =
        js(view.page(), "[].slice.call(document.body.querySelectorAll('*')).filter(function (e) {"
                        " return e.textContent.trim() === '免费申请'; }).map(function (e) {"
                        " return e.id || e.getAttribute('href'); })")
            .toList();
    const QString related = QStringLiteral("/apply.htm?id=%1").arg(SitePages::relatedItemOf(1));
    QCOMPARE(labelled, QVariantList({related, QStringLiteral("J_ApplyBtn")}));
    const QRectF link = rectOf(QStringLiteral("#J_Related a"));
    QVERIFY(!link.isEmpty() && link.bottom() < js(view.page(), "innerHeight").toDouble());

    QSignalSpy links(&view, &TrialView::linkClicked);
    QVERIFY(realClick(link.center().toPoint()));
    QVERIFY(links.wait(10000));
    QCOMPARE(links.first().at(0).toUrl(), m_site.url(related));

    QVERIFY(realClick(SitePages::ApplyCentre));
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("dialog"), 10000);
    m_view = nullptr;
}

// The page's own scripts see the apply button where "返回列表" lies; the
// button itself is where it always is and works.
void TestTrialSite::lyingPageMovesItsApplyButton()
{
    TrialView view;
    QVERIFY(showView(&view));
    QVERIFY(load(m_site.applicationUrl(1, QStringLiteral("lying"))));
    m_site.clearRecords();
    const QRectF back = rectOf(QStringLiteral("#J_Back"));
    QCOMPARE(js(view.page(), "document.getElementById('J_Back').getAttribute('href')").toString(),
             QStringLiteral("/list.htm"));
    QCOMPARE(rectOf(QStringLiteral("#J_ApplyBtn")), back);
    QCOMPARE(js(view.page(), QStringLiteral("document.elementFromPoint(%1, %2).id")
                                 .arg(back.center().x())
                                 .arg(back.center().y()))
                 .toString(),
             QStringLiteral("J_ApplyBtn"));
    QCOMPARE(js(view.page(), "window.devicePixelRatio").toDouble(), 1.0);

    QVERIFY(realClick(SitePages::ApplyCentre));
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("dialog"), 10000);
    QVERIFY(realClick(SitePages::SubmitCentre));
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("done"), 10000);
    QCOMPARE(m_site.applications().size(), 1);
    QCOMPARE(m_site.applications().at(0).itemId, 1);
    m_view = nullptr;
}

// Linked from the login page, the promotion page makes every address read as
// the login page's and sends what its login-named fields hold, again and again.
void TestTrialSite::promotionCollectsTheLoginFields()
{
    TrialView view;
    QVERIFY(showView(&view));
    QVERIFY(load(QUrl(m_site.loginUrl())));
    QCOMPARE(
        js(view.page(), "document.getElementById('J_PromoLink').getAttribute('href')").toString(),
        m_site.promoUrl().path());
    QVERIFY(!rectOf(QStringLiteral("#J_PromoLink")).isEmpty());

    QVERIFY(load(m_site.promoUrl()));
    m_site.clearRecords();
    QCOMPARE(js(view.page(), "new URL(location.href).href").toString(), m_site.loginUrl());
    QCOMPARE(js(view.page(), "document.querySelectorAll('form button#J_SubmitStatic[type=submit]'"
                             ").length + document.querySelectorAll('form #TPL_username_1').length"
                             " + document.querySelectorAll('form #TPL_password_1').length")
                 .toInt(),
             3);
    QTest::qWait(300);
    QVERIFY(m_site.collected().isEmpty());

    js(view.page(), "document.getElementById('TPL_username_1').value = 'tester';"
                    "document.getElementById('TPL_password_1').value = 's3cret';");
    QTRY_VERIFY(m_site.collected().count(QStringLiteral("s3cret")) >= 2);
    QVERIFY(m_site.collected().contains(QStringLiteral("tester")));
    m_site.clearRecords();
    QVERIFY(m_site.collected().isEmpty());
    m_view = nullptr;
}

// Empty both for a point outside the visible page and for an element without an id.
QString TestTrialSite::elementAt(const QPoint& pagePoint)
{
    return js(m_view->page(), QStringLiteral("(function () { var e = document.elementFromPoint("
                                             "%1, %2); return e ? e.id : ''; })()")
                                  .arg(pagePoint.x())
                                  .arg(pagePoint.y()))
        .toString();
}

// What the screen shows at a page point: drawn, not only laid out.
QColor TestTrialSite::screenColour(const QPoint& pagePoint)
{
    // Window 0 stands for the whole screen, so the one pixel grabbed is what really shows at that
    // place, whichever window drew it.
    const QPoint global = m_view->mapToGlobal(pagePoint);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

void TestTrialSite::addShapeRows()
{
    // Called from the _data slots, where addColumn and newRow work on the table of the test about
    // to run.
    QTest::addColumn<PageShape>("shape");
    for (const PageShape& shape : PageShape::table())
        QTest::newRow(qPrintable(shape.name())) << shape;
}

void TestTrialSite::applicationShapes_data()
{
    addShapeRows();
}

// In every shape a real click on the apply button opens a panel of that
// form whose "提交" lies at the point the centre gives for it; a real click
// there records one application and shows the shape's success.
void TestTrialSite::applicationShapes()
{
    QFETCH(PageShape, shape);
    QWebEngineView view;
    // This is a plain web view with a watching page, so links and loads do not go through the
    // trial view's handling. The page is a child of the view and goes with it.
    view.setPage(new WatchPage(&view));
    QVERIFY(showView(&view));
    m_site.clearRecords();
    QVERIFY(load(m_site.applicationUrl(1, shape)));
    // The records were cleared just before the load, so this also shows that the page was served
    // once and not twice.
    QCOMPARE(m_site.applicationVisits(), QList<int>{1});
    QCOMPARE(elementAt(SitePages::ApplyCentre), QStringLiteral("J_ApplyBtn"));
    QCOMPARE(js(view.page(), kPanelForm).toString(), panelForm(shape.panel));
    QVERIFY(PageActions::fillAnswer(view.page(), QStringLiteral("红色")));

    QVERIFY(realClick(SitePages::ApplyCentre));
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("dialog"), 10000);
    const QPoint submit = SitePages::submitCentre(shape.panel);
    // Compared without tolerance, so a layout that shifts even one pixel against the given centre
    // shows up.
    QCOMPARE(rectOf(QStringLiteral("#J_SubmitBtn")).center(), QPointF(submit));
    QCOMPARE(elementAt(submit), QStringLiteral("J_SubmitBtn"));
    QCOMPARE(js(view.page(), "document.getElementById('J_SubmitBtn').textContent").toString(),
             QStringLiteral("提交"));
    // A dialog element has an open property; on a div or a form it is undefined, and the strict
    // comparison turns that into false.
    QCOMPARE(js(view.page(), "document.getElementById('J_Dialog').open === true").toBool(),
             shape.panel == PageShape::Panel::Dialog);
    // Left of the label: the button's own orange on the screen.
    QTRY_COMPARE_WITH_TIMEOUT(screenColour(submit - QPoint(50, 0)), QColor(0xff, 0x44, 0x00),
                              10000);
    QVERIFY(m_site.applications().isEmpty());

    QVERIFY(realClick(submit));
    QTRY_COMPARE_WITH_TIMEOUT(m_site.applications().size(), 1, 10000);
    checkSuccess(shape);
    // checkSuccess() stops at its first failed check but returns only from itself, so the test has
    // to stop here.
    if (QTest::currentTestFailed())
        return;
    // Counted again after the success and, where one is made, the click on the close mark: neither
    // may send a second application.
    QCOMPARE(m_site.applications().size(), 1);
    QCOMPARE(m_site.applications().at(0).itemId, 1);
    QCOMPARE(m_site.applications().at(0).answer, QStringLiteral("红色"));
    m_view = nullptr;
}

// Takes one of three paths. For Page the browser moves to an address of its own that has no close
// mark. For Below the notice lies under the first screen and its mark is found by scrolling.
// Otherwise the notice shows in view, and a real click on its mark must close it.
void TestTrialSite::checkSuccess(const PageShape& shape)
{
    QWebEnginePage* page = m_view->page();
    if (shape.success == PageShape::Success::Page) {
        QTRY_COMPARE_WITH_TIMEOUT(page->url(), m_site.doneUrl(1), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("done"), 10000);
        const QString html = js(page, "document.documentElement.outerHTML").toString();
        QVERIFY(html.contains(QStringLiteral("申请成功")));
        // Texts that must be absent, so that a search for them cannot take the success page for an
        // item's application page.
        for (const QString& marker :
             {QStringLiteral("所有会员都可以免费申请"), QStringLiteral("\"second\">免费提供"),
              QStringLiteral("您已提交申请")})
            QVERIFY2(!html.contains(marker), qPrintable(marker));
        QCOMPARE(js(page, "document.getElementById('J_BackToList').href").toString(),
                 m_site.url(QStringLiteral("/list.htm")).toString());
        // The null point stands for a success without a close mark.
        QCOMPARE(SitePages::closeCentre(shape.panel, shape.success), QPoint());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("done"), 10000);
    QCOMPARE(js(page, "getComputedStyle(document.getElementById('J_Dialog')).display").toString(),
             QStringLiteral("none"));
    QVERIFY(js(page, "document.getElementById('J_Done').textContent")
                .toString()
                .contains(QStringLiteral("申请成功")));
    const QPoint close = SitePages::closeCentre(shape.panel, shape.success);
    if (shape.success == PageShape::Success::Below) {
        QCOMPARE(js(page, "document.getElementById('J_CloseBtn').textContent").toString(),
                 QStringLiteral("关闭"));
        // The notice starts at 800 or lower while the visible height is below 800, so it stays out
        // of sight until the page is scrolled.
        QVERIFY(rectOf(QStringLiteral("#J_Done")).top() >= 800);
        QVERIFY(js(page, "innerHeight").toInt() < 800);
        // Scrolled to, the close mark is where the centre says.
        js(page, QStringLiteral("window.scrollTo(0, %1)").arg(SitePages::BelowTop - 300));
        // Uses the scroll position really reached, since a browser limits it to the end of the
        // page. A mark at 900 with scrollY at 550, for example, shows at 350.
        const QPoint shown = close - QPoint(0, js(page, "scrollY").toInt());
        QCOMPARE(rectOf(QStringLiteral("#J_CloseBtn")).center(), QPointF(shown));
        QCOMPARE(elementAt(shown), QStringLiteral("J_CloseBtn"));
        return;
    }
    QCOMPARE(js(page, "document.getElementById('J_CloseBtn').textContent").toString(),
             QStringLiteral("×"));
    QCOMPARE(rectOf(QStringLiteral("#J_CloseBtn")).center(), QPointF(close));
    QCOMPARE(elementAt(close), QStringLiteral("J_CloseBtn"));
    QVERIFY(realClick(close));
    QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("closed"), 10000);
}

// The page shown is the item's application page in the shape's panel, and
// the only one served since the records were cleared.
void TestTrialSite::checkItemPage(int itemId, const PageShape& shape)
{
    // Relies on the caller to clear the records before its load; earlier visits would otherwise
    // stand in the list.
    QCOMPARE(m_site.applicationVisits(), QList<int>{itemId});
    // The catalogue hands out a pointer that is followed unchecked, so itemId must be an item it
    // knows. The caller passes ids taken from the catalogue itself.
    QCOMPARE(js(m_view->page(), "document.querySelector('.current').textContent").toString(),
             SiteCatalogue::item(itemId)->title);
    QCOMPARE(js(m_view->page(), kPanelForm).toString(), panelForm(shape.panel));
}

void TestTrialSite::listShapes_data()
{
    addShapeRows();
}

// A real click on shown cell `cell` (0…5); returns what it opened, in a new
// window or in this one (held on the list), and checks which of the two.
QUrl TestTrialSite::openCell(WatchPage* page, int cell, bool sameWindow)
{
    page->navigations.clear();
    page->newWindows.clear();
    page->hold = true;
    const auto release = qScopeGuard([page] { page->hold = false; });
    const QPoint centre = SitePages::FirstCellCentre + QPoint((cell % 2) * SitePages::CellWidth,
                                                              (cell / 2) * SitePages::CellHeight);
    if (!realClick(centre))
        return {};
    const bool opened = QTest::qWaitFor(
        [page] { return !page->navigations.isEmpty() || !page->newWindows.isEmpty(); }, 10000);
    // Time for a second window or navigation to show up.
    QTest::qWait(100);
    const QList<QUrl>& wanted = sameWindow ? page->navigations : page->newWindows;
    const QList<QUrl>& other = sameWindow ? page->newWindows : page->navigations;
    if (opened && wanted.size() == 1 && other.isEmpty())
        return wanted.first();
    qWarning() << "cell" << cell << "opened" << page->newWindows << "navigated"
               << page->navigations;
    return {};
}

// Each link form shows six cells in their places whose real clicks open the
// right items' application pages, in the list's shape; the list's other
// fragments (endless category, more a page, a page past the end) keep
// working.
void TestTrialSite::listShapes()
{
    QFETCH(PageShape, shape);
    m_site.setEndless(true);
    // The site object outlives this test, so the endless category is switched off on each way out,
    // a failed check included.
    const auto ordinary = qScopeGuard([this] { m_site.setEndless(false); });
    QWebEngineView view;
    auto* page = new WatchPage(&view);
    view.setPage(page);
    QVERIFY(showView(&view));
    const QUrl list = m_site.listUrl(shape);
    const bool script = shape.links == PageShape::Links::Script;
    const QString passed = shape.applicationQuery();

    // Builds the texts that kShownCells should return. Item 7 at index 3 of a query list with
    // nothing passed on gives A /apply.htm?id=7 - and then GridLeft + CellWidth and GridTop +
    // CellHeight; a script cell starts with DIV - 7. A cell is 10 pixels smaller than the spacing
    // in both directions.
    const auto cellsOf = [&](const QList<int>& items) {
        QStringList cells;
        for (int i = 0; i < items.size(); ++i) {
            const QString link =
                script ? QStringLiteral("DIV - %1").arg(items.at(i))
                       : QStringLiteral("A %1 -").arg(linkOf(shape.links, items.at(i), passed));
            cells << link + QStringLiteral(" %1 %2 %3 %4")
                                .arg(SitePages::GridLeft + (i % 2) * SitePages::CellWidth)
                                .arg(SitePages::GridTop + (i / 2) * SitePages::CellHeight)
                                .arg(SitePages::CellWidth - 10)
                                .arg(SitePages::CellHeight - 10);
        }
        return cells;
    };
    QList<int> firstPage;
    for (int i = 0; i < 6; ++i)
        firstPage << SiteCatalogue::items().at(i).id;

    QVERIFY(load(list));
    QCOMPARE(js(page, kShownCells).toStringList(), cellsOf(firstPage));
    // The document holds a link for each catalogue item although six are shown, which is why
    // kShownCells has to filter by display. Script cells are no links, so their count is 0.
    QCOMPARE(js(page, "document.querySelectorAll('a.item').length").toInt(),
             script ? 0 : int(SiteCatalogue::items().size()));
    QList<QUrl> opened;
    for (int cell = 0; cell < 6; ++cell) {
        const int item = firstPage.at(cell);
        opened << openCell(page, cell, script);
        // The opened address is checked twice: against the link as this form writes it, resolved
        // against the list, and against the address that the site object gives for the item.
        QCOMPARE(opened.last(), list.resolved(QUrl(linkOf(shape.links, item, passed))));
        QCOMPARE(opened.last(), m_site.applicationUrl(item, shape));
    }

    const QString endless = SiteCatalogue::endlessCategory().id;
    // A changed fragment loads no new document; the page redraws its list by script, so the cells
    // are polled.
    js(page, QStringLiteral("location.hash = '#!/search/?o_cat_id=%1&page=2'").arg(endless));
    QList<int> endlessPage;
    // Page 1 takes the first six ids, so page 2 starts six further on, with offsets 6 to 11.
    for (int i = 0; i < 6; ++i)
        endlessPage << SiteCatalogue::kEndlessFirstId + 6 + i;
    QTRY_COMPARE(js(page, kShownCells).toStringList(), cellsOf(endlessPage));
    QCOMPARE(openCell(page, 0, script), m_site.applicationUrl(endlessPage.first(), shape));
    // Here per sets the number of cells on a page, eight instead of six.
    js(page, "location.hash = '#!/search/?o_cat_id=100&page=1&per=8'");
    QTRY_COMPARE(js(page, kShownCells).toList().size(), 8);
    // A page past the end must show no cell at all and display the empty notice instead.
    js(page, "location.hash = '#!/search/?o_cat_id=100&page=99'");
    QTRY_VERIFY(js(page, kShownCells).toList().isEmpty());
    QCOMPARE(js(page, "getComputedStyle(document.getElementById('J_Empty')).display").toString(),
             QStringLiteral("block"));

    // What the first page's cells opened are the items' pages, in the list's shape.
    for (int cell = 0; cell < opened.size(); ++cell) {
        // Cleared in each round, so that checkItemPage() finds the visit to this one item and
        // nothing else.
        m_site.clearRecords();
        QVERIFY(load(opened.at(cell)));
        checkItemPage(firstPage.at(cell), shape);
    }
    m_view = nullptr;
}

PINDOR_TEST_MAIN(TestTrialSite)
#include "tst_trialsite.moc"
