// The manual trial with no widget in it: the user browses the trial centre
// on the session's page; once an item's application page has loaded and its
// answer is found, apply() writes the answer in and asks the clicker to
// apply. The same session replays another account's applications from a
// list of item addresses. The manual tab shows it.
#pragma once

#include "TrialSession.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class TrialBrowser;
class TrialCookieJar;
class TrialPage;

class ManualSession : public TrialSession
{
    Q_OBJECT

public:
    // With a browser of its own, which a view may show; it logs in with
    // `login`, reads `settings` (see TrialSession) and keeps its records in
    // `records`, whose day count it starts with.
    ManualSession(SessionLogin* login, const TrialSettings* settings, RecordDatabase* records,
                  QObject* parent = nullptr);

    TrialBrowser* browser() const { return m_browser; }
    TrialPage* page() const { return m_page; }
    QString homeAddress() const { return m_homeAddress; }
    QString answer() const { return m_answer; }
    // An answer is found for the page shown: apply() may go on.
    bool answerReady() const { return m_answerReady; }
    bool isSyncing() const { return m_syncMode; }
    QStringList syncList() const { return m_syncList; }
    int successCount() const { return m_successCount; }
    int failureCount() const { return m_failureCount; }
    // A request is out and its verdict not yet recorded.
    bool applyPending() const { return requests().isOut(); }

    // Loads the login page: the session's first page.
    void start();
    // Ends a sync walk: no further address is loaded. A verdict still owed
    // is recorded when it comes.
    void stopSync();
    // The account changes: back to the login page, with the counts of a new
    // account.
    void restartLogin();

    // What the find box loads for `text`: an address by the box's rules, or
    // empty when the text is a keyword.
    static QString findBoxAddress(const QString& text);

    // How long a keyword search waits for the home page.
    static constexpr int kHomeWaitMs = 30000;

signals:
    // The logged-in page was seen and the account name taken from the cookie.
    void sigLoggedIn(const QString& account);
    // The last address of a sync walk has been handled.
    void sigSyncFinished();
    // Whether an answer is ready for the page shown.
    void sigAnswerReady(bool ready);

public slots:
    void onPageLoaded(bool ok);
    void onApplyFinished(bool ok) override;
    // Writes the answer into the page shown and asks the clicker to apply:
    // what F2 does.
    void apply();
    // An address the find box's rules take for one is loaded; any other
    // text is searched for on the home page.
    void find(const QString& text);
    void openLink(const QUrl& url);
    void replay(const QStringList& urls);

private:
    void setAnswerReady(bool ready);
    // The account page after a login: the manual list follows.
    void showLoggedIn();
    void handleApplicationPage(const QString& html, const QUrl& address, quint64 load);
    bool overtaken(quint64 load) const { return load != m_loadSerial; }
    void requestApply();
    void countAlreadyApplied(const QString& html, const QUrl& address);
    void skipUnanswered(const QUrl& address);
    void countResult(bool ok);
    void moveSyncOn();
    void startSyncAt(const QString& url);
    void searchKeyword(const QString& keyword);
    bool waitForHome();

    TrialBrowser* m_browser = nullptr;
    TrialPage* m_page = nullptr;
    TrialCookieJar* m_jar = nullptr;
    QString m_homeAddress;
    QUrl m_itemUrl;
    QStringList m_syncList;
    QString m_syncAddress;
    bool m_syncMode = false;
    bool m_answerReady = false;
    QString m_itemTitle;
    QString m_question;
    QString m_answer;
    int m_successCount = 0;
    int m_failureCount = 0;
    // Every finished load gets a number; work that waited in a nested loop
    // drops its result when a newer load has finished meanwhile.
    quint64 m_loadSerial = 0;
};
