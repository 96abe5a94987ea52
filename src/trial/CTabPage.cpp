#include "CTabPage.h"

#include "app/CCommon.h"
#include "app/Globals.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"

#include <QDate>
#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

namespace {

// Every category id handed out in this run, in order: how often an id was
// picked is the list page it is walked at next.
QStringList& pickHistory()
{
    static QStringList history;
    return history;
}

} // namespace

CTabPage::CTabPage(QWidget* parent) : QDialog(parent, Qt::WindowFlags()) {}

void CTabPage::setMainWindow(QWidget* mainWindow, const QString& windowTitle)
{
    m_mainWindow = mainWindow;
    m_windowTitle = windowTitle;
}

void CTabPage::setToolLabels(QLabel* countLabel, QLabel* tipLabel)
{
    m_countLabel = countLabel;
    m_tipLabel = tipLabel;
}

void CTabPage::keyPressEvent(QKeyEvent* event)
{
    // QDialog answers Escape with reject(), which hides the dialog; the ignored event goes on to
    // the parent widget instead.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CTabPage::setTip(const QString& text)
{
    if (m_tipLabel)
        m_tipLabel->setText(text);
}

QProgressBar* CTabPage::createProgressBar()
{
    m_progressBar = new QProgressBar(this);
    m_progressBar->setStyleSheet(
        QStringLiteral("QProgressBar {border: 2px solid grey;border-radius: 5px;text-align: "
                       "center;} QProgressBar::chunk {background-color: #05B8CC;width: 20px;}"));
    return m_progressBar;
}

void CTabPage::showLoadProgress(int value)
{
    // Values from 20 to 99 leave the tip as it stands: 45 moves only the bar.
    if (value < 20)
        setTip(QStringLiteral("<font size=5>网页正在加载中...</font>"));
    else if (value == 100)
        setTip(QStringLiteral("<font size=5>网页加载完成</font>"));
    // createProgressBar() must have run by now, as the pointer starts out null and is not checked
    // here.
    m_progressBar->setValue(value);
}

bool CTabPage::ownWindowInFront() const
{
    // The title alone could belong to another program's window, so the process name must match
    // too, regardless of case.
    return CCommon::foregroundTitle() == m_windowTitle &&
           CCommon::foregroundProcessName().toLower() == G_EXENAME.toLower();
}

bool CTabPage::bringOwnWindowToFront()
{
    if (ownWindowInFront())
        return true;
    qDebug("窗体非程序窗口 因此强制将程序切换当前窗口");
    if (!CCommon::raiseWindowByTitle(m_windowTitle))
        return false;
    // Without a main window the raise alone counts as success.
    if (m_mainWindow) {
        m_mainWindow->showMaximized();
        m_mainWindow->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    }
    return true;
}

void CTabPage::showCounts(bool applyOk, int successCount, int failureCount, QLabel* countLabel,
                          QLabel* tipLabel)
{
    if (countLabel) {
        countLabel->setText(QStringLiteral("<font size=5>成功次数:%1 失败次数:%2</font>")
                                .arg(successCount)
                                .arg(failureCount));
    }
    // Written for both outcomes; on a failure the hint below replaces it at once, while the counts
    // stay.
    if (tipLabel)
        tipLabel->setText(QStringLiteral("<font size=5>该商品试用结束...</font>"));
    if (applyOk)
        return;
    if (tipLabel) {
        tipLabel->setText(
            QStringLiteral("<font size=5 color='white'>您电脑分辨率不在软件支持范围内,"
                           "在功能设置里重新设置免费申请按钮位置即可</font>"));
    }
}

void CTabPage::slotPageStalled(const QUrl& url)
{
    Q_UNUSED(url);
    setTip(
        QStringLiteral("<font size=5 color=white>网页长时间没有响应,已停止加载,继续下一步</font>"));
}

void CTabPage::slotRendererRestarted()
{
    setTip(QStringLiteral("<font size=5 color=white>网页显示进程意外结束,正在重新加载</font>"));
}

ApplyRequest CTabPage::requestFor(const QString& title, const QUrl& url)
{
    return {title, url.toString(), G_ACCOUNTNAME, RecordDatabase::dateText(QDate::currentDate())};
}

void CTabPage::saveRecord(const ApplyRequest& request, bool applied)
{
    saveUserRecord(request.title, request.url, request.account, request.day, applied ? 1 : 0);
}

void CTabPage::saveSuccessCount(int count)
{
    RecordDatabase::saveSuccessCount(count);
}

void CTabPage::addDaySuccess()
{
    ++G_SUCCESSCOUNT;
    saveSuccessCount(G_SUCCESSCOUNT);
}

void CTabPage::saveUserRecord(const QString& title, const QString& url, const QString& account,
                              const QString& day, int outcome)
{
    if (account.isEmpty() || title.isEmpty() || url.isEmpty()) {
        qDebug("user||url||title empty");
        return;
    }
    RecordDatabase::addUserRecord(title, url, account, day,
                                  outcome == 1 ? RecordDatabase::AppliedState
                                               : RecordDatabase::FailedState);
}

void CTabPage::styleButton(QPushButton* button, const QString& iconPath)
{
    const QPixmap pixmap(iconPath);
    button->setIcon(QIcon(pixmap));
    // Taken from the image itself, so the icon is not scaled down to the style's default size.
    button->setIconSize(pixmap.size());
    button->setFixedSize(180, 34);
    button->setStyleSheet(QStringLiteral("QPushButton{border-radius:5px; background:rgb(110, 190, "
                                         "10); color:white;}QPushButton:hover{background:rgb(140, "
                                         "220, 35);}"));
}

QString CTabPage::randomCategoryUrl(QString* current)
{
    // Nothing chosen (the picker confirmed empty): no address rather than a
    // division by zero.
    if (G_DEIDLIST.isEmpty()) {
        if (current)
            current->clear();
        return {};
    }
    const quint32 index = G_RANDOM.generate() % quint32(G_DEIDLIST.size());
    const QString chosen = G_DEIDLIST.at(qsizetype(index));
    if (current)
        *current = chosen;
    const qsizetype amp = chosen.indexOf(QLatin1Char('&'));
    const QString id = amp < 0 ? chosen : chosen.mid(amp + 1);
    pickHistory().append(id);
    const qsizetype count = pickHistory().count(id);
    qDebug().noquote() << "cat_id随机id为:" << id;

    QString url = G_MAIN_MOURL;
    url.replace(QStringLiteral("%pageid%"), QString::number(count));
    url.replace(QStringLiteral("%speid%"), id);
    return url;
}
