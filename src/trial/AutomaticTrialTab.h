// The random automatic trial tab: once the user has chosen categories, it
// logs in, opens a list page of a chosen category and walks it by itself:
// the clicker clicks the items at the configured grid, the tab answers each
// application page and has the clicker apply, then goes back to the list.
// After six items it moves on to the next list page of a random category,
// whose walk starts at the first cell. Every start, and every account, walks
// from the first page of each chosen category; the categories that ended
// are the walk's own to know, the user's choice is never rewritten. An item this account applied
// for today is not applied for again. With main/locate on, the walk reads the list page instead
// (ListWalker) and opens its items one by one where their links lie.
#pragma once

#include "CategoryDraw.h"
#include "TrialTab.h"
#include "WalkGrid.h"

#include <QString>
#include <QTimer>
#include <QUrl>

class ListWalker;
class TrialView;
class QPushButton;

class AutomaticTrialTab : public TrialTab
{
    Q_OBJECT

public:
    explicit AutomaticTrialTab(QWidget* parent = nullptr);

    TrialView* view() const { return m_view; }
    QPushButton* startButton() const { return m_startButton; }
    int clickCount() const { return m_grid.count(); }
    QPoint clickPosition() const { return m_grid.position(); }
    int successCount() const { return m_successCount; }
    QString currentCategory() const { return m_currentCategory; }
    QString answer() const { return m_answer; }
    // A request is out and its verdict not yet recorded.
    bool applyPending() const { return session()->requests().isOut(); }
    // The account changes: the walk stops and the view leaves the site; the
    // start button logs in again, and each category starts at its first page.
    void stopForAccountChange();
    // From the start of a walk until it ends.
    bool isWalking() const { return m_walking; }

    // Nobody is at the screen: the walk's end is told by sigWalkEnded and the
    // log only, since a waiting message box would stop the next account's clicks.
    void setUnattended(bool unattended) { m_unattended = unattended; }

    // How long a list page shows before its next item is clicked.
    static constexpr int kListPauseMs = 2000;
    // Tests shorten the pause; the program keeps kListPauseMs.
    void setListPause(int milliseconds);
    int listPause() const { return m_listPause.interval(); }
    // Clicks on one list page before the next page is opened.
    static constexpr int kClicksPerPage = WalkGrid::kCellsPerPage;

signals:
    // Asks the clicker for one click at a screen position.
    void sigClickPosition(int x, int y);
    // Asks the clicker for one click on a list item's link (see ListWalker).
    void sigClickItem(const QPoint& screen, const QPoint& global, bool scrolled);
    // A walk ended: no chosen category is left, or the account change stopped it.
    void sigWalkEnded();
    // The clicker's verdict on an application this tab asked for.
    void sigApplyVerdict(bool ok);

public slots:
    void slotStartButton();
    void slotCategoriesChosen();
    void slotFinishWeb(bool ok);
    void slotApplyFinished(bool ok) override;
    void slotOpenUrl(const QUrl& url);
    void slotUrlProgress(int value);
    // The settings were confirmed: the walk restarts at the stored start
    // position before its next list page.
    void slotSettingsChanged();

private slots:
    void slotClickNextItem();
    void slotOpenListCell(int index);
    void slotListDone();
    void slotListEmpty();

private:
    void buildWidgets();
    void openLoggedInList();
    void handleListPage();
    void handleApplicationPage(const QString& html, const QUrl& address, quint64 load);
    void requestApply();
    // False when no chosen category is left.
    bool dropCurrentCategory();
    void showAllEnded();
    void endWalk();
    // The walk along the list shown: after the pause, its next item.
    void resumeList();
    void pauseList();
    void reloadConfig();
    // Done with the item shown: back to the list, or on along it when the
    // list is what the view shows.
    void leaveItem();
    bool showsWalkedList() const;
    // Loads the list page of a randomly picked category; false without one.
    // Its walk starts at the first cell.
    bool openRandomList();
    void loadInView(const QUrl& url);
    void resetWalk();
    // The next walk starts at its first cell, page and item.
    void walkFromTheStart();
    // The walk's cells as the settings hold them now.
    static WalkGrid::Cells walkCells();

    WalkGrid m_grid;
    QString m_itemTitle;
    QUrl m_itemUrl;
    bool m_loginPending = false;
    bool m_unattended = false;
    QPushButton* m_startButton = nullptr;
    QString m_currentCategory;
    CategoryDraw m_categories;
    bool m_settingsChanged = false;
    bool m_walking = false;
    QUrl m_listUrl;
    QString m_question;
    QString m_answer;
    TrialView* m_view = nullptr;
    // Successes of this run in this tab; the day's stored count is shared.
    int m_successCount = 0;
    // The pause on a list page before its click; a newer load replaces it.
    QTimer m_listPause;
    // The walk by the list's items, with main/locate on.
    ListWalker* m_listWalker = nullptr;
    // Every finished load gets a number; an answer search that waited in a
    // nested loop drops its result when a newer load has finished meanwhile.
    quint64 m_loadSerial = 0;
};
