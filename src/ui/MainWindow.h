// The program's one top-level window: frameless, over the whole available
// screen area. Its constructor runs the start-up checks before building.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class ConfigStore;
class RecordDatabase;
class RecordsPage;
class Clicker;
class TrialSessions;
class ManualTrialTab;
class TitleBar;
class ToolBar;
class TrialTab;
class AutomaticTrialTab;
class QLabel;
class RunNotifier;
class QTabWidget;
class QVBoxLayout;

class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // Shows the configuration `config` has loaded, the open `records` and
    // `sessions`: the manual tab shows the manual session, the automatic tab
    // the automatic walk where there is one; the tabs send their requests to
    // `clicker`, and the runs' progress shows in the title and the toolbar.
    MainWindow(ConfigStore* config, RecordDatabase* records, Clicker* clicker,
               TrialSessions* sessions, QWidget* parent = nullptr);
    // The clicker the trial tabs send their requests to.
    Clicker* clicker() const { return m_clicker; }
    ManualTrialTab* manualTab() const { return m_manualTab; }
    RecordsPage* recordsPage() const { return m_recordsPage; }
    // Null unless the automatic trial is switched on in the configuration.
    AutomaticTrialTab* automaticTab() const { return m_automaticTab; }

    // Nobody is at the screen: the closing messages of a run are not shown.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    // Why a switch or sync by hand must wait now; empty when it need not.
    QString runUnderWay() const;
    // What a run shows in the title bar besides the program's name; empty
    // gives the name alone.
    void showRunState(const QString& state);
    // Tells the end of a sync to every account and of an automatic walk.
    RunNotifier* runNotifier() const { return m_notifier; }
    // A scheduled run tells its own end once: the notices of the runs it
    // drives stay quiet meanwhile. On unless switched off.
    void setNoticesByHand(bool on) { m_noticesByHand = on; }

    // The fatal start-up path when cxauto.xdv is missing: a critical box
    // (with a widget application), then exit code -1.
    [[noreturn]] static void exitForMissingConfig();
    // The fatal start-up path when the records cannot be opened: a message,
    // then the start-up failure's exit code.
    [[noreturn]] static void exitForMissingRecords();

public slots:
    // A URL list from the records page: the manual tab walks it, so bring it to the front.
    void slotReplayInManualTab(const QStringList& urls);
    // Logs both tabs in with the saved account of that name.
    void slotSwitchAccount(const QString& name);
    // Replays `urls` under every saved account but `source`.
    void slotSyncAllAccounts(const QStringList& urls, const QString& source);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void buildWindow();
    void buildManualTab();
    // The tab's counts and tips show in the toolbar's labels.
    void showOnToolBar(TrialTab* tab);
    void buildRecordsPage();
    void buildAutomaticTab();
    void buildAccountSwitching();
    void buildScheduledRun();
    void showSavedAccounts();
    void announceByHand(const QString& title, const QStringList& lines);

    QVBoxLayout* m_layout = nullptr;
    QTabWidget* m_tabWidget = nullptr;
    ToolBar* m_toolBar = nullptr;
    // Owned by the toolbar.
    QLabel* m_coordinateLabel = nullptr;
    ManualTrialTab* m_manualTab = nullptr;
    RecordsPage* m_recordsPage = nullptr;
    AutomaticTrialTab* m_automaticTab = nullptr;
    TitleBar* m_titleBar = nullptr;
    ConfigStore* m_config = nullptr;
    RecordDatabase* m_records = nullptr;
    bool m_unattended = false;
    RunNotifier* m_notifier = nullptr;
    bool m_noticesByHand = true;
    // The clicker works in a thread of its own; both live until the process ends.
    Clicker* m_clicker = nullptr;
    TrialSessions* m_sessions = nullptr;
};
