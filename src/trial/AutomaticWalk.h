// The random automatic trial with no widget in it: once categories are
// chosen, it logs in, opens a list page of a chosen category and walks it by
// itself: the clicker clicks the items at the configured grid, the walk
// answers each application page and has the clicker apply, then goes back to
// the list. After six items it moves on to the next list page of a random
// category, whose walk starts at the first cell. Every start, and every
// account, walks from the first page of each chosen category; the categories
// that ended are the walk's own to know, the user's choice is never
// rewritten. An item this account applied for today is not applied for
// again. With main/locate on, the walk reads the list page instead (a
// ListWalking) and opens its items one by one where their links lie. The
// automatic tab shows it.
#pragma once

#include "CategoryDraw.h"
#include "TrialSession.h"
#include "WalkGrid.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class ConfigStore;
class ListWalking;
class TrialBrowser;
class TrialPage;

class AutomaticWalk : public TrialSession
{
    Q_OBJECT

public:
    // With a browser of its own, which a view may show; it logs in with
    // `login` and reads `settings` (see TrialSession). It reloads `config`
    // when a category ends and restarts its grid when the settings are
    // saved; without a store it does neither. With a store, `settings` are
    // the store's trialSettings(). Its records go to `records`.
    AutomaticWalk(SessionLogin* login, const TrialSettings* settings, ConfigStore* config,
                  RecordDatabase* records, QObject* parent = nullptr);

    TrialBrowser* browser() const { return m_browser; }
    TrialPage* page() const { return m_page; }
    // The walk along a list by its items, for main/locate on; it finds the
    // links where a view shows them. Set once, before the first walk.
    void setListWalking(ListWalking* walking);

    int clickCount() const { return m_grid.count(); }
    QPoint clickPosition() const { return m_grid.position(); }
    int successCount() const { return m_successCount; }
    QString currentCategory() const { return m_currentCategory; }
    QString answer() const { return m_answer; }
    // A request is out and its verdict not yet recorded.
    bool applyPending() const { return requests().isOut(); }
    // From the start of a walk until it ends.
    bool isWalking() const { return m_walking; }
    // Nobody is at the screen: the walk's end is told by sigWalkEnded and
    // the log only, since a waiting message box would stop the next
    // account's clicks.
    void setUnattended(bool unattended) { m_unattended = unattended; }

    // How long a list page shows before its next item is clicked.
    static constexpr int kListPauseMs = 2000;
    // Tests shorten the pause; the program keeps kListPauseMs.
    void setListPause(int milliseconds) { m_listPause.setInterval(milliseconds); }
    int listPause() const { return m_listPause.interval(); }

    // The categories are chosen: a new walk logs in and starts.
    void start();
    // The walk ends where it is and answers no page until the next start,
    // not even one that finishes loading after this; a verdict still owed is
    // recorded when it comes. What a run or an account switch does first,
    // while it waits for that verdict.
    void stopAfterItem();
    // The account changes: the walk stops and the page leaves the site; the
    // next start logs in again, and each category starts at its first page.
    void stopForAccountChange();

signals:
    // Asks the clicker for one click at a screen position.
    void sigClickPosition(int x, int y);
    // Asks the clicker for one click on a list item's link.
    void sigClickItem(const QPoint& screen, const QPoint& global, bool scrolled);
    // A walk ended: no chosen category is left, or the account change stopped it.
    void sigWalkEnded();
    // The clicker's verdict on an application this walk asked for.
    void sigApplyVerdict(bool ok);
    // Something for the user to read and confirm (never while unattended).
    void sigNotice(const QString& text);

public slots:
    void onPageLoaded(bool ok);
    void onApplyFinished(bool ok) override;
    void openLink(const QUrl& url);
    // The settings were confirmed: the walk restarts at the stored start
    // position before its next list page.
    void onSettingsChanged();

private slots:
    void onClickNextItem();
    void onOpenListCell(int index);
    void onListDone();
    void onListEmpty();

private:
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
    // list is what the page shows.
    void leaveItem();
    bool showsWalkedList() const;
    // Loads the list page of a randomly picked category; false without one.
    // Its walk starts at the first cell.
    bool openRandomList();
    void load(const QUrl& url);
    void resetWalk();
    // The next walk starts at its first cell, page and item.
    void walkFromTheStart();
    // The walk's cells as the settings hold them now.
    WalkGrid::Cells walkCells() const;

    TrialBrowser* m_browser = nullptr;
    TrialPage* m_page = nullptr;
    WalkGrid m_grid;
    QString m_itemTitle;
    QUrl m_itemUrl;
    bool m_loginPending = false;
    bool m_unattended = false;
    QString m_currentCategory;
    CategoryDraw m_categories;
    bool m_settingsChanged = false;
    bool m_walking = false;
    // Stopped by a run or an account change: until the next start, a page
    // that loads is neither answered nor applied for.
    bool m_stopped = false;
    QUrl m_listUrl;
    QString m_question;
    QString m_answer;
    // Successes of this run in this walk; the day's stored count is shared.
    int m_successCount = 0;
    // The pause on a list page before its click; a newer load replaces it.
    QTimer m_listPause;
    // The tab's, which may go before the walk.
    QPointer<ListWalking> m_listWalking;
    ConfigStore* m_config;
    // Every finished load gets a number; an answer search that waited in a
    // nested loop drops its result when a newer load has finished meanwhile.
    quint64 m_loadSerial = 0;
};
