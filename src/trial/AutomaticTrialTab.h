// The random automatic trial tab shows an automatic walk: its browser, the
// start button with the category picker, and the walk's notices.
#pragma once

#include "AutomaticWalk.h"
#include "TrialTab.h"

#include <QPoint>
#include <QString>
#include <QUrl>

class ConfigStore;
class RecordDatabase;
class SessionLogin;
class TrialView;
struct TrialSettings;
class QPushButton;

class AutomaticTrialTab : public TrialTab
{
    Q_OBJECT

public:
    // With a walk of its own, which logs in with `login`, reads `settings`,
    // follows `config` and keeps its records in `records` (see AutomaticWalk).
    AutomaticTrialTab(SessionLogin* login, const TrialSettings* settings, ConfigStore* config,
                      RecordDatabase* records, QWidget* parent = nullptr);
    // Shows `walk`, which outlives the tab.
    explicit AutomaticTrialTab(AutomaticWalk* walk, QWidget* parent = nullptr);
    ~AutomaticTrialTab() override;

    AutomaticWalk* walk() const { return m_walk; }
    TrialView* view() const { return m_view; }
    QPushButton* startButton() const { return m_startButton; }
    int clickCount() const { return m_walk->clickCount(); }
    QPoint clickPosition() const { return m_walk->clickPosition(); }
    int successCount() const { return m_walk->successCount(); }
    QString currentCategory() const { return m_walk->currentCategory(); }
    QString answer() const { return m_walk->answer(); }
    // A request is out and its verdict not yet recorded.
    bool applyPending() const { return m_walk->applyPending(); }
    // The account changes: the walk stops and the view leaves the site; the
    // start button logs in again, and each category starts at its first page.
    void stopForAccountChange() { m_walk->stopForAccountChange(); }
    // From the start of a walk until it ends.
    bool isWalking() const { return m_walk->isWalking(); }
    // Nobody is at the screen: the walk's end is told by sigWalkEnded and the
    // log only, since a waiting message box would stop the next account's clicks.
    void setUnattended(bool unattended) { m_walk->setUnattended(unattended); }

    // How long a list page shows before its next item is clicked.
    static constexpr int kListPauseMs = AutomaticWalk::kListPauseMs;
    // Tests shorten the pause; the program keeps kListPauseMs.
    void setListPause(int milliseconds) { m_walk->setListPause(milliseconds); }
    int listPause() const { return m_walk->listPause(); }
    // Clicks on one list page before the next page is opened.
    static constexpr int kClicksPerPage = WalkGrid::kCellsPerPage;

signals:
    // The walk's, told on.
    void sigClickPosition(int x, int y);
    void sigClickItem(const QPoint& screen, const QPoint& global, bool scrolled);
    void sigWalkEnded();
    void sigApplyVerdict(bool ok);

public slots:
    void slotStartButton();
    void slotCategoriesChosen();
    void slotOpenUrl(const QUrl& url);
    void slotUrlProgress(int value);
    void slotSettingsChanged();

private:
    void showWalk(AutomaticWalk* walk);
    void buildWidgets();
    void showNotice(const QString& text);

    AutomaticWalk* m_walk = nullptr;
    QPushButton* m_startButton = nullptr;
    TrialView* m_view = nullptr;
};
