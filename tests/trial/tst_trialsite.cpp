// The local trial centre's apply and submit buttons behave as the real
// site's: only a real pointer click counts. This proves the fixture that
// the trial tests rely on, with real X11 clicks.
#include "SiteCatalogue.h"
#include "SitePages.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "platform/Platform.h"
#include "trial/CTrialView.h"
#include "trial/PageActions.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

using trialtest::js;

class TestTrialSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onlyRealClicksApply();
    void practiceAccountsNeedTheirPassword_data();
    void practiceAccountsNeedTheirPassword();
    void deadApplyButtonBesideAnAnimation();
    void relatedLinkComesFirst();
    void lyingPageMovesItsApplyButton();
    void promotionCollectsTheLoginFields();

private:
    bool realClick(const QPoint& pagePoint);
    QString state();
    bool showView(CTrialView* view);
    bool load(const QUrl& url);
    QRectF rectOf(const QString& selector);

    TrialSite m_site;
    CTrialView* m_view = nullptr;
};

void TestTrialSite::initTestCase()
{
    QVERIFY(m_site.start());
}

bool TestTrialSite::realClick(const QPoint& pagePoint)
{
    const QPoint global = m_view->mapToGlobal(pagePoint);
    return platform::instance().click({global.x(), global.y()});
}

QString TestTrialSite::state()
{
    return js(m_view->page(), "document.body.getAttribute('data-state')").toString();
}

bool TestTrialSite::showView(CTrialView* view)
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
    QSignalSpy finished(m_view, &CTrialView::pageLoadFinished);
    m_view->load(url);
    return finished.wait(20000) && finished.last().at(0).toBool();
}

// As the page's own scripts see it.
QRectF TestTrialSite::rectOf(const QString& selector)
{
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
    CTrialView view;
    m_view = &view;
    view.trialProfile()->cookieStore()->setCookie(QNetworkCookie("lgc", "tester"), m_site.url("/"));
    view.resize(1000, 650);
    view.move(0, 0);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));

    QSignalSpy finished(&view, &CTrialView::pageLoadFinished);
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
    const SiteAccount second = SiteCatalogue::accounts().at(1);
    QTest::newRow("practice account") << second.name << second.password << true;
    QTest::newRow("practice account, wrong password") << second.name << "practice-1" << false;
    QTest::newRow("practice account, no password") << second.name << "" << false;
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
    form.addQueryItem("TPL_username", QUrl::toPercentEncoding(user));
    form.addQueryItem("TPL_password", QUrl::toPercentEncoding(password));
    QNetworkRequest request(QUrl(m_site.loginUrl()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(
        manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QCOMPARE(status, loggedIn ? 302 : 200);
    QCOMPARE(reply->rawHeader("Set-Cookie").contains("lgc="), loggedIn);
    QCOMPARE(m_site.logins().last().user, user);
}

// A real click reaches the dead page's apply button and changes nothing,
// while a large banner in the first screen keeps changing.
void TestTrialSite::deadApplyButtonBesideAnAnimation()
{
    CTrialView view;
    QVERIFY(showView(&view));
    QVERIFY(load(m_site.applicationUrl(1, QStringLiteral("dead"))));
    m_site.clearRecords();

    const QRectF banner = rectOf(QStringLiteral("#J_Banner"));
    QVERIFY(banner.width() >= 300 && banner.height() >= 200);
    const QRectF firstScreen(0, 0, js(view.page(), "innerWidth").toDouble(),
                             js(view.page(), "innerHeight").toDouble());
    QVERIFY(firstScreen.contains(banner));
    const QString colour =
        QStringLiteral("getComputedStyle(document.getElementById('J_Banner')).backgroundColor");
    QStringList seen{js(view.page(), colour).toString()};
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(50);
        seen << js(view.page(), colour).toString();
    }
    seen.removeDuplicates();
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
    CTrialView view;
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

    QSignalSpy links(&view, &CTrialView::linkClicked);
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
    CTrialView view;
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
    CTrialView view;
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

QTEST_MAIN(TestTrialSite)
#include "tst_trialsite.moc"
