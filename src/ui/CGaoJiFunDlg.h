// The records and account-sync page: application records of one account on
// one day, opened in the system browser, deleted, or replayed under the
// account that is logged in now.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QModelIndex;
class QPushButton;
class QSqlTableModel;
class QTableView;

class CGaoJiFunDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CGaoJiFunDlg(QWidget* parent = nullptr);

    QComboBox* userSelector() const { return m_userSelector; }
    QComboBox* dateSelector() const { return m_dateSelector; }
    QCheckBox* successOnlyBox() const { return m_successOnly; }
    QTableView* recordsView() const { return m_recordsView; }
    QSqlTableModel* recordsModel() const { return m_recordsModel; }

signals:
    // The item addresses to replay, in the view's order, duplicates included.
    void sigSendUrlList(const QStringList& urllist);

public slots:
    void updateDetailedView(const QModelIndex& index);
    void slotUserChanged(const QString& text);
    void slotDateChanged(const QString& text);
    void slotSelectCheckValue(int state);
    void slotLoginClick();
    void slotDelClick();
    void slotJieShaoClick();

protected:
    // The page is a tab: Esc must not hide it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void fillSelectors();
    void showRecords();
    QStringList urlsToSync() const;
    void tell(const QString& text);

    QComboBox* m_userSelector = nullptr;
    QComboBox* m_dateSelector = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_syncButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QCheckBox* m_successOnly = nullptr;
    QTableView* m_recordsView = nullptr;
    QSqlTableModel* m_recordsModel = nullptr;
};
