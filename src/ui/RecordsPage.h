// The records and account-sync page: application records of one account on
// one day, opened in the system browser, deleted, or replayed under the
// account that is logged in now.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QModelIndex;
class QPushButton;
class QSqlTableModel;
class QTableView;
class RecordDatabase;
class SessionLogin;
class RecordSummaryWidget;

class RecordsPage : public QDialog
{
    Q_OBJECT

public:
    // Shows and deletes the rows of `records`; a sync goes to the account
    // `login` has logged in. Both outlive the page.
    RecordsPage(RecordDatabase* records, const SessionLogin* login, QWidget* parent = nullptr);

    QComboBox* userSelector() const { return m_userSelector; }
    QComboBox* dateSelector() const { return m_dateSelector; }
    QCheckBox* successOnlyBox() const { return m_successOnly; }
    QTableView* recordsView() const { return m_recordsView; }
    QSqlTableModel* recordsModel() const { return m_recordsModel; }
    QComboBox* accountSelector() const { return m_accountSelector; }
    QPushButton* switchButton() const { return m_switchButton; }
    QPushButton* syncAllButton() const { return m_syncAllButton; }
    RecordSummaryWidget* summary() const { return m_summary; }

    // The saved accounts the user can switch to; the current one is kept
    // chosen when it is among them.
    void setAccounts(const QStringList& names);
    // What a run under way says to a switch or sync asked for by hand: the
    // button is refused with that text; empty lets it go ahead.
    using RunCheck = std::function<QString()>;
    void setRunCheck(RunCheck check) { m_runUnderWay = std::move(check); }

signals:
    // The item addresses to replay, in the view's order, duplicates included.
    void sigSendUrlList(const QStringList& urllist);
    // The user chose another account to log in with.
    void sigSwitchAccount(const QString& name);
    // The addresses to replay under every saved account but `source`.
    void sigSyncAllAccounts(const QStringList& urllist, const QString& source);

public slots:
    void updateDetailedView(const QModelIndex& index);
    void slotUserChanged(const QString& text);
    void slotDateChanged(const QString& text);
    void slotSelectCheckValue(int state);
    void slotLoginClick();
    void slotDelClick();
    void slotHowToClick();
    // Reads the selectors again, keeping what is chosen: a record was
    // written or the account changed.
    void slotRefreshSelectors();
    void slotSwitchClick();
    void slotSyncAllClick();

protected:
    // The page is a tab: Esc must not hide it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void fillSelectors();
    // The checks of the sync buttons; empty when the user was told why not.
    // The sync to every account logs in by itself, also from the account
    // the records belong to.
    QStringList checkedUrls(bool needsOtherLogin);
    void showRecords();
    // The chosen account as its records name it (the selector shows it decoded).
    QString recordedUser() const;
    QStringList urlsToSync() const;
    void tell(const QString& text);
    // True, and the user told why, while a run does not allow it.
    bool refusedDuringRun();

    RecordDatabase* m_records;
    const SessionLogin* m_login;
    QComboBox* m_userSelector = nullptr;
    QComboBox* m_dateSelector = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_syncButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QCheckBox* m_successOnly = nullptr;
    QTableView* m_recordsView = nullptr;
    QSqlTableModel* m_recordsModel = nullptr;
    QComboBox* m_accountSelector = nullptr;
    QPushButton* m_switchButton = nullptr;
    QPushButton* m_syncAllButton = nullptr;
    RecordSummaryWidget* m_summary = nullptr;
    RunCheck m_runUnderWay;
};
