// What a trial session is, with no widget in it: it tells where it stands
// (counts and tips), asks the clicker to apply and takes its verdicts, logs
// in on its page and searches the answer of an application page. A tab
// shows a session; the runs drive it.
#pragma once

#include "ApplyLedger.h"
#include "LoginAttempts.h"
#include "TrialRecorder.h"
#include "automation/Clicker.h"

#include <QObject>
#include <QString>

#include <functional>

class QWebEnginePage;
class RecordDatabase;
class SessionLogin;
class TrialPage;
struct TrialSettings;

class TrialSession : public QObject
{
    Q_OBJECT

public:
    // `login` is what the automatic login sends; the sessions of one window
    // share it, and it outlives them. `settings` are what the session reads
    // of cxauto.xdv: the configuration store's, which follow every saved
    // change, or a test's own; they outlive the session. The session's
    // records go to `records`, which outlive it too.
    TrialSession(SessionLogin* login, const TrialSettings* settings, RecordDatabase* records,
                 QObject* parent = nullptr);

    SessionLogin* login() const { return m_login; }
    const TrialSettings* settings() const { return m_settings; }
    RecordDatabase* records() const { return &m_recorder.records(); }
    TrialRecorder& recorder() { return m_recorder; }

    // The check made before any click, that the program's window is in
    // front (and raised when it is not); false when that fails. Without
    // one, nothing is in the way.
    void setFrontCheck(std::function<bool()> check) { m_frontCheck = std::move(check); }

    // The session's apply requests go to `clicker` as `request`, on the
    // clicker's thread; the verdicts on them come back to onApplyFinished.
    void serveWith(Clicker* clicker, Clicker::Request request);

    // The counts and the end-of-item tip; on a failure the hint that the
    // stored positions may not fit the screen.
    void showCounts(bool applyOk, int successCount, int failureCount);
    void setTip(const QString& text);
    // The automatic login on `page`, a limited number of times for one
    // login; the first time it is held back the session says so.
    void autoLogin(const QString& address, QWebEnginePage* page);
    // Lets the clicker look ahead, searches the answer to the question in
    // `html` and records an item whose shop page gave none; the tips say
    // where the search stands. True when an answer was found.
    bool searchAnswer(QWebEnginePage* page, const QString& html, QString* question, QString* answer,
                      const QString& searchingTip, const QString& foundTip);
    bool bringOwnWindowToFront() const { return !m_frontCheck || m_frontCheck(); }
    // Tells, by a tip, when `page` gives a load up or its renderer ends.
    void watchPage(TrialPage* page);
    // Notes `request` and asks the clicker to apply; false, and nothing
    // asked, while another request is out.
    bool sendRequest(const ApplyRequest& request);
    // An apply request of the account logged in for the item on `url`.
    ApplyRequest requestFor(const QString& title, const QUrl& url) const;

    // The apply request out to the clicker, if any.
    ApplyLedger& requests() { return m_requests; }
    const ApplyLedger& requests() const { return m_requests; }
    // Tries of the automatic login since the last login seen.
    LoginAttempts& loginAttempts() { return m_loginAttempts; }

signals:
    // The session's application counts since its login.
    void sigCountsChanged(int successes, int failures);
    // A line of rich text on where the session stands, for the toolbar.
    void sigTipChanged(const QString& tip);
    // Asks the clicker for the apply sequence on this session's page.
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
    // The clicker's verdict on the sequence this session asked for; a
    // session that asks for none has nothing to do with one.
    virtual void onApplyFinished(bool /*ok*/) {}

private:
    void onPageStalled();
    void onRendererRestarted();

    SessionLogin* m_login;
    const TrialSettings* m_settings;
    TrialRecorder m_recorder;
    std::function<bool()> m_frontCheck;
    ApplyLedger m_requests;
    LoginAttempts m_loginAttempts;
};
