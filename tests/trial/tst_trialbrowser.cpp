#include "SiteCatalogue.h"
#include "SitePages.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "persistence/RecordDatabase.h"
#include "persistence/TrialSettings.h"
#include "trial/SessionLogin.h"
#include "trial/TrialCookieJar.h"
#include "trial/TrialPage.h"
#include "trial/TrialSession.h"
#include "trial/TrialView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "TestSupport.h"

#include <csignal>
#include <sys/types.h>

using trialtest::cookieFor;
using trialtest::js;

// A view with a browser of its own, watched by a session as the sessions
// watch theirs; it opens delegated links in place, as the sessions do.
class LinkFollowingTab : public QWidget
{
    Q_OBJECT

public:
    LinkFollowingTab() : view(new TrialView(this, &settings))
    {
        session.watchPage(view->trialPage());
        connect(&session, &TrialSession::sigTipChanged, &tip, &QLabel::setText);
        connect(view, &TrialView::pageLoadFinished, this, &LinkFollowingTab::slotFinishWeb);
        connect(view, &TrialView::linkClicked, this, &LinkFollowingTab::slotOpenUrl);
        connect(view, &QWebEngineView::loadProgress, this, &LinkFollowingTab::slotUrlProgress);
    }

    TrialSettings settings;
    SessionLogin login{&settings};
    // Never opened: watching a page writes no record.
    RecordDatabase records;
    TrialSession session{&login, &settings, &records};
    TrialView* view = nullptr;
    QLabel tip;
    // Holds one entry per reported verdict, in order of arrival. Comparing the whole list, not
    // just its last entry, is what catches a verdict reported twice.
    QList<bool> finished;
    QList<QUrl> opened;
    QList<int> progress;

public slots:
    void slotFinishWeb(bool ok) { finished << ok; }
    void slotOpenUrl(const QUrl& url)
    {
        // Noted before the load starts, so opened already holds the link when that load's verdict
        // reaches finished.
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
    void loadOnALoadEndsWithItsDocument_data();
    void loadOnALoadEndsWithItsDocument();
    void loadLimit_data();
    void loadLimit();
    void stalledLoadIsGivenUp_data();
    void stalledLoadIsGivenUp();
    void deadRendererIsReloaded();
    void sameDocumentLoadIsReported();
    void cookieJarFollowsTheBrowser();
    void tabsKeepSeparateLogins();

private:
    bool logIn(TrialView* view, const QString& user);
    void clickElement(TrialView* view, const QString& selector);

    TrialSite m_site;
};

void TestTrialBrowser::initTestCase()
{
    QVERIFY(m_site.start());
}

bool TestTrialBrowser::logIn(TrialView* view, const QString& user)
{
    if (!trialtest::loadAndWait(view->page(), QUrl(m_site.loginUrl())))
        return false;
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    js(view->page(), QStringLiteral("document.getElementById('TPL_username_1').value = %1;"
                                    "document.getElementById('J_Form').submit();")
                         .arg(SitePages::jsString(user)));
    return finished.wait(20000) && view->url().path() == QLatin1String("/my.htm");
}

void TestTrialBrowser::pageSettings()
{
    TrialView first;
    TrialView second;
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
void TestTrialBrowser::clickElement(TrialView* view, const QString& selector)
{
    const QVariantList box =
        js(view->page(),
           QStringLiteral("(function () {"
                          "  var r = document.querySelector(%1).getBoundingClientRect();"
                          "  return [r.left + r.width / 2, r.top + r.height / 2];"
                          "})()")
               .arg(SitePages::jsString(selector)))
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
    // A failed check in clickElement returns from that helper only, so the test has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(tab.opened, QList<QUrl>{m_site.url(target)}, 20000);
    // The second verdict belongs to the load that slotOpenUrl started; the refused navigation of
    // the click itself must add none.
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished.size(), 2, 20000);
    QCOMPARE(tab.view->url(), m_site.url(target));

    // One more real load: anything the refusal might still report would
    // have come by now.
    tab.view->load(m_site.url(start));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished.size(), 3, 20000);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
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
    // The timer runs window.open outside any user gesture, as an advert would.
    js(tab.view->page(),
       QStringLiteral("setTimeout(function () { window.open('/apply.htm?id=3'); }, 0);"
                      "true"));
    // Absence cannot be polled for, so the test waits a fixed time before it looks.
    QTest::qWait(2000);
    QVERIFY(tab.opened.isEmpty());
    QCOMPARE(tab.view->url(), m_site.applicationUrl(1));
    QCOMPARE(tab.finished, QList<bool>{true});
}

void TestTrialBrowser::refusedLinkIsNoLoad()
{
    TrialView view;
    QSignalSpy finished(&view, &TrialView::pageLoadFinished);
    QSignalSpy links(&view, &TrialView::linkClicked);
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
    // Waiting for the start makes sure that the first load is really under way when the second
    // cuts it short.
    QSignalSpy started(tab.view->page(), &QWebEnginePage::loadStarted);
    tab.view->load(m_site.url(QStringLiteral("/hang?ms=20000")));
    QVERIFY(started.wait(20000));
    tab.view->load(m_site.applicationUrl(1));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, QList<bool>{true}, 20000);
    QTest::qWait(1500);
    QCOMPARE(tab.finished, QList<bool>{true});
    QCOMPARE(tab.view->url(), m_site.applicationUrl(1));
}

void TestTrialBrowser::loadOnALoadEndsWithItsDocument_data()
{
    QTest::addColumn<int>("gapMs");
    for (int gap : {0, 5, 20, 50, 100, 200})
        QTest::newRow(qPrintable(QStringLiteral("%1 ms after").arg(gap))) << gap;
}

// A page that is asked for while the one before still loads reports its
// own end, with its own markup, however late the engine reports the end of
// the one it replaced.
void TestTrialBrowser::loadOnALoadEndsWithItsDocument()
{
    QFETCH(int, gapMs);
    TrialView view;
    TrialPage* page = view.trialPage();
    const QString title = SiteCatalogue::item(6)->title;
    for (int round = 0; round < 5; ++round) {
        QVERIFY(trialtest::loadAndWait(page, m_site.applicationUrl(1)));
        QList<QString> markups;
        connect(&view, &TrialView::pageLoadFinished, &view,
                [&](bool ok) { markups << (ok ? page->markup() : QStringLiteral("failed")); });
        view.load(m_site.url(QStringLiteral("/list.htm?q=%1").arg(round)));
        QTest::qWait(gapMs);
        view.load(m_site.applicationUrl(6));
        QTRY_VERIFY2_WITH_TIMEOUT(!markups.isEmpty() && markups.last().contains(title),
                                  qPrintable(QStringLiteral("round %1: %2 reports, the last %3")
                                                 .arg(round)
                                                 .arg(markups.size())
                                                 .arg(markups.value(markups.size() - 1).left(80))),
                                  20000);
        disconnect(&view, &TrialView::pageLoadFinished, &view, nullptr);
    }
}

void TestTrialBrowser::loadLimit_data()
{
    QTest::addColumn<int>("waitwin");
    QTest::addColumn<int>("injected");
    QTest::addColumn<int>("limit");
    // main/waitwin saved later, and the limit the page has then.
    QTest::addColumn<int>("savedLater");
    QTest::addColumn<int>("limitLater");
    QTest::newRow("delivered pacing") << 6 << 0 << 30000 << 9 << 45000;
    QTest::newRow("slow pacing") << 8 << 0 << 40000 << 2 << 30000;
    QTest::newRow("set by a test") << 8 << 1500 << 1500 << 12 << 1500;
}

// The page reads main/waitwin from the settings it was made with, at each load.
void TestTrialBrowser::loadLimit()
{
    QFETCH(int, waitwin);
    QFETCH(int, injected);
    QFETCH(int, limit);
    QFETCH(int, savedLater);
    QFETCH(int, limitLater);
    TrialSettings settings;
    settings.waitWin = waitwin;
    TrialView view(nullptr, &settings);
    view.trialPage()->setLoadLimit(injected);
    QCOMPARE(view.trialPage()->loadLimit(), limit);
    settings.waitWin = savedLater;
    QCOMPARE(view.trialPage()->loadLimit(), limitLater);
    // Without settings: the default main/waitwin's limit.
    QCOMPARE(TrialView().trialPage()->loadLimit(), 30000);
}

// A page whose server never answers, or answers too late, holds nothing up:
// its load is stopped, reported failed once, and the page before stays shown.
void TestTrialBrowser::stalledLoadIsGivenUp_data()
{
    QTest::addColumn<bool>("silentServer");
    QTest::newRow("accepts and never answers") << true;
    QTest::newRow("answers after 20 s") << false;
}

void TestTrialBrowser::stalledLoadIsGivenUp()
{
    QFETCH(bool, silentServer);
    QTcpServer silent;
    QList<QTcpSocket*> held;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    connect(&silent, &QTcpServer::newConnection, &silent,
            [&] { held << silent.nextPendingConnection(); });
    const QUrl stalling =
        silentServer
            ? QUrl(QStringLiteral("http://127.0.0.1:%1/apply.htm?id=1").arg(silent.serverPort()))
            : m_site.url(QStringLiteral("/hang?ms=20000"));

    LinkFollowingTab tab;
    tab.view->trialPage()->setLoadLimit(2000);
    tab.view->load(m_site.applicationUrl(2));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, QList<bool>{true}, 20000);
    QSignalSpy stalled(tab.view, &TrialView::sigLoadStalled);
    trialtest::DebugCapture capture;
    QElapsedTimer clock;
    clock.start();
    tab.view->load(stalling);
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, (QList<bool>{true, false}), 15000);
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(stalled.size(), 1);
    QCOMPARE(stalled.first().first().toUrl(), stalling);
    QVERIFY(trialtest::DebugCapture::lines().contains(QStringLiteral("页面加载超时,停止加载:") +
                                                      stalling.toString()));
    QVERIFY(tab.tip.text().contains(QStringLiteral("没有响应")));
    QTest::qWait(3000);
    QCOMPARE(tab.finished, (QList<bool>{true, false}));
    QCOMPARE(tab.view->url(), m_site.applicationUrl(2));
    // The page goes on working.
    tab.view->load(m_site.applicationUrl(3));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, (QList<bool>{true, false, true}), 20000);
    qDeleteAll(held);
}

void TestTrialBrowser::deadRendererIsReloaded()
{
    LinkFollowingTab tab;
    tab.view->load(m_site.applicationUrl(1));
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, QList<bool>{true}, 20000);
    const qint64 renderer = tab.view->page()->renderProcessPid();
    QVERIFY(renderer > 0);
    QSignalSpy restarted(tab.view, &TrialView::sigRendererRestarted);
    trialtest::DebugCapture capture;
    QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(tab.finished, (QList<bool>{true, true}), 20000);
    QCOMPARE(restarted.size(), 1);
    QCOMPARE(tab.view->url(), m_site.applicationUrl(1));
    QVERIFY(tab.view->trialPage()->markup().contains(QStringLiteral("J_AnswerInput")));
    QVERIFY(tab.view->page()->renderProcessPid() != renderer);
    QVERIFY(tab.tip.text().contains(QStringLiteral("重新加载")));
    QVERIFY(trialtest::DebugCapture::lines().join('\n').contains(QStringLiteral("重新加载")));
}

// List pages differ only in their fragment; each one the tab opens must be
// reported once, whether it stays in the document or not.
void TestTrialBrowser::sameDocumentLoadIsReported()
{
    LinkFollowingTab tab;
    TrialPage* page = tab.view->trialPage();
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
    TrialView view;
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
    TrialView first;
    TrialView second;
    QVERIFY(logIn(&first, QStringLiteral("tester")));
    QTRY_VERIFY(!cookieFor(first.cookieJar(), first.url(), "lgc").isEmpty());

    // Without the login cookie the account page sends its visitor to log in.
    QVERIFY(trialtest::loadAndWait(second.page(), m_site.url(QStringLiteral("/my.htm"))));
    QCOMPARE(second.url().path(), QStringLiteral("/member/login.jhtml"));
    QVERIFY(cookieFor(second.cookieJar(), first.url(), "lgc").isEmpty());
}

PINDOR_TEST_MAIN(TestTrialBrowser)
#include "tst_trialbrowser.moc"
