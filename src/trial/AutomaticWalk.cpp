#include "AutomaticWalk.h"

#include "ListWalking.h"
#include "MarkedText.h"
#include "PageActions.h"
#include "PageKind.h"
#include "SessionLogin.h"
#include "TrialBrowser.h"
#include "TrialCookieJar.h"
#include "TrialMarkers.h"
#include "TrialPage.h"
#include "TrialRecorder.h"
#include "persistence/ConfigStore.h"
#include "persistence/RecordDatabase.h"
#include "persistence/TrialSettings.h"

#include <QDate>
#include <QDebug>
#include <QTime>

#include <optional>

using namespace TrialMarkers;

namespace {

const QString kApplyingTip = QStringLiteral("<font size=5>正在试用途中...</font>");

QString today()
{
    return RecordDatabase::dateText(QDate::currentDate());
}

} // namespace

AutomaticWalk::AutomaticWalk(SessionLogin* login, const TrialSettings* settings,
                             ConfigStore* config, RecordDatabase* records, QObject* parent)
    : TrialSession(login, settings, records, parent), m_browser(new TrialBrowser(settings, this)),
      m_page(m_browser->page()), m_grid(walkCells()), m_config(config)
{
    m_listPause.setSingleShot(true);
    m_listPause.setInterval(kListPauseMs);
    // The written pacing: a coarse timer may end the pause up to 5 % early.
    m_listPause.setTimerType(Qt::PreciseTimer);
    connect(&m_listPause, &QTimer::timeout, this, &AutomaticWalk::onClickNextItem);
    connect(m_page, &TrialPage::pageLoadFinished, this, &AutomaticWalk::onPageLoaded);
    connect(m_page, &TrialPage::linkClicked, this, &AutomaticWalk::openLink);
    watchPage(m_page);
    if (m_config)
        connect(m_config, &ConfigStore::sigSettingsChanged, this,
                &AutomaticWalk::onSettingsChanged);
}

void AutomaticWalk::setListWalking(ListWalking* walking)
{
    m_listWalking = walking;
    connect(walking, &ListWalking::sigOpenAt, this, &AutomaticWalk::sigClickItem);
    connect(walking, &ListWalking::sigOpenCell, this, &AutomaticWalk::onOpenListCell);
    connect(walking, &ListWalking::sigPageDone, this, &AutomaticWalk::onListDone);
    connect(walking, &ListWalking::sigPageEmpty, this, &AutomaticWalk::onListEmpty);
    // The walker has waited the list's pause already.
    connect(walking, &ListWalking::sigPageUnreadable, this, &AutomaticWalk::onClickNextItem);
    connect(walking, &ListWalking::sigTip, this, &TrialSession::setTip);
}

void AutomaticWalk::start()
{
    // A new run waits for no verdict of an earlier one.
    requests().abandon();
    m_answer.clear();
    // Asked for anew: the login gets its tries again.
    loginAttempts().restart();
    walkFromTheStart();
    m_loginPending = true;
    m_stopped = false;
    m_walking = true;
    m_listUrl = QUrl(settings()->loginUrl);
    load(m_listUrl);
}

void AutomaticWalk::stopAfterItem()
{
    m_stopped = true;
    pauseList();
    endWalk();
}

void AutomaticWalk::stopForAccountChange()
{
    // Told while the run's count is still there.
    stopAfterItem();
    m_loginPending = false;
    loginAttempts().restart();
    m_successCount = 0;
    m_answer.clear();
    walkFromTheStart();
    load(QUrl(QStringLiteral("about:blank")));
}

void AutomaticWalk::walkFromTheStart()
{
    // The first cell with a count of 0, every category at its first page and
    // none ended, every list item to do: the pages walked before are new to
    // this walk, whoever walked them.
    m_grid = WalkGrid(walkCells());
    m_categories.restart();
    if (m_listWalking)
        m_listWalking->restart();
}

void AutomaticWalk::endWalk()
{
    if (!m_walking)
        return;
    m_walking = false;
    emit sigWalkEnded();
}

void AutomaticWalk::load(const QUrl& url)
{
    // Whatever was pending for the page shown so far no longer applies.
    pauseList();
    m_page->loadReported(url);
}

void AutomaticWalk::onPageLoaded(bool ok)
{
    pauseList();
    const quint64 load = ++m_loadSerial;
    if (!ok) {
        qDebug("页面加载未完成退出");
        leaveItem();
        return;
    }
    // While a request is out, its verdict decides where the walk goes.
    if (requests().isOut())
        return;
    if (m_settingsChanged) {
        resetWalk();
        m_settingsChanged = false;
    }
    const QUrl address = m_page->url();
    const QString html = m_page->markup();
    qDebug().noquote() << QStringLiteral("currenturl") + address.toString();
    autoLogin(address.toString(), m_page);
    if (load != m_loadSerial)
        return;
    // An item opened just before the stop may finish loading after it.
    if (m_stopped)
        return;
    switch (PageKind::of(html)) {
    case PageKind::Account:
        loginAttempts().restart();
        if (m_loginPending)
            openLoggedInList();
        break;
    case PageKind::List:
        handleListPage();
        break;
    case PageKind::Application:
        // Shown again while its answer is being written: nothing new.
        if (m_answer.isEmpty())
            handleApplicationPage(html, address, load);
        break;
    case PageKind::Closed:
        if (dropCurrentCategory())
            leaveItem();
        else
            showAllEnded();
        break;
    case PageKind::Applied:
        qDebug("此页面已经提交过申请啦,因此进入下一条");
        leaveItem();
        break;
    case PageKind::Task:
    case PageKind::Other:
        break;
    }
}

void AutomaticWalk::openLoggedInList()
{
    PageActions::captureAccountName(m_browser->cookieJar(), QUrl(settings()->loginUrl), login());
    m_loginPending = false;
    qDebug("已经成功登录到淘宝");
    if (!openRandomList())
        return;
    qDebug().noquote() << QStringLiteral("首页面地址:") + m_listUrl.toString();
    setTip(QStringLiteral("<font size=5>正在登陆试用首页面...</font>"));
}

bool AutomaticWalk::openRandomList()
{
    const QString address = m_categories.next(settings()->chosenCategories,
                                              settings()->categoryUrlTemplate, &m_currentCategory);
    if (address.isEmpty()) {
        // An empty choice: there is nothing to walk until the user picks.
        qDebug("还没有选择试用商品种类");
        endWalk();
        if (!m_unattended)
            emit sigNotice(QStringLiteral("<font color=red size=5>还没有选择试用商品种类,"
                                          "请点击开始自动试用选择种类</font>"));
        return false;
    }
    m_listUrl = QUrl(address);
    load(m_listUrl);
    return true;
}

void AutomaticWalk::handleListPage()
{
    qDebug().noquote() << QStringLiteral("目前首页面地址:") + m_listUrl.toString();
    resumeList();
}

void AutomaticWalk::resumeList()
{
    // A walk that has ended clicks nothing more: a list page that finishes
    // loading after the stop (an account change under way) must not have its
    // items opened, nor a click land where the next login is being shown.
    if (!m_walking)
        return;
    // The page needs a moment to show its items; the window stays alive.
    if (settings()->locate != 1)
        m_listPause.start();
    else if (m_listWalking)
        m_listWalking->visit(m_listUrl);
}

void AutomaticWalk::pauseList()
{
    m_listPause.stop();
    if (m_listWalking)
        m_listWalking->stop();
}

void AutomaticWalk::onOpenListCell(int index)
{
    // The link cannot take a click: the item's cell of the written grid.
    const QRect grid = settings()->listGrid;
    const int x = grid.x() + (index % 2) * grid.width();
    const int y = grid.y() + (index / 2) * grid.height();
    qDebug().noquote() << QStringLiteral("列表项的链接无法点击,点击网格位置:%1,%2").arg(x).arg(y);
    emit sigClickPosition(x, y);
}

void AutomaticWalk::onListDone()
{
    resetWalk();
    openRandomList();
}

void AutomaticWalk::onListEmpty()
{
    // An empty page ends its category, as an ended trial does.
    if (dropCurrentCategory())
        openRandomList();
    else
        showAllEnded();
}

void AutomaticWalk::showAllEnded()
{
    qDebug("所选择的试用已经全部申请结束");
    // Before the box, which waits for the user.
    endWalk();
    if (!m_unattended)
        emit sigNotice(
            QStringLiteral("<font color=red size=10>所选择的试用已经全部申请结束</font>"));
}

void AutomaticWalk::onClickNextItem()
{
    // The seventh visit only opens the next page: a click now would land on
    // the page being left, or open the new page's first item before its walk
    // does so once more.
    if (!m_grid.advance(walkCells())) {
        openRandomList();
        return;
    }
    const QPoint cell = m_grid.position();
    qDebug() << "m_clickNum" << m_grid.count();
    qDebug() << "m_clickX" << cell.x();
    qDebug() << "m_clickY" << cell.y();
    emit sigClickPosition(cell.x(), cell.y());
}

void AutomaticWalk::resetWalk()
{
    m_grid.restart(walkCells());
}

WalkGrid::Cells AutomaticWalk::walkCells() const
{
    const QRect grid = settings()->listGrid;
    return {grid.x(), grid.y(), grid.width(), grid.height()};
}

void AutomaticWalk::handleApplicationPage(const QString& html, const QUrl& address, quint64 load)
{
    m_itemTitle.clear();
    m_itemUrl = address;
    bool titleFound = false;
    m_itemTitle = MarkedText::between(&titleFound, TitleStart, TitleEnd, html);
    qDebug().noquote() << QStringLiteral("m_shenUrl") + m_itemUrl.toString();
    if (records()->hasApplied(m_itemUrl.toString(), login()->account(), today())) {
        qDebug().noquote() << QStringLiteral("此商品今天已经申请成功,不再申请,返回列表:") +
                                  m_itemUrl.toString();
        setTip(QStringLiteral("<font size=5>此商品今天已经申请成功,返回列表...</font>"));
        recorder().saveSkipped(m_itemTitle, m_itemUrl.toString(), login()->account(), today());
        leaveItem();
        return;
    }

    QString question;
    QString answer;
    const bool found = searchAnswer(m_page, html, &question, &answer,
                                    QStringLiteral("<font size=5>正在查找答案...</font>"),
                                    QStringLiteral("<font size=5>答案查找完成...</font>"));
    // A newer page has come meanwhile: this answer belongs to no form shown now.
    if (load != m_loadSerial)
        return;
    m_question = question;
    if (!found) {
        qDebug("页面问题没有找到或者答案的网址非正常,因此进入下一条");
        leaveItem();
        return;
    }
    m_answer = answer;
    PageActions::fillAnswer(m_page, m_answer);
    // The list walk says which of its page's items this is.
    const QString place =
        settings()->locate == 1 && m_listWalking ? m_listWalking->place() : QString();
    setTip(place.isEmpty() ? kApplyingTip
                           : QStringLiteral("<font size=5>正在试用途中... %1</font>").arg(place));
    if (bringOwnWindowToFront())
        requestApply();
}

void AutomaticWalk::requestApply()
{
    sendRequest(requestFor(m_itemTitle, m_itemUrl));
}

void AutomaticWalk::reloadConfig()
{
    if (m_config)
        m_config->loadConfig();
}

bool AutomaticWalk::dropCurrentCategory()
{
    // Kept by the walk alone: the user's choice in the file stays whole,
    // however the run ends.
    qDebug().noquote() << QStringLiteral("种类已结束:") + m_currentCategory;
    if (!m_categories.drop(m_currentCategory, settings()->chosenCategories))
        return false;
    reloadConfig();
    return true;
}

void AutomaticWalk::onApplyFinished(bool ok)
{
    const std::optional<ApplyRequest> request = requests().answer();
    if (!request) {
        qDebug("没有等待结果的申请,此结果不计");
        return;
    }
    emit sigApplyVerdict(ok);
    if (ok) {
        ++m_successCount;
        qDebug().noquote() << QStringLiteral("最后结束时间:") +
                                  QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) +
                                  QLatin1Char('\n');
        // The count and its record go together: nothing may run between them.
        recorder().addDaySuccess();
        recorder().saveRecord(*request, true);
        showCounts(true, m_successCount, 0);
        if (m_successCount > settings()->dayLimit)
            setTip(QStringLiteral("<font color=white size=5>淘宝试用上限已到...</font>"));
    }
    leaveItem();
}

void AutomaticWalk::leaveItem()
{
    // Whatever verdict is still owed for this item comes too late to count.
    requests().abandon();
    m_answer.clear();
    const QUrl shown = m_page->url();
    qDebug().noquote() << QStringLiteral("urlxxxxxxxxxxx") + shown.toString();
    if (showsWalkedList()) {
        // A load that never left the list (stopped, failed before it
        // committed): the walk goes on along it.
        resumeList();
        return;
    }
    pauseList();
    m_page->triggerAction(QWebEnginePage::Back);
}

// The list pages of a run differ only in their fragment.
bool AutomaticWalk::showsWalkedList() const
{
    return !m_loginPending && !m_listUrl.isEmpty() &&
           m_page->url().adjusted(QUrl::RemoveFragment) == m_listUrl.adjusted(QUrl::RemoveFragment);
}

void AutomaticWalk::openLink(const QUrl& url)
{
    qDebug().noquote() << QStringLiteral("url*******") + url.toString();
    load(url);
}

void AutomaticWalk::onSettingsChanged()
{
    m_settingsChanged = true;
}
