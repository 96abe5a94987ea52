// The main window built by its constructor, from a program folder that holds
// the delivered configuration file, under the test's X server.
#include "TestRunner.h"
#include "app/Globals.h"
#include "automation/Clicker.h"
#include "automation/ClickerHost.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "trial/AccountSyncRun.h"
#include "trial/ManualTrialTab.h"
#include "trial/TrialSessions.h"
#include "ui/MainWindow.h"
#include "ui/PushButton.h"
#include "ui/RecordsPage.h"
#include "ui/RunNotifier.h"
#include "ui/SettingsDialog.h"
#include "ui/TitleBar.h"
#include "ui/ToolBar.h"

#include "DebugCapture.h"
#include "ProgramFolder.h"
#include "XTestPointer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

QString coordinateText(const QPoint& at)
{
    return QStringLiteral("<font size=4 color='white'><B>鼠标当前坐标X:%1 Y:%2</B></font>")
        .arg(at.x())
        .arg(at.y());
}

// Counts the timer events an object receives.
class TimerEventCounter : public QObject
{
public:
    explicit TimerEventCounter(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void titleIsTheConfiguredOne();
    void stacksTitleBarToolBarAndTabs();
    void coordinateLabelFollowsTheCursor_data();
    void coordinateLabelFollowsTheCursor();
    void coordinateLabelChangesOnlyOnTheWindowsTimer();
    void replayShowsTheManualTab_data();
    void replayShowsTheManualTab();
    void minimiseButtonMinimises();
    void clickerWorksInItsOwnThread();
    void everyHandFailureOpensAnotherSettingsDialog();
    void endOfSyncIsAnnounced_data();
    void endOfSyncIsAnnounced();
    void handSwitchWaitsForAnUnattendedRun();

private:
    QLabel* coordinateLabel() const;

    XTestPointer m_pointer;
    // What the program's entry owns, in its order.
    ConfigStore* m_config = nullptr;
    RecordDatabase m_records;
    ClickerHost* m_clicker = nullptr;
    TrialSessions* m_sessions = nullptr;
    MainWindow* m_window = nullptr;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    m_config = new ConfigStore(this);
    QVERIFY(m_config->isPresent());
    m_config->loadConfig();
    QVERIFY(m_records.open());
    m_clicker = new ClickerHost(this);
    m_sessions = new TrialSessions(m_config, &m_records, G_SHOW_SHOWZHI == 1, this);
    m_window = new MainWindow(m_config, &m_records, m_clicker->clicker(), m_sessions);
    m_window->showFullScreen();
    m_window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::cleanupTestCase()
{
    delete m_window;
    // Before the records they write.
    delete m_sessions;
}

QLabel* TestMainWindow::coordinateLabel() const
{
    auto* toolBar = m_window->findChild<ToolBar*>();
    return toolBar ? toolBar->coordinateLabel() : nullptr;
}

void TestMainWindow::titleIsTheConfiguredOne()
{
    const QSettings file(QCoreApplication::applicationDirPath() + "/cxauto.xdv",
                         QSettings::IniFormat);
    const QString title = file.value("show/title").toString();
    QVERIFY(!title.isEmpty());
    QCOMPARE(m_window->windowTitle(), title);
    QCOMPARE(G_WINDOWTITLE, title);
    auto* titleBar = m_window->findChild<TitleBar*>();
    QVERIFY(titleBar);
    QCOMPARE(titleBar->findChild<QLabel*>()->text(), title);
}

void TestMainWindow::stacksTitleBarToolBarAndTabs()
{
    QLayout* layout = m_window->layout();
    QVERIFY(layout);
    QCOMPARE(layout->count(), 3);
    auto* titleBar = qobject_cast<TitleBar*>(layout->itemAt(0)->widget());
    auto* toolBar = qobject_cast<ToolBar*>(layout->itemAt(1)->widget());
    auto* tabs = qobject_cast<QTabWidget*>(layout->itemAt(2)->widget());
    QVERIFY(titleBar && toolBar && tabs);
    const int width = m_window->width();
    QTRY_COMPARE(titleBar->geometry(), QRect(0, 0, width, 20));
    // 70 high, or as much more as its labels' lines need.
    const int toolBarHeight = toolBar->height();
    QVERIFY(toolBarHeight >= 70);
    QCOMPARE(toolBar->geometry(), QRect(0, 20, width, toolBarHeight));
    const int tabsTop = 20 + toolBarHeight;
    QCOMPARE(tabs->geometry(), QRect(0, tabsTop, width, m_window->height() - tabsTop));
    for (QLabel* label : {toolBar->countLabel(), toolBar->tipLabel(), toolBar->coordinateLabel()})
        QVERIFY(m_window->isAncestorOf(label));
}

void TestMainWindow::coordinateLabelFollowsTheCursor_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("middle") << QPoint(640, 400);
    QTest::newRow("bottom right") << QPoint(1279, 799);
    QTest::newRow("over the tabs") << QPoint(123, 456);
}

void TestMainWindow::coordinateLabelFollowsTheCursor()
{
    QFETCH(QPoint, at);
    QLabel* label = coordinateLabel();
    QVERIFY(label);
    m_pointer.moveTo(at);
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), coordinateText(at), 2000);
}

// The label is rewritten by the window's timer alone, never by the pointer's
// motion, so that a moving pointer does not make it flicker: whenever its
// text changed, the window had a timer event meanwhile, and the text names
// where the pointer was then.
void TestMainWindow::coordinateLabelChangesOnlyOnTheWindowsTimer()
{
    QLabel* label = coordinateLabel();
    QVERIFY(label);
    TimerEventCounter ticks(m_window);
    QString shown = label->text();
    int changes = 0;
    for (int step = 0; step < 100 && changes < 3; ++step) {
        const QPoint at(200 + 3 * step, 300 + 2 * step);
        m_pointer.moveTo(at);
        const int ticksBefore = ticks.count;
        QTest::qWait(20);
        if (label->text() == shown)
            continue;
        QVERIFY2(ticks.count > ticksBefore, qPrintable(QString::number(step)));
        QCOMPARE(label->text(), coordinateText(at));
        shown = label->text();
        ++changes;
    }
    // It follows the pointer all the same.
    QCOMPARE(changes, 3);
}

void TestMainWindow::replayShowsTheManualTab_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("from the second") << 1 << QStringList{"https://item.example/1"};
    QTest::newRow("from the third") << 2 << QStringList{"a", "b"};
    QTest::newRow("empty list") << 2 << QStringList();
}

void TestMainWindow::replayShowsTheManualTab()
{
    QFETCH(int, current);
    QFETCH(QStringList, urls);
    auto* tabs = m_window->findChild<QTabWidget*>();
    QVERIFY(tabs);
    // Stand-ins for the trial tabs, which the window does not hold yet.
    QList<QWidget*> added;
    while (tabs->count() < 3) {
        added.append(new QWidget);
        tabs->addTab(added.last(), QString::number(tabs->count()));
    }
    tabs->setCurrentIndex(current);
    m_window->slotReplayInManualTab(urls);
    const int shown = tabs->currentIndex();
    qDeleteAll(added);
    QCOMPARE(shown, 0);
}

void TestMainWindow::minimiseButtonMinimises()
{
    auto* titleBar = m_window->findChild<TitleBar*>();
    QVERIFY(titleBar);
    PushButton* minimise = titleBar->findChildren<PushButton*>().value(0);
    QVERIFY(minimise);
    m_pointer.click(minimise->mapToGlobal(minimise->rect().center()));
    QTRY_VERIFY(m_window->windowState() & Qt::WindowMinimized);
}

// MainWindow reads cxauto.xdv beside the program, so the test runs a copy of
// itself from a temporary program folder that holds the delivered file.
namespace {

int runTest(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    if (QFile::exists(folder + "/cxauto.xdv")) {
        TestMainWindow test;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&test, argc, argv);
    }

    QTemporaryDir programFolder;
    const QString copy = programFolder.filePath(QFileInfo(app.applicationFilePath()).fileName());
    if (!QFile::copy(app.applicationFilePath(), copy) ||
        !QFile::copy(PINDOR_DIST_DIR "/cxauto.xdv", programFolder.filePath("cxauto.xdv"))) {
        qCritical("cannot prepare the program folder %s", qPrintable(programFolder.path()));
        return 1;
    }
    ProgramFolder::pointConfigAtClosedPort(programFolder.filePath("cxauto.xdv"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains("XDG_DATA_HOME"))
        environment.insert("XDG_DATA_HOME", programFolder.filePath("data"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(copy, TestRunner::childArguments(app.arguments().mid(1)));
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit)
        return 1;
    return run.exitCode();
}

} // namespace

PINDOR_TEST_ENTRY(TestMainWindow, runTest)

// A run from the command line owns the accounts until it ends: the records
// page's switch button is refused with the window's reason.
void TestMainWindow::handSwitchWaitsForAnUnattendedRun()
{
    QVERIFY(m_window->runUnderWay().isEmpty());
    m_window->setUnattended(true);
    const auto restore = qScopeGuard([this] { m_window->setUnattended(false); });
    QCOMPARE(m_window->runUnderWay(),
             QStringLiteral("正在自动运行,请在运行结束后再切换账号或同步"));
    m_window->recordsPage()->setAccounts({QStringLiteral("someone")});
    QSignalSpy asked(m_window->recordsPage(), &RecordsPage::sigSwitchAccount);
    QString shown;
    QTimer::singleShot(300, this, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->done(0);
        }
    });
    m_window->recordsPage()->switchButton()->click();
    QVERIFY2(shown.contains(m_window->runUnderWay()), qPrintable(shown));
    QCOMPARE(asked.size(), 0);
}

#include "tst_mainwindow.moc"

void TestMainWindow::clickerWorksInItsOwnThread()
{
    Clicker* clicker = m_window->clicker();
    QVERIFY(clicker);
    QThread* worker = clicker->thread();
    QVERIFY(worker != QThread::currentThread());
    QVERIFY(worker->isRunning());
    QThread* ranOn = nullptr;
    QMetaObject::invokeMethod(
        clicker, [&ranOn] { ranOn = QThread::currentThread(); }, Qt::BlockingQueuedConnection);
    QCOMPARE(ranOn, worker);
}

// The manual tab asks; the window opens a new, modeless settings dialog each time.
void TestMainWindow::everyHandFailureOpensAnotherSettingsDialog()
{
    ManualTrialTab* tab = m_window->manualTab();
    QVERIFY(tab);
    const qsizetype before = tab->findChildren<SettingsDialog*>().size();
    emit tab->sigSettingsNeeded();
    emit tab->sigSettingsNeeded();
    const QList<SettingsDialog*> opened = tab->findChildren<SettingsDialog*>();
    QCOMPARE(opened.size(), before + 2);
    for (SettingsDialog* dialog : opened) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("功能设置"));
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
    }
    qDeleteAll(opened);
}

void TestMainWindow::endOfSyncIsAnnounced_data()
{
    QTest::addColumn<bool>("byHand");
    QTest::newRow("a sync started by hand") << true;
    QTest::newRow("a sync inside a scheduled run") << false;
}

// The end of a sync to every account is told once, before the box that waits
// for the user; a scheduled run tells its own end instead. Under openbox
// there is no tray, so the notice is a debug line.
void TestMainWindow::endOfSyncIsAnnounced()
{
    QFETCH(bool, byHand);
    m_window->setNoticesByHand(byHand);
    const auto restore = qScopeGuard([this] { m_window->setNoticesByHand(true); });
    QSignalSpy announced(m_window->runNotifier(), &RunNotifier::sigAnnounced);
    QStringList linesAtTheBox;
    QTimer boxCloser;
    connect(&boxCloser, &QTimer::timeout, this, [&linesAtTheBox] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        linesAtTheBox = DebugCapture::lines();
        box->done(0);
    });
    boxCloser.start(50);
    DebugCapture capture;
    emit m_sessions->syncRun()->sigFinished(QStringLiteral("a: 成功1 失败0 跳过0"));
    QTest::qWait(200);
    QCOMPARE(announced.size(), byHand ? 1 : 0);
    QCOMPARE(linesAtTheBox.filter(QStringLiteral("同步到所有账号完成")).size(), byHand ? 1 : 0);
}
