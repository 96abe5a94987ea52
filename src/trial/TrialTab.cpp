#include "TrialTab.h"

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

TrialTab::TrialTab(QWidget* parent) : QDialog(parent, Qt::WindowFlags()) {}

TrialTab::~TrialTab()
{
    if (m_session)
        m_session->setFrontCheck({});
}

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

void TrialTab::attachSession(TrialSession* session)
{
    m_session = session;
    session->setFrontCheck([this] { return bringOwnWindowToFront(); });
    connect(session, &TrialSession::sigCountsChanged, this, &TrialTab::sigCountsChanged);
    connect(session, &TrialSession::sigTipChanged, this, &TrialTab::sigTipChanged);
    connect(session, &TrialSession::sigApplyRequested, this, &TrialTab::sigApplyRequested);
    connect(session, &TrialSession::sigApplyAhead, this, &TrialTab::sigApplyAhead);
    connect(session, &TrialSession::sigSettingsNeeded, this, &TrialTab::sigSettingsNeeded);
    connect(session, &TrialSession::sigLoginRefused, this, &TrialTab::sigLoginRefused);
}

void TrialTab::serveWith(Clicker* clicker, Clicker::Request request)
{
    m_session->serveWith(clicker, request);
}
