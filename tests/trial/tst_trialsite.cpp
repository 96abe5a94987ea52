// The local trial centre's apply and submit buttons behave as the real
// site's: only a real pointer click counts. This proves the fixture that
// the trial tests rely on, with real X11 clicks.
#include "SiteCatalogue.h"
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

private:
    bool realClick(const QPoint& pagePoint);
    QString state();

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

QTEST_MAIN(TestTrialSite)
#include "tst_trialsite.moc"
