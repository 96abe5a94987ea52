#include "AutomaticTrialTab.h"

#include "CategoryPicker.h"
#include "ListWalker.h"
#include "MarkedText.h"
#include "PageActions.h"
#include "PageKind.h"
#include "TrialCookieJar.h"
#include "TrialMarkers.h"
#include "TrialPage.h"
#include "TrialRecorder.h"
#include "TrialView.h"
#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "widgets/DialogLook.h"

#include <QDate>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include <optional>

using namespace TrialMarkers;

namespace {

const QString kApplyingTip = QStringLiteral("<font size=5>正在试用途中...</font>");

QString today()
{
    return RecordDatabase::dateText(QDate::currentDate());
}

} // namespace

AutomaticTrialTab::AutomaticTrialTab(QWidget* parent) : TrialTab(parent), m_grid(walkCells())
{
    attachSession(new TrialSession(this));
    buildWidgets();
    m_listPause.setSingleShot(true);
    m_listPause.setInterval(kListPauseMs);
    // The written pacing: a coarse timer may end the pause up to 5 % early.
    m_listPause.setTimerType(Qt::PreciseTimer);
    connect(&m_listPause, &QTimer::timeout, this, &AutomaticTrialTab::slotClickNextItem);

    m_listWalker = new ListWalker(m_view, this);
    connect(m_listWalker, &ListWalker::sigOpenAt, this, &AutomaticTrialTab::sigClickItem);
    connect(m_listWalker, &ListWalker::sigOpenCell, this, &AutomaticTrialTab::slotOpenListCell);
    connect(m_listWalker, &ListWalker::sigPageDone, this, &AutomaticTrialTab::slotListDone);
    connect(m_listWalker, &ListWalker::sigPageEmpty, this, &AutomaticTrialTab::slotListEmpty);
    // The walker has waited the list's pause already.
    connect(m_listWalker, &ListWalker::sigPageUnreadable, this,
            &AutomaticTrialTab::slotClickNextItem);
    connect(m_listWalker, &ListWalker::sigTip, this, [this](const QString& text) { setTip(text); });
    // A tab hosted without the program's store hears of no settings.
    if (G_CONFIG)
        connect(G_CONFIG, &ConfigStore::sigSettingsChanged, this,
                &AutomaticTrialTab::slotSettingsChanged);
}

void AutomaticTrialTab::setListPause(int milliseconds)
{
    m_listPause.setInterval(milliseconds);
}

void AutomaticTrialTab::buildWidgets()
{
    m_view = createTrialView(this);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(
        new QLabel(QStringLiteral("<font color='red'>说明:进入到淘宝试用页面，如果5秒钟后还没有开始"
                                  "自动试用，请点击功能设置，重新设置随机自动试用参数</font>"),
                   this),
        0, Qt::AlignLeft);
    m_startButton = new QPushButton(QStringLiteral("开始自动试用"), this);
    connect(m_startButton, &QPushButton::clicked, this, &AutomaticTrialTab::slotStartButton);
    styleButton(m_startButton, QStringLiteral(":/image/content/answer.png"));
    buttonRow->addWidget(m_startButton, 0, Qt::AlignHCenter);
    buttonRow->addStretch();

    auto* column = new QVBoxLayout;
    column->addLayout(buttonRow);
    column->addWidget(m_view);
    column->addWidget(createProgressBar());
    setLayout(column);
}

void AutomaticTrialTab::slotStartButton()
{
    qDebug("点击自动试用开始按钮");
    auto* picker = new CategoryPicker(this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowTitle(QStringLiteral("自动试用商品种类"));
    connect(picker, &CategoryPicker::sigCategoriesChosen, this,
            &AutomaticTrialTab::slotCategoriesChosen);
    // Not reused: a new start builds a new picker from the lists of then.
    connect(picker, &CategoryPicker::sigCategoriesChosen, picker, &QObject::deleteLater);
    picker->show();
    picker->move((G_SCREENWIDTH - picker->width()) / 2, (G_SCREENHEIGHT - picker->height()) / 2);
}

void AutomaticTrialTab::slotCategoriesChosen()
{
    // A new run waits for no verdict of an earlier one.
    session()->requests().abandon();
    m_answer.clear();
    // Asked for anew: the login gets its tries again.
    session()->loginAttempts().restart();
    walkFromTheStart();
    m_loginPending = true;
    m_walking = true;
    m_listUrl = QUrl(G_MAIN_LURL);
    loadInView(m_listUrl);
}

void AutomaticTrialTab::stopForAccountChange()
{
    // Told while the run's count is still there.
    endWalk();
    m_listPause.stop();
    m_loginPending = false;
    session()->loginAttempts().restart();
    m_successCount = 0;
    m_answer.clear();
    walkFromTheStart();
    loadInView(QUrl(QStringLiteral("about:blank")));
}

void AutomaticTrialTab::walkFromTheStart()
{
    // The first cell with a count of 0, every category at its first page and
    // none ended, every list item to do: the pages walked before are new to
    // this walk, whoever walked them.
    m_grid = WalkGrid(walkCells());
    m_categories.restart();
    m_listWalker->restart();
}

void AutomaticTrialTab::endWalk()
{
    if (!m_walking)
        return;
    m_walking = false;
    emit sigWalkEnded();
}

void AutomaticTrialTab::loadInView(const QUrl& url)
{
    // Whatever was pending for the page shown so far no longer applies.
    pauseList();
    m_view->trialPage()->loadReported(url);
}

void AutomaticTrialTab::slotFinishWeb(bool ok)
{
    pauseList();
    const quint64 load = ++m_loadSerial;
    if (!ok) {
        qDebug("页面加载未完成退出");
        leaveItem();
        return;
    }
    // While a request is out, its verdict decides where the walk goes.
    if (session()->requests().isOut())
        return;
    if (m_settingsChanged) {
        resetWalk();
        m_settingsChanged = false;
    }
    const QUrl address = m_view->url();
    const QString html = m_view->trialPage()->markup();
    qDebug().noquote() << QStringLiteral("currenturl") + address.toString();
    session()->autoLogin(address.toString(), m_view->page());
    if (load != m_loadSerial)
        return;
    switch (PageKind::of(html)) {
    case PageKind::Account:
        session()->loginAttempts().restart();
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

void AutomaticTrialTab::openLoggedInList()
{
    PageActions::captureAccountName(m_view->cookieJar());
    m_loginPending = false;
    qDebug("已经成功登录到淘宝");
    if (!openRandomList())
        return;
    qDebug().noquote() << QStringLiteral("首页面地址:") + m_listUrl.toString();
    setTip(QStringLiteral("<font size=5>正在登陆试用首页面...</font>"));
}

bool AutomaticTrialTab::openRandomList()
{
    const QString address = m_categories.next(&m_currentCategory);
    if (address.isEmpty()) {
        // An empty choice: there is nothing to walk until the user picks.
        qDebug("还没有选择试用商品种类");
        endWalk();
        if (!m_unattended)
            DialogLook::showMessage(QStringLiteral("提示"),
                                    QStringLiteral("<font color=red size=5>还没有选择试用商品种类,"
                                                   "请点击开始自动试用选择种类</font>"),
                                    this);
        return false;
    }
    m_listUrl = QUrl(address);
    loadInView(m_listUrl);
    return true;
}

void AutomaticTrialTab::handleListPage()
{
    qDebug().noquote() << QStringLiteral("目前首页面地址:") + m_listUrl.toString();
    resumeList();
}

void AutomaticTrialTab::resumeList()
{
    // A walk that has ended clicks nothing more: a list page that finishes
    // loading after the stop (an account change under way) must not have its
    // items opened, nor a click land where the next login is being shown.
    if (!m_walking)
        return;
    // The page needs a moment to show its items; the window stays alive.
    if (G_MAIN_LOCATE.load() == 1)
        m_listWalker->visit(m_listUrl);
    else
        m_listPause.start();
}

void AutomaticTrialTab::pauseList()
{
    m_listPause.stop();
    m_listWalker->stop();
}

void AutomaticTrialTab::slotOpenListCell(int index)
{
    // The link cannot take a click: the item's cell of the written grid.
    const int x = G_POSITION_LIST_X + (index % 2) * G_POSITION_LIST_W;
    const int y = G_POSITION_LIST_Y + (index / 2) * G_POSITION_LIST_H;
    qDebug().noquote() << QStringLiteral("列表项的链接无法点击,点击网格位置:%1,%2").arg(x).arg(y);
    emit sigClickPosition(x, y);
}

void AutomaticTrialTab::slotListDone()
{
    resetWalk();
    openRandomList();
}

void AutomaticTrialTab::slotListEmpty()
{
    // An empty page ends its category, as an ended trial does.
    if (dropCurrentCategory())
        openRandomList();
    else
        showAllEnded();
}

void AutomaticTrialTab::showAllEnded()
{
    qDebug("所选择的试用已经全部申请结束");
    // Before the box, which waits for the user.
    endWalk();
    if (m_unattended)
        return;
    DialogLook::showMessage(
        QStringLiteral("提示"),
        QStringLiteral("<font color=red size=10>所选择的试用已经全部申请结束</font>"), this);
}

void AutomaticTrialTab::slotClickNextItem()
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

void AutomaticTrialTab::resetWalk()
{
    m_grid.restart(walkCells());
}

WalkGrid::Cells AutomaticTrialTab::walkCells()
{
    return {G_POSITION_LIST_X, G_POSITION_LIST_Y, G_POSITION_LIST_W, G_POSITION_LIST_H};
}

void AutomaticTrialTab::handleApplicationPage(const QString& html, const QUrl& address,
                                              quint64 load)
{
    m_itemTitle.clear();
    m_itemUrl = address;
    bool titleFound = false;
    m_itemTitle = MarkedText::between(&titleFound, TitleStart, TitleEnd, html);
    qDebug().noquote() << QStringLiteral("m_shenUrl") + m_itemUrl.toString();
    if (RecordDatabase::hasApplied(m_itemUrl.toString(), G_ACCOUNTNAME, today())) {
        qDebug().noquote() << QStringLiteral("此商品今天已经申请成功,不再申请,返回列表:") +
                                  m_itemUrl.toString();
        setTip(QStringLiteral("<font size=5>此商品今天已经申请成功,返回列表...</font>"));
        TrialRecorder::saveSkipped(m_itemTitle, m_itemUrl.toString(), G_ACCOUNTNAME, today());
        leaveItem();
        return;
    }

    QString question;
    QString answer;
    const bool found =
        session()->searchAnswer(m_view->page(), html, &question, &answer,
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
    PageActions::fillAnswer(m_view->page(), m_answer);
    // The list walk says which of its page's items this is.
    const QString place = G_MAIN_LOCATE.load() == 1 ? m_listWalker->place() : QString();
    setTip(place.isEmpty() ? kApplyingTip
                           : QStringLiteral("<font size=5>正在试用途中... %1</font>").arg(place));
    if (bringOwnWindowToFront())
        requestApply();
}

void AutomaticTrialTab::requestApply()
{
    session()->sendRequest(TrialRecorder::requestFor(m_itemTitle, m_itemUrl));
}

void AutomaticTrialTab::reloadConfig()
{
    // A tab hosted without the program's store has nothing to reload.
    if (G_CONFIG)
        G_CONFIG->loadConfig();
}

bool AutomaticTrialTab::dropCurrentCategory()
{
    // Kept by the walk alone: the user's choice in the file stays whole,
    // however the run ends.
    qDebug().noquote() << QStringLiteral("种类已结束:") + m_currentCategory;
    if (!m_categories.drop(m_currentCategory))
        return false;
    reloadConfig();
    return true;
}

void AutomaticTrialTab::slotApplyFinished(bool ok)
{
    const std::optional<ApplyRequest> request = session()->requests().answer();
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
        TrialRecorder::addDaySuccess();
        TrialRecorder::saveRecord(*request, true);
        session()->showCounts(true, m_successCount, 0);
        if (m_successCount > G_MAIN_DAYLIMIT)
            setTip(QStringLiteral("<font color=white size=5>淘宝试用上限已到...</font>"));
    }
    leaveItem();
}

void AutomaticTrialTab::leaveItem()
{
    // Whatever verdict is still owed for this item comes too late to count.
    session()->requests().abandon();
    m_answer.clear();
    const QUrl shown = m_view->url();
    qDebug().noquote() << QStringLiteral("urlxxxxxxxxxxx") + shown.toString();
    if (showsWalkedList()) {
        // A load that never left the list (stopped, failed before it
        // committed): the walk goes on along it.
        resumeList();
        return;
    }
    pauseList();
    m_view->back();
}

// The list pages of a run differ only in their fragment.
bool AutomaticTrialTab::showsWalkedList() const
{
    return !m_loginPending && !m_listUrl.isEmpty() &&
           m_view->url().adjusted(QUrl::RemoveFragment) == m_listUrl.adjusted(QUrl::RemoveFragment);
}

void AutomaticTrialTab::slotOpenUrl(const QUrl& url)
{
    qDebug().noquote() << QStringLiteral("url*******") + url.toString();
    loadInView(url);
}

void AutomaticTrialTab::slotUrlProgress(int value)
{
    showLoadProgress(value);
}

void AutomaticTrialTab::slotSettingsChanged()
{
    m_settingsChanged = true;
}
