#include "TrialTab.h"

#include "AnswerFinder.h"
#include "PageActions.h"
#include "TrialRecorder.h"
#include "app/ForegroundWindow.h"
#include "app/Globals.h"

#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWebEnginePage>

TrialTab::TrialTab(QWidget* parent) : QDialog(parent, Qt::WindowFlags()) {}

void TrialTab::setMainWindow(QWidget* mainWindow, const QString& windowTitle)
{
    m_mainWindow = mainWindow;
    m_windowTitle = windowTitle;
}

void TrialTab::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TrialTab::setTip(const QString& text)
{
    emit sigTipChanged(text);
}

QProgressBar* TrialTab::createProgressBar()
{
    m_progressBar = new QProgressBar(this);
    m_progressBar->setStyleSheet(
        QStringLiteral("QProgressBar {border: 2px solid grey;border-radius: 5px;text-align: "
                       "center;} QProgressBar::chunk {background-color: #05B8CC;width: 20px;}"));
    return m_progressBar;
}

void TrialTab::showLoadProgress(int value)
{
    if (value < 20)
        setTip(QStringLiteral("<font size=5>网页正在加载中...</font>"));
    else if (value == 100)
        setTip(QStringLiteral("<font size=5>网页加载完成</font>"));
    m_progressBar->setValue(value);
}

bool TrialTab::ownWindowInFront() const
{
    return ForegroundWindow::foregroundTitle() == m_windowTitle &&
           ForegroundWindow::foregroundProcessName().toLower() == G_EXENAME.toLower();
}

bool TrialTab::bringOwnWindowToFront()
{
    if (ownWindowInFront())
        return true;
    qDebug("窗体非程序窗口 因此强制将程序切换当前窗口");
    if (!ForegroundWindow::raiseWindowByTitle(m_windowTitle))
        return false;
    if (m_mainWindow) {
        m_mainWindow->showMaximized();
        m_mainWindow->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    }
    return true;
}

void TrialTab::autoLogin(const QString& address, QWebEnginePage* page)
{
    PageActions::autoLogin(address, page, &m_loginAttempts);
    if (!m_loginAttempts.takeRefusal())
        return;
    qDebug("自动登录失败,请检查账号和密码");
    setTip(QStringLiteral("<font size=5 color=white>自动登录失败,请检查账号和密码</font>"));
    emit sigLoginRefused();
}

bool TrialTab::searchAnswer(QWebEnginePage* page, const QString& html, QString* question,
                            QString* answer, const QString& searchingTip, const QString& foundTip)
{
    setTip(searchingTip);
    emit sigApplyAhead();
    // The page may move on while the item page is fetched.
    const QString shownAddress = page->url().toString();
    QString itemLink;
    const AnswerFinder::Outcome outcome =
        AnswerFinder().findAnswer(page, html, question, answer, &itemLink);
    if (outcome == AnswerFinder::NoValue)
        TrialRecorder::saveUnanswered(itemLink, html, shownAddress);
    if (outcome != AnswerFinder::Answered)
        return false;
    setTip(foundTip);
    return true;
}

void TrialTab::showCounts(bool applyOk, int successCount, int failureCount)
{
    emit sigCountsChanged(successCount, failureCount);
    if (applyOk)
        setTip(QStringLiteral("<font size=5>该商品试用结束...</font>"));
    else
        setTip(QStringLiteral("<font size=5 color='white'>您电脑分辨率不在软件支持范围内,"
                              "在功能设置里重新设置免费申请按钮位置即可</font>"));
}

void TrialTab::slotPageStalled(const QUrl& url)
{
    Q_UNUSED(url);
    setTip(
        QStringLiteral("<font size=5 color=white>网页长时间没有响应,已停止加载,继续下一步</font>"));
}

void TrialTab::slotRendererRestarted()
{
    setTip(QStringLiteral("<font size=5 color=white>网页显示进程意外结束,正在重新加载</font>"));
}

void TrialTab::styleButton(QPushButton* button, const QString& iconPath)
{
    const QPixmap pixmap(iconPath);
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.size());
    button->setFixedSize(180, 34);
    button->setStyleSheet(QStringLiteral("QPushButton{border-radius:5px; background:rgb(110, 190, "
                                         "10); color:white;}QPushButton:hover{background:rgb(140, "
                                         "220, 35);}"));
}

void TrialTab::serveWith(Clicker* clicker, Clicker::Request request)
{
    connect(this, &TrialTab::sigApplyRequested, clicker,
            [clicker, request] { clicker->slotApply(request); });
    connect(this, &TrialTab::sigApplyAhead, clicker,
            [clicker, request] { clicker->slotPrepareLook(request); });
    connect(clicker, &Clicker::sigApplyFinished, this,
            [this, request](Clicker::Request of, bool ok) {
                if (of == request)
                    slotApplyFinished(ok);
            });
}
