// The common base of the trial tabs: it shows a trial session and tells what
// the session tells (counts, tips, requests for the clicker), and holds what
// every tab has (its browser's progress bar, the main window it raises before
// a click).
#pragma once

#include "TrialSession.h"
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
    // A session that outlives the tab no longer asks it to raise the window.
    ~TrialTab() override;

    TrialSession* session() const { return m_session; }

    // Handed over by the main window once it has built its toolbar.
    void setMainWindow(QWidget* mainWindow, const QString& windowTitle);

    void styleButton(QPushButton* button, const QString& iconPath);

    // The session's apply requests go to `clicker` as `request`, on the
    // clicker's thread; the verdicts on them come back to the session.
    void serveWith(Clicker* clicker, Clicker::Request request);

signals:
    // The session's, told on.
    void sigCountsChanged(int successes, int failures);
    void sigTipChanged(const QString& tip);
    void sigApplyRequested();
    void sigApplyAhead();
    void sigSettingsNeeded();
    void sigLoginRefused();

public slots:
    // A verdict on the sequence the tab's session asked for, handed to it.
    void slotApplyFinished(bool ok) { m_session->onApplyFinished(ok); }

protected:
    // Once, from the derived tab's constructor: the session it shows.
    void attachSession(TrialSession* session);
    // Keys the page leaves unused reach the tab: Esc must not hide it.
    void keyPressEvent(QKeyEvent* event) override;
    void setTip(const QString& text) { m_session->setTip(text); }
    // The bar under a tab's browser.
    QProgressBar* createProgressBar();
    // The progress bar, and the loading texts in the tip label.
    void showLoadProgress(int value);
    bool ownWindowInFront() const;
    // The clicker must press on this program's window: when another one is
    // in front, the main window is raised and maximised. False when that fails.
    bool bringOwnWindowToFront();

    QString m_windowTitle;
    QPointer<QWidget> m_mainWindow;
    QProgressBar* m_progressBar = nullptr;

private:
    QPointer<TrialSession> m_session;
};
