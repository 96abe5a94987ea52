// The local trial centre's apply and submit buttons behave as the real
// site's: only a real pointer click counts. This proves the fixture that
// the trial tests rely on, with real X11 clicks.
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "platform/Platform.h"
#include "trial/CTrialView.h"
#include "trial/PageActions.h"

#include <QNetworkCookie>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

using trialtest::js;

class TestTrialSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onlyRealClicksApply();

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

QTEST_MAIN(TestTrialSite)
#include "tst_trialsite.moc"
