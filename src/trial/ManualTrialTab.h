// The manual trial tab: the user browses the trial centre; once an item's
// application page has loaded and its answer is found, the answer button (or
// F2) writes the answer in and asks the clicker to apply. The same tab replays
// another account's applications from a list of item addresses.
#pragma once

#include "TrialTab.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class TrialView;
class QLineEdit;
class QPushButton;

class ManualTrialTab : public TrialTab
{
    Q_OBJECT

public:
    explicit ManualTrialTab(QWidget* parent = nullptr);

    TrialView* view() const { return m_view; }
    QPushButton* answerButton() const { return m_answerButton; }
    QString homeAddress() const { return m_homeAddress; }
    QString answer() const { return m_answer; }
    bool isSyncing() const { return m_syncMode; }
    QStringList syncList() const { return m_syncList; }
    int successCount() const { return m_successCount; }
    int failureCount() const { return m_failureCount; }
    // A request is out and its verdict not yet recorded.
    bool applyPending() const { return m_requests.isOut(); }

    // Ends a sync walk: no further address is loaded. A verdict still owed
    // is recorded when it comes.
    void stopSync();
    // The account changes: back to the login page, with the toolbar counts
    // of a new account.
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

public slots:
    void slotFinishWeb(bool ok);
    void slotApplyFinished(bool ok) override;
    void slotAnswerButton();
    void slotFindKeyButton();
    void slotStartFind();
    void slotOpenUrl(const QUrl& url);
    void slotUrlProgress(int value);
    void slotReplayUrls(const QStringList& urls);

private:
    void buildWidgets();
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

    bool m_lastResult = false;
    QPointer<QLineEdit> m_keywordBox;
    QString m_homeAddress;
    QUrl m_itemUrl;
    QStringList m_syncList;
    QString m_syncAddress;
    bool m_syncMode = false;
    QString m_itemTitle;
    QString m_question;
    QString m_answer;
    QPushButton* m_answerButton = nullptr;
    QPushButton* m_findButton = nullptr;
    QPushButton* m_backButton = nullptr;
    TrialView* m_view = nullptr;
    int m_successCount = 0;
    int m_failureCount = 0;
    // Every finished load gets a number; work that waited in a nested loop
    // drops its result when a newer load has finished meanwhile.
    quint64 m_loadSerial = 0;
};
