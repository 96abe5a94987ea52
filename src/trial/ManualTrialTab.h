// The manual trial tab shows a manual session: its browser, the answer
// button (F2) that asks the session to apply, the find box and the way back.
#pragma once

#include "TrialTab.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class ManualSession;
class RecordDatabase;
class SessionLogin;
struct TrialSettings;
class TrialView;
class QLineEdit;
class QPushButton;

class ManualTrialTab : public TrialTab
{
    Q_OBJECT

public:
    // With a session of its own, which logs in with `login`, reads
    // `settings` (see ManualSession) and keeps its records in `records`.
    ManualTrialTab(SessionLogin* login, const TrialSettings* settings, RecordDatabase* records,
                   QWidget* parent = nullptr);
    // Shows `session`, which stays its owner's and outlives the tab; the
    // tab starts it.
    explicit ManualTrialTab(ManualSession* session, QWidget* parent = nullptr);
    ~ManualTrialTab() override;

    ManualSession* manualSession() const { return m_session; }
    TrialView* view() const { return m_view; }
    QPushButton* answerButton() const { return m_answerButton; }
    QString homeAddress() const;
    QString answer() const;
    bool isSyncing() const;
    QStringList syncList() const;
    int successCount() const;
    int failureCount() const;
    // A request is out and its verdict not yet recorded.
    bool applyPending() const;

    // Ends a sync walk: no further address is loaded. A verdict still owed
    // is recorded when it comes.
    void stopSync();
    // The account changes: back to the login page, with the toolbar counts
    // of a new account.
    void restartLogin();

signals:
    // The logged-in page was seen and the account name taken from the cookie.
    void sigLoggedIn(const QString& account);
    // The last address of a sync walk has been handled.
    void sigSyncFinished();

public slots:
    void slotAnswerButton();
    void slotFindKeyButton();
    void slotStartFind();
    void slotUrlProgress(int value);
    void slotReplayUrls(const QStringList& urls);

private:
    void showSession(ManualSession* session);
    void buildWidgets();

    QPointer<QLineEdit> m_keywordBox;
    QPushButton* m_answerButton = nullptr;
    QPushButton* m_findButton = nullptr;
    QPushButton* m_backButton = nullptr;
    TrialView* m_view = nullptr;
    ManualSession* m_session = nullptr;
};
