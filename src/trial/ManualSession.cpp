#include "ManualSession.h"

#include "MarkedText.h"
#include "PageActions.h"
#include "PageKind.h"
#include "SessionLogin.h"
#include "TitleFilter.h"
#include "TrialBrowser.h"
#include "TrialCookieJar.h"
#include "TrialMarkers.h"
#include "TrialPage.h"
#include "TrialRecorder.h"
#include "persistence/RecordDatabase.h"
#include "persistence/TrialSettings.h"

#include <QDebug>
#include <QEventLoop>
#include <QTime>
#include <QTimer>
#include <QWebEngineScript>

#include <algorithm>
#include <optional>

using namespace TrialMarkers;

namespace {

const QString kApplyingTip = QStringLiteral("<font size=5>正在试用途中...</font>");

QString timeOfDay()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

ManualSession::ManualSession(SessionLogin* login, const TrialSettings* settings,
                             RecordDatabase* records, QObject* parent)
    : TrialSession(login, settings, records, parent), m_browser(new TrialBrowser(settings, this)),
      m_page(m_browser->page()), m_jar(m_browser->cookieJar()), m_homeAddress(settings->loginUrl),
      m_successCount(records->daySuccessCount())
{
    TrialPage* page = m_page;
    connect(page, &TrialPage::pageLoadFinished, this, &ManualSession::onPageLoaded);
    connect(page, &TrialPage::linkClicked, this, &ManualSession::openLink);
    watchPage(page);
}

void ManualSession::start()
{
    m_page->load(QUrl(m_homeAddress));
}

void ManualSession::setAnswerReady(bool ready)
{
    m_answerReady = ready;
    emit sigAnswerReady(ready);
}

void ManualSession::onPageLoaded(bool ok)
{
    if (!ok) {
        qDebug("页面加载未完成退出");
        // A sync address that does not load holds the walk up no longer.
        if (m_syncMode && !requests().isOut()) {
            qDebug("同步的网址未能加载,进入下一条");
            moveSyncOn();
        }
        return;
    }
    // Scripts and the answer search wait in nested loops, during which this
    // handler can run again for a newer load: keep this load's address and
    // markup in locals and give up once overtaken.
    const quint64 load = ++m_loadSerial;
    const QUrl address = m_page->url();
    setAnswerReady(false);
    m_page->runJavaScript(QStringLiteral("window.scrollTo(100, window.scrollY);"),
                          QWebEngineScript::ApplicationWorld);
    const QString html = m_page->markup();

    autoLogin(m_homeAddress, m_page);
    if (overtaken(load))
        return;

    switch (PageKind::of(html)) {
    case PageKind::Account:
        showLoggedIn();
        return;
    case PageKind::Applied:
    case PageKind::Closed:
        qDebug("此页面已经提交过申请啦 人获得该试用品 申请已结束，名单审核中，因此退出");
        // While a request is out its own verdict moves the walk on.
        if (m_syncMode && !requests().isOut())
            countAlreadyApplied(html, address);
        return;
    case PageKind::Application:
        handleApplicationPage(html, address, load);
        return;
    case PageKind::List:
    case PageKind::Task:
    case PageKind::Other:
        return;
    }
}

void ManualSession::showLoggedIn()
{
    loginAttempts().restart();
    PageActions::captureAccountName(m_jar, QUrl(settings()->loginUrl), login());
    qDebug("已经成功登录到淘宝");
    m_homeAddress = settings()->manualListUrl;
    qDebug().noquote() << "首页面地址:" + m_homeAddress;
    m_page->load(QUrl(m_homeAddress));
    // Last: a walk started on this news must not be replaced by the list.
    if (!login()->account().isEmpty())
        emit sigLoggedIn(login()->account());
}

void ManualSession::handleApplicationPage(const QString& html, const QUrl& address, quint64 load)
{
    m_question.clear();
    m_answer.clear();
    m_itemUrl = address;
    bool titleFound = false;
    m_itemTitle = MarkedText::between(&titleFound, TitleStart, TitleEnd, html);
    // The sync walk opens only what the user's keyword filter lets through.
    if (m_syncMode && !TitleFilter::fromSettings(*settings()).opens(m_itemTitle)) {
        qDebug().noquote() << QStringLiteral("不符合过滤条件，跳过:") + m_itemTitle +
                                  QLatin1Char(' ') + address.toString();
        setTip(QStringLiteral("<font size=5>不符合过滤条件，跳过</font>"));
        moveSyncOn();
        return;
    }

    QString question;
    QString answer;
    const bool found = searchAnswer(m_page, html, &question, &answer,
                                    QStringLiteral("<font size=5>正在初始化答案按钮...</font>"),
                                    QStringLiteral("<font size=5>答案按钮初始化完成...</font>"));
    // A newer page has come meanwhile: this answer belongs to no form shown now.
    if (overtaken(load))
        return;
    m_question = question;
    if (found) {
        m_answer = answer;
        setAnswerReady(true);
        if (m_syncMode)
            apply();
        return;
    }
    if (question.contains(TestDrive) && question.contains(VerificationCode)) {
        setTip(
            QStringLiteral("<font size=5 color=white>获取失败,需手动填写个人信息才可申请</font>"));
    } else {
        qDebug("页面问题没有找到或者答案的网址非正常,因此进入下一条");
        setTip(
            QStringLiteral("<font color=white size=5>抱歉，软件未找到答案，自己查看下吧</font>"));
    }
    skipUnanswered(address);
}

// A sync walk has nobody to answer by hand: the item is passed over, and
// recorded so (once a day: the answer finder may have done it already), and
// the walk goes on with the next address.
void ManualSession::skipUnanswered(const QUrl& address)
{
    if (!m_syncMode)
        return;
    qDebug().noquote() << QStringLiteral("同步的网址没有答案,跳过:") + address.toString();
    const ApplyRequest passed = requestFor(m_itemTitle, address);
    recorder().saveSkipped(passed.title, passed.url, passed.account, passed.day);
    moveSyncOn();
}

void ManualSession::apply()
{
    // The answer belongs to the page it was found on; once the page shows
    // another one, nothing is written. A move within the page is no other page.
    const auto sameItem = [this] {
        return m_page->url().adjusted(QUrl::RemoveFragment) ==
               m_itemUrl.adjusted(QUrl::RemoveFragment);
    };
    if (!m_answerReady || requests().isOut() || !sameItem())
        return;
    PageActions::fillAnswer(m_page, m_answer);
    setTip(kApplyingTip);
    if (!bringOwnWindowToFront()) {
        qDebug("setTopWindow is error");
        return;
    }
    requestApply();
}

void ManualSession::requestApply()
{
    sendRequest(requestFor(m_itemTitle, m_itemUrl));
}

void ManualSession::onApplyFinished(bool ok)
{
    const std::optional<ApplyRequest> request = requests().answer();
    if (!request) {
        qDebug("没有等待结果的申请,此结果不计");
        return;
    }
    countResult(ok);
    showCounts(ok, m_successCount, m_failureCount);
    recorder().saveRecord(*request, ok);
    // In a walk the next item's clicks must reach the page: no dialog over it.
    if (!ok && !m_syncMode)
        emit sigSettingsNeeded();
    moveSyncOn();
}

// In a sync walk an item this account has already applied for counts as a
// failure, but no click went wrong: no resolution hint. Nothing was applied
// for, so it is recorded as skipped, under its own address and title.
void ManualSession::countAlreadyApplied(const QString& html, const QUrl& address)
{
    bool titleFound = false;
    const QString title = MarkedText::between(&titleFound, TitleStart, TitleEnd, html);
    countResult(false);
    showCounts(true, m_successCount, m_failureCount);
    const ApplyRequest passed = requestFor(title, address);
    recorder().saveSkipped(passed.title, passed.url, passed.account, passed.day);
    moveSyncOn();
}

void ManualSession::countResult(bool ok)
{
    if (ok) {
        ++m_successCount;
        qDebug().noquote() << QStringLiteral("申请成功") + timeOfDay() + QLatin1Char('\n');
        recorder().addDaySuccess();
    } else {
        ++m_failureCount;
        qDebug().noquote() << QStringLiteral("申请失败") + timeOfDay() + QLatin1Char('\n');
    }
}

void ManualSession::moveSyncOn()
{
    if (!m_syncMode)
        return;
    m_syncMode = false;
    m_syncList.removeOne(m_syncAddress);
    if (!m_syncList.isEmpty()) {
        startSyncAt(m_syncList.first());
        return;
    }
    emit sigSyncFinished();
}

void ManualSession::stopSync()
{
    m_syncMode = false;
    m_syncList.clear();
    m_syncAddress.clear();
}

void ManualSession::restartLogin()
{
    stopSync();
    m_successCount = 0;
    m_failureCount = 0;
    emit sigCountsChanged(0, 0);
    setAnswerReady(false);
    loginAttempts().restart();
    m_homeAddress = settings()->loginUrl;
    m_page->load(QUrl(m_homeAddress));
}

void ManualSession::startSyncAt(const QString& url)
{
    m_syncMode = true;
    m_syncAddress = url;
    qDebug().noquote() << QStringLiteral("同步的网址:") + m_syncAddress;
    m_page->load(QUrl(m_syncAddress));
}

void ManualSession::replay(const QStringList& urls)
{
    if (urls.isEmpty())
        return;
    // A verdict still owed would move the new walk on before its first item.
    if (requests().isOut()) {
        qDebug("开始新的同步,不再等待上一条申请的结果");
        requests().abandon();
    }
    m_syncList = urls;
    startSyncAt(m_syncList.first());
}

QString ManualSession::findBoxAddress(const QString& text)
{
    static const QStringList addressMarks = {QStringLiteral("http:"), QStringLiteral("/"),
                                             QStringLiteral("www"), QStringLiteral(".com"),
                                             QStringLiteral(".net")};
    const bool isAddress =
        std::any_of(addressMarks.begin(), addressMarks.end(),
                    [&text](const QString& mark) { return text.contains(mark); });
    if (!isAddress)
        return {};
    QString address = text;
    if (!address.startsWith(QLatin1String("www.")) && !address.startsWith(QLatin1String("http://")))
        address.prepend(QLatin1String("www."));
    if (!address.startsWith(QLatin1String("http://")))
        address.prepend(QLatin1String("http://"));
    return address;
}

void ManualSession::find(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString address = findBoxAddress(trimmed);
    if (!address.isEmpty()) {
        m_page->load(QUrl(address));
        return;
    }
    searchKeyword(trimmed);
}

bool ManualSession::waitForHome()
{
    const QUrl home(m_homeAddress);
    const QUrl shown = m_page->url();
    QEventLoop loop;
    bool arrived = false;
    auto arrive = [&arrived, &loop] {
        arrived = true;
        loop.quit();
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The page-finished handler is connected first, so it has run by then.
    connect(m_page, &TrialPage::pageLoadFinished, &loop, arrive);
    // Loading an address that differs from the shown one only in its
    // fragment stays in the document and reports no finished load.
    const bool sameDocument = shown != home && shown.adjusted(QUrl::RemoveFragment) ==
                                                   home.adjusted(QUrl::RemoveFragment);
    if (sameDocument) {
        connect(m_page, &QWebEnginePage::urlChanged, &loop, [&home, arrive](const QUrl& url) {
            if (url == home)
                arrive();
        });
    }
    m_page->load(home);
    deadline.start(kHomeWaitMs);
    loop.exec();
    return arrived;
}

void ManualSession::searchKeyword(const QString& keyword)
{
    if (!waitForHome()) {
        qDebug("首页面加载超时,未能查找关键字");
        return;
    }
    PageActions::searchKeyword(m_page, keyword);
}

void ManualSession::openLink(const QUrl& url)
{
    m_page->load(url);
}
