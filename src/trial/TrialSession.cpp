#include "TrialSession.h"

#include "AnswerFinder.h"
#include "PageActions.h"
#include "SessionLogin.h"
#include "TrialPage.h"
#include "persistence/TrialSettings.h"

#include <QDebug>
#include <QWebEnginePage>

TrialSession::TrialSession(SessionLogin* login, const TrialSettings* settings,
                           RecordDatabase* records, QObject* parent)
    : QObject(parent), m_login(login), m_settings(settings), m_recorder(*records)
{
}

ApplyRequest TrialSession::requestFor(const QString& title, const QUrl& url) const
{
    return TrialRecorder::requestFor(title, url, m_login->account());
}

void TrialSession::serveWith(Clicker* clicker, Clicker::Request request)
{
    connect(this, &TrialSession::sigApplyRequested, clicker,
            [clicker, request] { clicker->slotApply(request); });
    connect(this, &TrialSession::sigApplyAhead, clicker,
            [clicker, request] { clicker->slotPrepareLook(request); });
    connect(clicker, &Clicker::sigApplyFinished, this,
            [this, request](Clicker::Request of, bool ok) {
                if (of == request)
                    onApplyFinished(ok);
            });
}

bool TrialSession::sendRequest(const ApplyRequest& request)
{
    if (!m_requests.send(request))
        return false;
    emit sigApplyRequested();
    return true;
}

void TrialSession::watchPage(TrialPage* page)
{
    connect(page, &TrialPage::sigLoadStalled, this, &TrialSession::onPageStalled);
    connect(page, &TrialPage::sigRendererRestarted, this, &TrialSession::onRendererRestarted);
}

void TrialSession::setTip(const QString& text)
{
    emit sigTipChanged(text);
}

void TrialSession::showCounts(bool applyOk, int successCount, int failureCount)
{
    emit sigCountsChanged(successCount, failureCount);
    if (applyOk)
        setTip(QStringLiteral("<font size=5>该商品试用结束...</font>"));
    else
        setTip(QStringLiteral("<font size=5 color='white'>您电脑分辨率不在软件支持范围内,"
                              "在功能设置里重新设置免费申请按钮位置即可</font>"));
}

void TrialSession::autoLogin(const QString& address, QWebEnginePage* page)
{
    PageActions::autoLogin(address, page, m_settings->loginUrl, *m_login, &m_loginAttempts);
    if (!m_loginAttempts.takeRefusal())
        return;
    qDebug("自动登录失败,请检查账号和密码");
    setTip(QStringLiteral("<font size=5 color=white>自动登录失败,请检查账号和密码</font>"));
    emit sigLoginRefused();
}

bool TrialSession::searchAnswer(QWebEnginePage* page, const QString& html, QString* question,
                                QString* answer, const QString& searchingTip,
                                const QString& foundTip)
{
    setTip(searchingTip);
    emit sigApplyAhead();
    // The page may move on while the item page is fetched.
    const QString shownAddress = page->url().toString();
    QString itemLink;
    const AnswerFinder::Outcome outcome =
        AnswerFinder(m_settings->itemPrefixes).findAnswer(page, html, question, answer, &itemLink);
    if (outcome == AnswerFinder::NoValue)
        m_recorder.saveUnanswered(itemLink, html, shownAddress, m_login->account());
    if (outcome != AnswerFinder::Answered)
        return false;
    setTip(foundTip);
    return true;
}

void TrialSession::onPageStalled()
{
    setTip(
        QStringLiteral("<font size=5 color=white>网页长时间没有响应,已停止加载,继续下一步</font>"));
}

void TrialSession::onRendererRestarted()
{
    setTip(QStringLiteral("<font size=5 color=white>网页显示进程意外结束,正在重新加载</font>"));
}
