#include "SitePages.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "app/Globals.h"
#include "persistence/TrialSettings.h"
#include "trial/LoginAttempts.h"
#include "trial/PageActions.h"
#include "trial/PageFetcher.h"
#include "trial/SessionLogin.h"
#include "trial/TrialCookieJar.h"
#include "trial/TrialView.h"

#include <QTest>
#include <QWebEngineProfile>

using trialtest::js;

class TestPageActions : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the _data functions too, so the rows built there can already ask m_site for its
    // addresses.
    void initTestCase();
    void init();
    void fillAnswerArrivesUnchanged_data();
    void fillAnswerArrivesUnchanged();
    void fillAnswerWithoutField();
    void autoLogin_data();
    void autoLogin();
    void autoLoginEntersCredentialsExactly();
    void autoLoginTriesOneLoginTwice_data();
    void autoLoginTriesOneLoginTwice();
    void passwordGoesOnlyToTheLoginPage_data();
    void passwordGoesOnlyToTheLoginPage();
    void captureAccountNameKeepsTheFirst();
    void promotionPageGetsNoPassword();
    void fillsOnlyTheOneLoginForm_data();
    void fillsOnlyTheOneLoginForm();
    void accountNameFromTheLoginSiteOnly_data();
    void accountNameFromTheLoginSiteOnly();

private:
    bool logInThrough(TrialView* view, const QString& user);

    TrialSite m_site;
    TrialSettings m_settings;
    SessionLogin m_login{&m_settings};
    // Declared before the page: the page must go first.
    QWebEngineProfile m_profile;
    // The profile has no storage name and is therefore off the record: its cookies are not kept on
    // disk for a later run, though tests using this page share them.
    QWebEnginePage m_page{&m_profile};
};

void TestPageActions::initTestCase()
{
    QVERIFY(m_site.start());
}

void TestPageActions::init()
{
    m_settings = TrialSettings();
    m_login = SessionLogin(&m_settings);
    m_settings.autoLogin = 1;
    m_settings.user = QStringLiteral("tester");
    m_settings.password = QStringLiteral("pa55word");
    m_settings.loginUrl = m_site.loginUrl();
    m_site.clearRecords();
}

// Each answer would break or change if it were pasted raw into a script. In the backslash row, for
// example, \n and \t would turn into a line break and a tab, and the last backslash would swallow
// the closing quote.
void TestPageActions::fillAnswerArrivesUnchanged_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("apostrophe") << "it's mine";
    QTest::newRow("double quote") << "say \"hi\"";
    QTest::newRow("backslash") << "C:\\new\\table\\";
    QTest::newRow("line break") << "first\nsecond";
    QTest::newRow("script end") << "</script><b>x</b>');alert(1);//";
    // U+2028 and U+2029 count as line ends in older JavaScript, where they may not stand unescaped
    // inside a string literal.
    QTest::newRow("line separator") << QString(QChar(0x2028)) + QStringLiteral("x") + QChar(0x2029);
    QTest::newRow("chinese") << "中国大陆";
}

void TestPageActions::fillAnswerArrivesUnchanged()
{
    QFETCH(QString, answer);
    QVERIFY(trialtest::loadAndWait(&m_page, m_site.applicationUrl(1)));
    // Makes the page tall enough to scroll and moves it down. Reading back 900 proves that it
    // moved, so the 0 expected later can only come from fillAnswer.
    QCOMPARE(js(&m_page, "document.body.style.height = '4000px'; window.scrollTo(0, 900);"
                         "window.scrollY")
                 .toInt(),
             900);

    // Started after the load, so that the lines compared below belong to fillAnswer. The
    // comparison with one fixed line also shows that the answer's text is not logged.
    trialtest::DebugCapture capture;
    QVERIFY(PageActions::fillAnswer(&m_page, answer));

    QCOMPARE(js(&m_page, "document.getElementById('J_AnswerInput').value").toString(), answer);
    QCOMPARE(js(&m_page, "window.scrollY").toInt(), 0);
    QCOMPARE(trialtest::DebugCapture::lines(), QStringList{"准备开始写答案"});
}

void TestPageActions::fillAnswerWithoutField()
{
    // The list page stands for a page that has no answer field: fillAnswer has to report false
    // there and not claim success.
    QVERIFY(trialtest::loadAndWait(&m_page, m_site.url("/list.htm")));
    QVERIFY(!PageActions::fillAnswer(&m_page, QStringLiteral("红色")));
}

void TestPageActions::autoLogin_data()
{
    // Added to the login address. With hold=1 the page stays after a press, so its fields and
    // click counter can still be read.
    QTest::addColumn<QString>("query");
    // How the configured login address differs from the page's.
    QTest::addColumn<QString>("configured");
    QTest::addColumn<int>("autologin");
    // Expected both as autoLogin's return value and as the page's own counter, so a press that is
    // reported but never arrives is noticed.
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("filled");

    QTest::newRow("one submit button") << "hold=1"
                                       << "same" << 1 << 1 << true;
    // The path has to match exactly: login.jhtml/ against login.jhtml already means no filling and
    // no press.
    QTest::newRow("trailing slash") << "hold=1"
                                    << "slash" << 1 << 0 << false;
    QTest::newRow("letter case") << "hold=1"
                                 << "case" << 1 << 0 << false;
    QTest::newRow("switched off") << "hold=1"
                                  << "same" << 0 << 0 << false;
    QTest::newRow("submit and button") << "hold=1&buttons=submit,button"
                                       << "same" << 1 << 1 << true;
    // Only a button whose type is written out as submit is pressed. One without a type is passed
    // over here, and again in the last row, although HTML would let it submit the form.
    QTest::newRow("no type and submit") << "hold=1&buttons=none,submit"
                                        << "same" << 1 << 1 << true;
    // Every matching button is pressed, not just the first, so the count is 2.
    QTest::newRow("two submit buttons") << "hold=1&buttons=submit,submit"
                                        << "same" << 1 << 2 << true;
    // Filling does not depend on a button: the fields get their values even though nothing can be
    // pressed.
    QTest::newRow("no submit button") << "hold=1&buttons=button,none"
                                      << "same" << 1 << 0 << true;
}

void TestPageActions::autoLogin()
{
    QFETCH(QString, query);
    QFETCH(QString, configured);
    QFETCH(int, autologin);
    QFETCH(int, clicks);
    QFETCH(bool, filled);

    const QString address = m_site.loginUrl() + QLatin1Char('?') + query;
    QVERIFY(trialtest::loadAndWait(&m_page, QUrl(address)));
    m_settings.autoLogin = autologin;
    m_settings.loginUrl = address;
    if (configured == QLatin1String("slash"))
        m_settings.loginUrl.replace(QStringLiteral("login.jhtml"), QStringLiteral("login.jhtml/"));
    else if (configured == QLatin1String("case"))
        m_settings.loginUrl.replace(QStringLiteral("/member/"), QStringLiteral("/Member/"));

    trialtest::DebugCapture capture;
    QCOMPARE(PageActions::autoLogin(address, &m_page, m_settings.loginUrl, m_login), clicks);

    QCOMPARE(js(&m_page, "document.getElementById('J_Clicks').textContent").toString(),
             QString::number(clicks));
    QCOMPARE(js(&m_page, "document.getElementById('TPL_username_1').value").toString(),
             filled ? QStringLiteral("tester") : QString());
    QCOMPARE(js(&m_page, "document.getElementById('TPL_password_1').value").toString(),
             filled ? QStringLiteral("pa55word") : QString());
    QCOMPARE(trialtest::DebugCapture::lines(), QStringList(clicks, QStringLiteral("autologin")));
}

void TestPageActions::autoLoginEntersCredentialsExactly()
{
    m_settings.user = QStringLiteral("O'Brien \"张\"");
    m_settings.password = QStringLiteral("it's \\ \"x\" ');alert(1);//\n密码");
    QVERIFY(trialtest::loadAndWait(&m_page, QUrl(m_site.loginUrl())));

    trialtest::DebugCapture capture;
    QSignalSpy finished(&m_page, &QWebEnginePage::loadFinished);
    QCOMPARE(PageActions::autoLogin(m_site.loginUrl(), &m_page, m_settings.loginUrl, m_login), 1);
    QVERIFY(finished.wait(20000));

    // The password field drops line breaks, as any browser does.
    const QString typed = QString(m_settings.password).remove(QLatin1Char('\n'));
    QCOMPARE(m_site.logins().size(), 1);
    QCOMPARE(m_site.logins().at(0).user, m_settings.user);
    QCOMPARE(m_site.logins().at(0).password, typed);
    QCOMPARE(m_page.url().path(), QStringLiteral("/my.htm"));
    for (const QString& line : trialtest::DebugCapture::lines())
        QVERIFY2(!line.contains(QStringLiteral("密码")) && !line.contains(QStringLiteral("alert")),
                 "the password reached the log");
}

void TestPageActions::autoLoginTriesOneLoginTwice_data()
{
    // The login page as the site serves it; it keeps its form from being sent.
    QTest::addColumn<QString>("query");
    // "try": autoLogin on the page shown; "password": the saved password
    // changes; "switch": another account is switched to; "restart": a login
    // was seen; "submit": the page with a submit button is loaded.
    QTest::addColumn<QStringList>("steps");
    // What each "try" pressed.
    QTest::addColumn<QList<int>>("clicks");
    // On which tries a refusal is there to be told (counted from 0).
    QTest::addColumn<QList<int>>("refusedAt");

    // The first two tries press the button. The third is held back and tells the refusal; the
    // fourth is held back too but tells nothing, since a refusal is handed out once.
    QTest::newRow("same login") << "hold=1" << QStringList{"try", "try", "try", "try"}
                                << QList<int>{1, 1, 0, 0} << QList<int>{2};
    // A new password makes a new login with two tries of its own. Only "try" steps are counted, so
    // the second refusal falls on try 5, not on step 6.
    QTest::newRow("password changed")
        << "hold=1" << QStringList{"try", "try", "try", "password", "try", "try", "try"}
        << QList<int>{1, 1, 0, 1, 1, 0} << QList<int>{2, 5};
    QTest::newRow("account switched")
        << "hold=1" << QStringList{"try", "try", "switch", "try", "try", "try"}
        << QList<int>{1, 1, 1, 1, 0} << QList<int>{4};
    // restart() forgets the two tries before it, so two more are allowed and no refusal arises.
    QTest::newRow("login seen") << "hold=1" << QStringList{"try", "try", "restart", "try", "try"}
                                << QList<int>{1, 1, 1, 1} << QList<int>{};
    // Three tries without a submit button press nothing and use nothing up. On the next page the
    // login still has both its tries, and the refusal comes at try 5.
    QTest::newRow("nothing pressed is no try")
        << "hold=1&buttons=button"
        << QStringList{"try", "try", "try", "submit", "try", "try", "try"}
        << QList<int>{0, 0, 0, 1, 1, 0} << QList<int>{5};
}

// A site that turns the login down shows its login page again; the same
// login is sent on it at most twice.
void TestPageActions::autoLoginTriesOneLoginTwice()
{
    QFETCH(QString, query);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, refusedAt);
    QVERIFY(trialtest::loadAndWait(&m_page, QUrl(m_site.loginUrl() + QLatin1Char('?') + query)));

    LoginAttempts attempts;
    QList<int> pressed;
    QList<int> refused;
    for (const QString& step : steps) {
        if (step == QLatin1String("try")) {
            pressed << PageActions::autoLogin(m_settings.loginUrl, &m_page, m_settings.loginUrl,
                                              m_login, &attempts);
            if (attempts.takeRefusal())
                refused << int(pressed.size()) - 1;
        } else if (step == QLatin1String("password")) {
            m_settings.password += QStringLiteral("-new");
        } else if (step == QLatin1String("switch")) {
            m_login.switchTo(QStringLiteral("other"), QStringLiteral("other-pw"));
        } else if (step == QLatin1String("restart")) {
            attempts.restart();
        } else if (step == QLatin1String("submit")) {
            QVERIFY(trialtest::loadAndWait(&m_page,
                                           QUrl(m_site.loginUrl() + QStringLiteral("?hold=1"))));
        }
    }
    QCOMPARE(pressed, clicks);
    QCOMPARE(refused, refusedAt);
}

void TestPageActions::passwordGoesOnlyToTheLoginPage_data()
{
    // The login form's markup is shown at `shownAt`; `configured` is main/lurl.
    QTest::addColumn<QString>("shownAt");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<int>("clicks");
    const QString login = m_site.loginUrl();
    QTest::newRow("login page") << login << login << 1;
    QTest::newRow("query and fragment differ") << login + "?from=list#top" << login << 1;
    QTest::newRow("another path") << m_site.url("/member/login.htm").toString() << login << 0;
    // Both names lead to the same machine, but the host is compared as written, so the form gets
    // nothing.
    QTest::newRow("another host") << QString(login).replace("127.0.0.1", "localhost") << login << 0;
    QTest::newRow("plain http for https")
        << login << QString(login).replace("http://", "https://") << 0;
}

// The script runs on whatever page is showing by then: it checks that page's
// own address, not only the caller's.
void TestPageActions::passwordGoesOnlyToTheLoginPage()
{
    QFETCH(QString, shownAt);
    QFETCH(QString, configured);
    QFETCH(int, clicks);
    const QString form = PageFetcher::fetchSource(m_site.loginUrl() + "?hold=1");
    QVERIFY(form.contains("TPL_password_1"));
    QSignalSpy finished(&m_page, &QWebEnginePage::loadFinished);
    m_page.setHtml(form, QUrl(shownAt));
    QVERIFY(finished.wait(20000));
    m_settings.loginUrl = configured;

    QCOMPARE(PageActions::autoLogin(configured, &m_page, m_settings.loginUrl, m_login), clicks);
    QCOMPARE(js(&m_page, "document.getElementById('TPL_password_1').value").toString(),
             clicks ? m_settings.password : QString());
    QCOMPARE(js(&m_page, "document.getElementById('J_Clicks').textContent").toString(),
             QString::number(clicks));
}

bool TestPageActions::logInThrough(TrialView* view, const QString& user)
{
    m_settings.user = user;
    if (!trialtest::loadAndWait(view->page(), QUrl(m_site.loginUrl())))
        return false;
    // The view reports the login page's own load a little later too, so wait
    // for the address rather than for the next report.
    return PageActions::autoLogin(m_site.loginUrl(), view->page(), m_settings.loginUrl, m_login) ==
               1 &&
           QTest::qWaitFor([view] { return view->url().path() == QLatin1String("/my.htm"); },
                           20000);
}

void TestPageActions::captureAccountNameKeepsTheFirst()
{
    TrialView view;
    PageActions::captureAccountName(view.cookieJar(), QUrl(m_site.loginUrl()), &m_login);
    QVERIFY(m_login.account().isEmpty());

    // Taken as the tabs take it: as soon as the logged-in page has loaded.
    QVERIFY(logInThrough(&view, QStringLiteral("tester")));
    PageActions::captureAccountName(view.cookieJar(), QUrl(m_site.loginUrl()), &m_login);
    QCOMPARE(m_login.account(), QStringLiteral("tester"));

    QVERIFY(logInThrough(&view, QStringLiteral("other")));
    QTRY_COMPARE(trialtest::cookieFor(view.cookieJar(), view.url(), "lgc"), QByteArray("other"));
    PageActions::captureAccountName(view.cookieJar(), QUrl(m_site.loginUrl()), &m_login);
    QCOMPARE(m_login.account(), QStringLiteral("tester"));

    // The cookie's text as it is, not percent-decoded.
    m_login.setAccount({});
    QVERIFY(logInThrough(&view, QStringLiteral("张三")));
    PageActions::captureAccountName(view.cookieJar(), QUrl(m_site.loginUrl()), &m_login);
    QCOMPARE(m_login.account(), QStringLiteral("%E5%BC%A0%E4%B8%89"));
}

// The user followed the login page's link to a page that makes every address
// look like the login page's and sends its fields away: it gets nothing, and
// the real login page still logs in.
void TestPageActions::promotionPageGetsNoPassword()
{
    TrialView view;
    QVERIFY(trialtest::loadAndWait(view.page(), QUrl(m_site.loginUrl())));
    QVERIFY(trialtest::loadAndWait(view.page(), m_site.promoUrl()));
    QCOMPARE(js(view.page(), "new URL(location.href).href").toString(), m_site.loginUrl());

    // The tab still believes itself at its login stage.
    QCOMPARE(PageActions::autoLogin(m_site.loginUrl(), view.page(), m_settings.loginUrl, m_login),
             0);
    QTest::qWait(500); // the page posts its fields every 100 ms
    QCOMPARE(js(view.page(), "document.getElementById('TPL_username_1').value").toString(),
             QString());
    QCOMPARE(js(view.page(), "document.getElementById('TPL_password_1').value").toString(),
             QString());
    QVERIFY(m_site.collected().isEmpty());
    QVERIFY(m_site.logins().isEmpty());

    QVERIFY(logInThrough(&view, QStringLiteral("tester")));
    QCOMPARE(m_site.logins().size(), 1);
    QCOMPARE(m_site.logins().at(0).password, m_settings.password);
    QVERIFY(!m_site.collected().contains(m_settings.password));
}

void TestPageActions::fillsOnlyTheOneLoginForm_data()
{
    // Markup shown at the login address; how many buttons are pressed and
    // whether the password arrives in the element #J_Wanted.
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("filled");
    // This button adds 1 and the one in the other form adds 10, so the total tells which was
    // pressed. Returning false keeps the form from being sent and the page in place.
    const QString login =
        "<form><input id=TPL_username_1><input id=TPL_password_1 class=J_Wanted>"
        "<button id=J_SubmitStatic type=submit onclick='++window.clicks;return false'>登录</button>"
        "</form>";
    // It carries the same button id as the login form and comes first in the row below, so a
    // search by id through the whole document would press this one.
    const QString other = "<form><input id=q><button id=J_SubmitStatic type=submit "
                          "onclick='window.clicks+=10;return false'>搜索</button></form>";
    QTest::newRow("login form after another form") << other + login << 1 << true;
    // With two candidates there is no telling which is the real form, so neither is filled.
    QTest::newRow("two forms with both fields") << login + login << 0 << false;
    QTest::newRow("fields outside any form")
        << "<input id=TPL_username_1><input id=TPL_password_1 class=J_Wanted>" + other << 0
        << false;
    QTest::newRow("fields split over two forms")
        << "<form><input id=TPL_username_1></form><form><input id=TPL_password_1 "
           "class=J_Wanted><button id=J_SubmitStatic type=submit>登录</button></form>"
        << 0 << false;
}

void TestPageActions::fillsOnlyTheOneLoginForm()
{
    QFETCH(QString, body);
    QFETCH(int, clicks);
    QFETCH(bool, filled);
    QSignalSpy finished(&m_page, &QWebEnginePage::loadFinished);
    m_page.setHtml("<html><body><script>window.clicks = 0;</script>" + body + "</body></html>",
                   QUrl(m_site.loginUrl()));
    QVERIFY(finished.wait(20000));

    QCOMPARE(PageActions::autoLogin(m_site.loginUrl(), &m_page, m_settings.loginUrl, m_login),
             clicks);
    QCOMPARE(js(&m_page, "window.clicks").toInt(), clicks);
    // The password lands in the wanted field or nowhere.
    const QString holding = "[].filter.call(document.querySelectorAll(%1), function (e) {"
                            " return e.value === %2; }).length";
    const QString password = SitePages::jsString(m_settings.password);
    QCOMPARE(js(&m_page, holding.arg("'input'", password)).toInt(), filled ? 1 : 0);
    QCOMPARE(js(&m_page, holding.arg("'input.J_Wanted'", password)).toInt(), filled ? 1 : 0);
}

void TestPageActions::accountNameFromTheLoginSiteOnly_data()
{
    QTest::addColumn<QStringList>("setBy");
    QTest::addColumn<QString>("expected");
    QTest::newRow("login site only") << QStringList{"login"} << "tester";
    QTest::newRow("another site only") << QStringList{"other"} << "";
    // The other site's cookie is stored first, so taking the first one of that name would give
    // "intruder".
    QTest::newRow("both") << QStringList{"other", "login"} << "tester";
}

// Another site may set a cookie of the same name; the logged-in marker may
// show on any page.
void TestPageActions::accountNameFromTheLoginSiteOnly()
{
    QFETCH(QStringList, setBy);
    QFETCH(QString, expected);
    const QUrl login(m_site.loginUrl());
    QUrl other = m_site.promoUrl();
    other.setHost(QStringLiteral("localhost"));
    TrialCookieJar jar(nullptr);
    for (const QString& site : setBy) {
        const bool ours = site == QLatin1String("login");
        QNetworkCookie cookie("lgc", ours ? "tester" : "intruder");
        cookie.setPath(QStringLiteral("/"));
        QVERIFY(jar.setCookiesFromUrl({cookie}, ours ? login : other));
    }
    QCOMPARE(trialtest::cookieFor(&jar, other, "lgc").isEmpty(), !setBy.contains("other"));

    PageActions::captureAccountName(&jar, login, &m_login);
    QCOMPARE(m_login.account(), expected);
}

PINDOR_TEST_MAIN(TestPageActions)
#include "tst_pageactions.moc"
