// The common base of the trial tabs: what the main window hands every tab
// (its window and title), what every tab tells it (counts and tips) and the
// operations the tabs share.
#pragma once

#include "ApplyLedger.h"
#include "LoginAttempts.h"
#include "TrialView.h"
#include "automation/Clicker.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QProgressBar;
class QPushButton;
class QWebEnginePage;

class TrialTab : public QDialog
{
    Q_OBJECT

public:
    explicit TrialTab(QWidget* parent = nullptr);

    // Handed over by the main window once it has built its toolbar.
    void setMainWindow(QWidget* mainWindow, const QString& windowTitle);

    // The counts and the end-of-item tip; on a failure the hint that the
    // stored positions may not fit the screen.
    void showCounts(bool applyOk, int successCount, int failureCount);
    void styleButton(QPushButton* button, const QString& iconPath);

    // Builds a tab's browser as a child of the tab and connects it to the
    // tab's slotFinishWeb(bool), slotOpenUrl(QUrl) and slotUrlProgress(int).
    template <typename Tab> static TrialView* createTrialView(Tab* tab);

    // The tab's apply requests go to `clicker` as `request`, on the
    // clicker's thread; the verdicts on them come back to slotApplyFinished.
    void serveWith(Clicker* clicker, Clicker::Request request);

signals:
    // The tab's application counts since its login.
    void sigCountsChanged(int successes, int failures);
    // A line of rich text on where the tab stands, for the toolbar.
    void sigTipChanged(const QString& tip);
    // Asks the clicker for the apply sequence on this tab's page.
    void sigApplyRequested();
    // An application page is shown and its answer being searched for: the
    // clicker may look at the page ahead of the apply sequence.
    void sigApplyAhead();
    // A failed application the user asked for by hand: the stored positions
    // probably do not fit, and the settings are where they are changed.
    void sigSettingsNeeded();
    // The site turned the automatic login down as often as it is tried: it
    // is not sent again until a login is seen or the account changes.
    void sigLoginRefused();

public slots:
    // The clicker's verdict on the sequence this tab asked for; a tab that
    // asks for none has nothing to do with one.
    virtual void slotApplyFinished(bool /*ok*/) {}
    // The browser gave up on a page that did not answer in time.
    void slotPageStalled(const QUrl& url);
    // The browser's page renderer ended and the page is being loaded again.
    void slotRendererRestarted();

protected:
    // Keys the page leaves unused reach the tab: Esc must not hide it.
    void keyPressEvent(QKeyEvent* event) override;
    void setTip(const QString& text);
    // The bar under a tab's browser.
    QProgressBar* createProgressBar();
    // The progress bar, and the loading texts in the tip label.
    void showLoadProgress(int value);
    bool ownWindowInFront() const;
    // The clicker must press on this program's window: when another one is
    // in front, the main window is raised and maximised. False when that fails.
    bool bringOwnWindowToFront();
    // The automatic login on `page`, a limited number of times for one login;
    // the first time it is held back the tab says so.
    void autoLogin(const QString& address, QWebEnginePage* page);
    // Lets the clicker look ahead, searches the answer to the question in
    // `html` and records an item whose shop page gave none; the tips say
    // where the search stands. True when an answer was found.
    bool searchAnswer(QWebEnginePage* page, const QString& html, QString* question, QString* answer,
                      const QString& searchingTip, const QString& foundTip);

    QString m_windowTitle;
    QPointer<QWidget> m_mainWindow;
    QProgressBar* m_progressBar = nullptr;
    // The apply request out to the clicker, if any.
    ApplyLedger m_requests;
    // Tries of the automatic login since the last login seen.
    LoginAttempts m_loginAttempts;
};

template <typename Tab> TrialView* TrialTab::createTrialView(Tab* tab)
{
    auto* view = new TrialView(tab);
    connect(view, &TrialView::pageLoadFinished, tab, &Tab::slotFinishWeb);
    connect(view, &TrialView::linkClicked, tab, &Tab::slotOpenUrl);
    connect(view, &QWebEngineView::loadProgress, tab, &Tab::slotUrlProgress);
    connect(view, &TrialView::sigLoadStalled, tab, &TrialTab::slotPageStalled);
    connect(view, &TrialView::sigRendererRestarted, tab, &TrialTab::slotRendererRestarted);
    return view;
}
