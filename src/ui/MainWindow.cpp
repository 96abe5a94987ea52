#include "ui/MainWindow.h"

#include "app/ForegroundWindow.h"
#include "app/Globals.h"
#include "app/ProgramFolders.h"
#include "app/Startup.h"
#include "app/Unattended.h"
#include "automation/Clicker.h"
#include "persistence/AccountList.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "persistence/RecordSummary.h"
#include "trial/AccountSwitcher.h"
#include "trial/AccountSyncRun.h"
#include "trial/AutomaticTrialTab.h"
#include "trial/ManualSession.h"
#include "trial/ManualTrialTab.h"
#include "trial/PageButtonLocator.h"
#include "trial/ScheduledRun.h"
#include "trial/TrialSessions.h"
#include "trial/TrialView.h"
#include "ui/RecordsPage.h"
#include "ui/RunNotifier.h"
#include "ui/SettingsDialog.h"
#include "ui/TitleBar.h"
#include "ui/ToolBar.h"
#include "widgets/DialogLook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

MainWindow::MainWindow(ConfigStore* config, RecordDatabase* records, Clicker* clicker,
                       TrialSessions* sessions, QWidget* parent)
    : QWidget(parent), m_config(config), m_records(records), m_clicker(clicker),
      m_sessions(sessions)
{
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setWindowFlags(Qt::FramelessWindowHint);
    DialogLook::setMainBackColor(this);
    buildWindow();
    startTimer(500);
}

void MainWindow::exitForMissingConfig()
{
    qDebug("配置文件不存在");
    const QString text =
        QStringLiteral("<font color=red size=5>程序文件缺少,请重新安装程序</font>");
    if (Unattended::isActive()) {
        Unattended::tell(QStringLiteral("错误"), text);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), text, QMessageBox::NoButton);
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
    }
    Startup::endProcess(Unattended::startFailureExitCode());
}

void MainWindow::exitForMissingRecords()
{
    qDebug() << "数据文件缺少";
    DialogLook::showMessage(QStringLiteral("提示"),
                            QStringLiteral("<font color=red size=4><B>程序因计算机权限无法安装，"
                                           "请联系</BR>客服QQ:") +
                                G_SHOW_QQ + QStringLiteral("解决</B></font>"),
                            nullptr);
    Startup::endProcess(Unattended::startFailureExitCode());
}

void MainWindow::buildWindow()
{
    setWindowTitle(G_SHOW_TITLE);
    G_WINDOWTITLE = G_SHOW_TITLE;

    m_layout = new QVBoxLayout;

    auto* titleBar = new TitleBar(this);
    m_titleBar = titleBar;
    connect(titleBar, &TitleBar::sigShowMin, this, &MainWindow::showMinimized);
    titleBar->setTitle(G_WINDOWTITLE);

    auto* toolBar = new ToolBar(m_records->daySuccessCount(), this);
    m_toolBar = toolBar;
    m_coordinateLabel = toolBar->coordinateLabel();

    m_tabWidget = new QTabWidget(this);
    m_notifier = new RunNotifier(this);
    buildManualTab();
    buildRecordsPage();
    if (m_sessions->automatic())
        buildAutomaticTab();
    buildAccountSwitching();
    buildScheduledRun();
    m_tabWidget->addTab(m_manualTab, QStringLiteral("手动试用"));
    m_tabWidget->addTab(m_recordsPage, QStringLiteral("多账户自动试用"));
    if (m_automaticTab)
        m_tabWidget->addTab(m_automaticTab, QStringLiteral("随机自动试用"));
    // rgba(): Qt 6 rejects an alpha inside rgb() with a warning.
    m_tabWidget->setStyleSheet(
        QStringLiteral("QTabBar::tab{min-width:40ex; min-height:10ex;}"
                       "QTabBar::tab:hover{background:rgba(255, 255, 255, 100);}"
                       "QTabBar::tab:selected{border-color: white;background:white;color:red;}"));

    m_layout->addWidget(titleBar);
    m_layout->addWidget(toolBar);
    m_layout->addWidget(m_tabWidget);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_layout);
}

void MainWindow::buildManualTab()
{
    m_manualTab = new ManualTrialTab(m_sessions->manual(), this);
    showOnToolBar(m_manualTab);
    m_manualTab->setMainWindow(this, G_WINDOWTITLE);
    m_manualTab->serveWith(m_clicker, Clicker::Request::Manual);
    // A failed application by hand: the positions are changed in the settings.
    connect(m_manualTab, &TrialTab::sigSettingsNeeded, this, [this] {
        auto* settings = new SettingsDialog(m_manualTab);
        settings->setWindowTitle(QStringLiteral("功能设置"));
        settings->show();
    });
    m_clicker->setLocator(Clicker::Request::Manual,
                          std::make_shared<PageButtonLocator>(m_manualTab->view()));
}

void MainWindow::showOnToolBar(TrialTab* tab)
{
    connect(tab, &TrialTab::sigCountsChanged, m_toolBar, &ToolBar::slotShowCounts);
    connect(tab, &TrialTab::sigTipChanged, m_toolBar, &ToolBar::slotShowTip);
}

void MainWindow::buildRecordsPage()
{
    m_recordsPage = new RecordsPage(m_records, m_sessions->login(), this);
    // The list reaches the manual tab before that tab is brought to the front.
    connect(m_recordsPage, &RecordsPage::sigSendUrlList, m_manualTab,
            &ManualTrialTab::slotReplayUrls);
    connect(m_recordsPage, &RecordsPage::sigSendUrlList, this, &MainWindow::slotReplayInManualTab);
    m_recordsPage->setRunCheck([this] { return runUnderWay(); });
}

QString MainWindow::runUnderWay() const
{
    // A switch by hand would log the run's account out under its walk.
    ScheduledRun* scheduled = m_sessions->scheduledRun();
    if (m_unattended || (scheduled && scheduled->isRunning()))
        return QStringLiteral("正在自动运行,请在运行结束后再切换账号或同步");
    if (m_sessions->syncRun()->isRunning())
        return QStringLiteral("正在同步到所有账号,请稍候");
    return {};
}

void MainWindow::buildAutomaticTab()
{
    m_automaticTab = new AutomaticTrialTab(m_sessions->automatic(), this);
    showOnToolBar(m_automaticTab);
    m_automaticTab->setMainWindow(this, G_WINDOWTITLE);
    connect(m_automaticTab, &AutomaticTrialTab::sigClickPosition, m_clicker,
            &Clicker::slotClickPosition);
    connect(m_automaticTab, &AutomaticTrialTab::sigClickItem, m_clicker, &Clicker::slotClickItem);
    m_automaticTab->serveWith(m_clicker, Clicker::Request::Automatic);
    m_clicker->setLocator(Clicker::Request::Automatic,
                          std::make_shared<PageButtonLocator>(m_automaticTab->view()));
    connect(m_automaticTab, &AutomaticTrialTab::sigWalkEnded, this, [this] {
        const QString account = m_sessions->login()->account();
        announceByHand(QStringLiteral("随机自动试用结束"),
                       {QStringLiteral("%1: 本次成功%2")
                            .arg(account.isEmpty() ? QStringLiteral("当前账号")
                                                   : RecordSummary::accountText(account))
                            .arg(m_automaticTab->successCount())});
    });
}

void MainWindow::slotReplayInManualTab(const QStringList&)
{
    m_tabWidget->setCurrentIndex(0);
}

void MainWindow::timerEvent(QTimerEvent*)
{
    const QPoint cursor = QCursor::pos();
    m_coordinateLabel->setText(
        QStringLiteral("<font size=4 color='white'><B>鼠标当前坐标X:%1 Y:%2</B></font>")
            .arg(cursor.x())
            .arg(cursor.y()));
}

namespace {

// Plain text: the notice and the mail escape what they show themselves.
QStringList tallyLines(const QList<AccountSyncRun::Tally>& tallies)
{
    QStringList lines;
    for (const AccountSyncRun::Tally& tally : tallies) {
        lines << QStringLiteral("%1: 成功%2 失败%3 跳过%4")
                     .arg(tally.account)
                     .arg(tally.successes)
                     .arg(tally.failures)
                     .arg(tally.skipped);
    }
    return lines;
}

} // namespace

void MainWindow::announceByHand(const QString& title, const QStringList& lines)
{
    if (m_noticesByHand)
        m_notifier->announce(title, lines);
}

void MainWindow::buildAccountSwitching()
{
    AccountSwitcher* switcher = m_sessions->switcher();
    AccountSyncRun* syncRun = m_sessions->syncRun();
    connect(m_recordsPage, &RecordsPage::sigSwitchAccount, this, &MainWindow::slotSwitchAccount);
    connect(m_recordsPage, &RecordsPage::sigSyncAllAccounts, this,
            &MainWindow::slotSyncAllAccounts);
    connect(switcher, &AccountSwitcher::sigAccountChanged, m_recordsPage,
            &RecordsPage::slotRefreshSelectors);
    connect(switcher, &AccountSwitcher::sigSwitchStarted, this, [this](const QString& name) {
        m_toolBar->slotShowTip(
            QStringLiteral("<font size=5>正在切换账号:%1...</font>").arg(name.toHtmlEscaped()));
    });
    connect(switcher, &AccountSwitcher::sigAccountChanged, this, [this](const QString& name) {
        m_toolBar->slotShowTip(QStringLiteral("<font size=5>当前账号:%1</font>")
                                   .arg(RecordSummary::accountText(name).toHtmlEscaped()));
    });
    connect(syncRun, &AccountSyncRun::sigProgress, this,
            [this](int index, int count, const QString& name) {
                m_toolBar->slotShowTip(
                    QStringLiteral("<font size=5>正在同步第%1个账号(共%2个):%3</font>")
                        .arg(index)
                        .arg(count)
                        .arg(name.toHtmlEscaped()));
            });
    connect(syncRun, &AccountSyncRun::sigFinished, this, [this, syncRun](const QString& summary) {
        m_toolBar->slotShowTip(QStringLiteral("<font size=5>同步到所有账号完成</font>"));
        // Before the box, which waits for the user.
        announceByHand(QStringLiteral("同步到所有账号完成"), tallyLines(syncRun->tallies()));
        if (m_unattended)
            return;
        DialogLook::showMessage(
            QStringLiteral("提示"),
            QStringLiteral("<font size=4>同步到所有账号完成:<BR>%1</font>").arg(summary), this);
    });
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &MainWindow::showSavedAccounts);
    // A confirmed settings dialog may have saved other accounts.
    connect(m_config, &ConfigStore::sigSettingsChanged, this, &MainWindow::showSavedAccounts);
    showSavedAccounts();
}

void MainWindow::buildScheduledRun()
{
    ScheduledRun* scheduled = m_sessions->scheduledRun();
    if (!scheduled)
        return;
    connect(
        scheduled, &ScheduledRun::sigProgress, this,
        [this](int index, int count, const QString& name) {
            // The login happens in the manual tab.
            m_tabWidget->setCurrentIndex(0);
            const QString state =
                QStringLiteral("自动运行:第%1个账号(共%2个) %3").arg(index).arg(count).arg(name);
            showRunState(state);
            m_toolBar->slotShowTip(
                QStringLiteral("<font size=5>%1,正在登录...</font>").arg(state.toHtmlEscaped()));
        });
    // The walk clicks on the automatic tab's page: it must be the one shown.
    connect(scheduled, &ScheduledRun::sigWalking, this,
            [this] { m_tabWidget->setCurrentWidget(m_automaticTab); });
}

void MainWindow::showRunState(const QString& state)
{
    m_titleBar->setTitle(state.isEmpty() ? G_WINDOWTITLE
                                         : QStringLiteral("%1 - %2").arg(G_WINDOWTITLE, state));
}

void MainWindow::showSavedAccounts()
{
    m_recordsPage->setAccounts(m_sessions->savedAccounts().names());
}

void MainWindow::slotSwitchAccount(const QString& name)
{
    if (m_sessions->syncRun()->isRunning()) {
        DialogLook::showMessage(
            QStringLiteral("提示"),
            QStringLiteral("<font color='red' size=5><B>正在同步到所有账号,请稍候</B></font>"),
            this);
        return;
    }
    const AccountList accounts = m_sessions->savedAccounts();
    const int index = accounts.indexOf(name);
    if (index < 0)
        return;
    m_tabWidget->setCurrentIndex(0);
    m_sessions->switcher()->slotSwitchTo(name, accounts.accounts().at(index).password);
}

void MainWindow::slotSyncAllAccounts(const QStringList& urls, const QString& source)
{
    const QList<AccountSyncRun::Account> others = m_sessions->accountsOtherThan(source);
    if (others.isEmpty()) {
        DialogLook::showMessage(QStringLiteral("提示"),
                                QStringLiteral("<font color='red' size=5><B>没有其他已保存的账号,"
                                               "请在功能设置里添加账号</B></font>"),
                                this);
        return;
    }
    if (!m_sessions->syncRun()->start(others, urls))
        return;
    m_tabWidget->setCurrentIndex(0);
}
