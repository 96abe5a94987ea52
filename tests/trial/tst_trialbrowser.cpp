#include "TrialSite.h"
#include "TrialTestTools.h"
#include "trial/CTabPage.h"
#include "trial/CTrialView.h"
#include "trial/CTrialWebPage.h"
#include "trial/MyCookieJar.h"

#include <QTcpServer>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "TestSupport.h"

using trialtest::cookieFor;
using trialtest::js;

// Built as the trial tabs build their browser; it opens delegated links in
// place, as the tabs do.
class LinkFollowingTab : public CTabPage
{
    Q_OBJECT

public:
    LinkFollowingTab() : view(createTrialView(this)) {}

    CTrialView* view;
    QList<bool> finished;
    QList<QUrl> opened;
    QList<int> progress;

public slots:
    void slotFinishWeb(bool ok) { finished << ok; }
    void slotOpenUrl(const QUrl& url)
    {
        opened << url;
        view->load(url);
    }
    void slotUrlProgress(int value) { progress << value; }
};

class TestTrialBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageSettings();
    void delegatedLinkOpensInPlace_data();
    void delegatedLinkOpensInPlace();
    void scriptPopupOpensNothing();
    void refusedLinkIsNoLoad();
    void failedLoadIsReported();
    void overtakenLoadIsNoVerdict();
    void sameDocumentLoadIsReported();
    void cookieJarFollowsTheBrowser();
    void tabsKeepSeparateLogins();

private:
    bool logIn(CTrialView* view, const QString& user);
    void clickElement(CTrialView* view, const QString& selector);

    TrialSite m_site;
};

void TestTrialBrowser::initTestCase()
{
    QVERIFY(m_site.start());
}

bool TestTrialBrowser::logIn(CTrialView* view, const QString& user)
{
    if (!trialtest::loadAndWait(view->page(), QUrl(m_site.loginUrl())))
        return false;
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    js(view->page(), QStringLiteral("document.getElementById('TPL_username_1').value = %1;"
                                    "document.getElementById('J_Form').submit();")
                         .arg(trialtest::jsonLiteral(user)));
    return finished.wait(20000) && view->url().path() == QLatin1String("/my.htm");
}

void TestTrialBrowser::pageSettings()
{
    CTrialView first;
    CTrialView second;
    const QWebEngineSettings* settings = first.page()->settings();
    QVERIFY(settings->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));
    QVERIFY(settings->testAttribute(QWebEngineSettings::JavascriptEnabled));
    QVERIFY(!settings->testAttribute(QWebEngineSettings::PluginsEnabled));
    QCOMPARE(first.page(), first.trialPage());
    QVERIFY(first.trialProfile()->isOffTheRecord());
    QVERIFY(first.trialProfile() != second.trialProfile());
}

void TestTrialBrowser::delegatedLinkOpensInPlace_data()
{
    QTest::addColumn<QString>("start");
    // The link the user clicks with the mouse.
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("target");

    QTest::newRow("plain link") << "/apply.htm?id=1"
                                << ".crumbs a"
                                << "/list.htm";
    QTest::newRow("target _blank") << "/list.htm"
                                   << "#J_Item2"
                                   << "/apply.htm?id=2";
}

// A left click of the mouse on the centre of the first element that matches.
void TestTrialBrowser::clickElement(CTrialView* view, const QString& selector)
{
    const QVariantList box =
        js(view->page(),
           QStringLiteral("(function () {"
                          "  var r = document.querySelector(%1).getBoundingClientRect();"
                          "  return [r.left + r.width / 2, r.top + r.height / 2];"
                          "})()")
               .arg(trialtest::jsonLiteral(selector)))
            .toList();
    QCOMPARE(box.size(), 2);
    const QPoint centre(box.at(0).toInt(), box.at(1).toInt());
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, Qt::NoModifier, centre);
}

void TestTrialBrowser::delegatedLinkOpensInPlace()
{
    QFETCH(QString, start);
    QFETCH(QString, selector);
    QFETCH(QString, target);

    LinkFollowingTab tab;
    tab.resize(1200, 800);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    tab.view->resize(1200, 800);
    tab.view->load(m_site.url(start));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, QList<bool>{true}, 20000);
    QVERIFY(tab.progress.contains(100));

    clickElement(tab.view, selector);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(tab.opened, QList<QUrl>{m_site.url(target)}, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished.size(), 2, 20000);
    QCOMPARE(tab.view->url(), m_site.url(target));

    // One more real load: anything the refusal might still report would
    // have come by now.
    tab.view->load(m_site.url(start));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished.size(), 3, 20000);
    QCOMPARE(tab.finished, (QList<bool>{true, true, true}));
    QCOMPARE(tab.opened.size(), 1);
}

// An advert or a timer that opens a window must not take the tab away from
// the page the clicker works on.
void TestTrialBrowser::scriptPopupOpensNothing()
{
    LinkFollowingTab tab;
    tab.view->load(m_site.applicationUrl(1));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, QList<bool>{true}, 20000);
    js(tab.view->page(),
       QStringLiteral("setTimeout(function () { window.open('/apply.htm?id=3'); }, 0);"
                      "true"));
    QTest::qWait(2000);
    QVERIFY(tab.opened.isEmpty());
    QCOMPARE(tab.view->url(), m_site.applicationUrl(1));
    QCOMPARE(tab.finished, QList<bool>{true});
}

void TestTrialBrowser::refusedLinkIsNoLoad()
{
    CTrialView view;
    QSignalSpy finished(&view, &CTrialView::pageLoadFinished);
    QSignalSpy links(&view, &CTrialView::linkClicked);
    QSignalSpy rawFinished(view.page(), &QWebEnginePage::loadFinished);
    view.load(m_site.applicationUrl(1));
    QVERIFY(finished.wait(20000));

    js(view.page(), QStringLiteral("document.querySelector('.crumbs a').click()"));
    // Left alone, the refused navigation ends in a failed load of the page.
    QTRY_VERIFY_WITH_TIMEOUT(rawFinished.contains(QVariantList{false}), 20000);
    QCOMPARE(links.size(), 1);
    QCOMPARE(links.at(0).at(0).toUrl(), m_site.url(QStringLiteral("/list.htm")));
    QCOMPARE(view.url(), m_site.applicationUrl(1));

    view.load(m_site.applicationUrl(2));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(finished.at(1).at(0).toBool(), true);
}

void TestTrialBrowser::failedLoadIsReported()
{
    const quint16 closedPort = TestSupport::closedLocalPort();

    LinkFollowingTab tab;
    tab.view->load(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, QList<bool>{false}, 20000);
    // One verdict per load: a second one would send a tab back twice.
    QTest::qWait(1500);
    QCOMPARE(tab.finished, QList<bool>{false});
    QVERIFY(tab.opened.isEmpty());
}

// A load that the tab's next load cuts short has not failed: the page the
// tab goes on with is the one that counts.
void TestTrialBrowser::overtakenLoadIsNoVerdict()
{
    LinkFollowingTab tab;
    QSignalSpy started(tab.view->page(), &QWebEnginePage::loadStarted);
    tab.view->load(m_site.url(QStringLiteral("/hang?ms=20000")));
    QVERIFY(started.wait(20000));
    tab.view->load(m_site.applicationUrl(1));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, QList<bool>{true}, 20000);
    QTest::qWait(1500);
    QCOMPARE(tab.finished, QList<bool>{true});
    QCOMPARE(tab.view->url(), m_site.applicationUrl(1));
}

// List pages differ only in their fragment; each one the tab opens must be
// reported once, whether it stays in the document or not.
void TestTrialBrowser::sameDocumentLoadIsReported()
{
    LinkFollowingTab tab;
    CTrialWebPage* page = tab.view->trialPage();
    const QString list =
        m_site.listTemplateUrl().replace(QStringLiteral("%pageid%"), QStringLiteral("1"));
    const QUrl first(QString(list).replace(QStringLiteral("%speid%"), QStringLiteral("50002766")));
    const QUrl second(QString(list).replace(QStringLiteral("%speid%"), QStringLiteral("50000436")));

    page->loadReported(first);
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, QList<bool>{true}, 20000);
    page->loadReported(second);
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished.size(), 2, 20000);
    QCOMPARE(tab.view->url(), second);
    QVERIFY(page->markup().contains(QStringLiteral("J_ItemList")));
    // The same address again is a real load, and another document too.
    page->loadReported(second);
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished.size(), 3, 20000);
    page->loadReported(m_site.applicationUrl(1));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished.size(), 4, 20000);
    QTest::qWait(1500);
    QCOMPARE(tab.finished, (QList<bool>{true, true, true, true}));
}

void TestTrialBrowser::cookieJarFollowsTheBrowser()
{
    CTrialView view;
    const QUrl account = m_site.url(QStringLiteral("/my.htm"));
    QVERIFY(cookieFor(view.cookieJar(), account, "lgc").isEmpty());

    QVERIFY(logIn(&view, QStringLiteral("tester")));
    QTRY_COMPARE(cookieFor(view.cookieJar(), account, "lgc"), QByteArray("tester"));
    QCOMPARE(cookieFor(view.cookieJar(), m_site.url(QStringLiteral("/apply.htm?id=1")), "lgc"),
             QByteArray("tester"));
    // Cookies of this host only.
    QVERIFY(cookieFor(view.cookieJar(), QUrl("http://127.0.0.2/my.htm"), "lgc").isEmpty());

    QVERIFY(logIn(&view, QStringLiteral("second")));
    QTRY_COMPARE(cookieFor(view.cookieJar(), account, "lgc"), QByteArray("second"));

    view.trialProfile()->cookieStore()->deleteAllCookies();
    QTRY_VERIFY(view.cookieJar()->cookiesForUrl(account).isEmpty());
}

void TestTrialBrowser::tabsKeepSeparateLogins()
{
    CTrialView first;
    CTrialView second;
    QVERIFY(logIn(&first, QStringLiteral("tester")));
    QTRY_VERIFY(!cookieFor(first.cookieJar(), first.url(), "lgc").isEmpty());

    // Without the login cookie the account page sends its visitor to log in.
    QVERIFY(trialtest::loadAndWait(second.page(), m_site.url(QStringLiteral("/my.htm"))));
    QCOMPARE(second.url().path(), QStringLiteral("/member/login.jhtml"));
    QVERIFY(cookieFor(second.cookieJar(), first.url(), "lgc").isEmpty());
}

QTEST_MAIN(TestTrialBrowser)
#include "tst_trialbrowser.moc"
