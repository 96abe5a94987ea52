// The settings dialog: shows the in-memory settings of the clicker, the
// pointer walk and the saved login, and stores them only on "确定".
#pragma once

#include "trial/SiteCheckReport.h"

#include <QDialog>
#include <QPointer>

class AccountListWidget;
class TrialView;
class QPlainTextEdit;
class QPushButton;
class SiteCheck;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QSpinBox;

class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget* parent = nullptr);
    ~SettingsDialog() override;

protected:
    // Closing by the title bar only hides the dialog; nothing is stored.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void slotSureClick();
    void slotApplyPositionsHelp();
    void slotListPositionsHelp();
    // "检查网站": one site check with the saved settings, in a window of its own.
    void slotCheckSite();
    void slotSiteChecked(const SiteCheckReport& report);

private:
    QGroupBox* buildButtonGroup();
    QGroupBox* buildWalkGroup();
    QGroupBox* buildFilterGroup();
    QGroupBox* buildLoginGroup();
    QGroupBox* buildRunEndGroup();
    QHBoxLayout* buildPointRow(const QString& caption, const QString& firstCaption,
                               QLineEdit*& first, const QString& secondCaption, QLineEdit*& second);
    void fillFromMemory();
    // False when the password could not be sealed: its old stored form stays.
    bool storeSettings();

    QCheckBox* m_showCursor = nullptr;
    QComboBox* m_waitWin = nullptr;
    QLineEdit* m_applyX = nullptr;
    QLineEdit* m_applyY = nullptr;
    QLineEdit* m_submitX = nullptr;
    QLineEdit* m_submitY = nullptr;
    QCheckBox* m_locate = nullptr;
    QCheckBox* m_fast = nullptr;
    QLineEdit* m_walkX = nullptr;
    QLineEdit* m_walkY = nullptr;
    QLineEdit* m_walkWidth = nullptr;
    QLineEdit* m_walkHeight = nullptr;
    QSpinBox* m_dayLimit = nullptr;
    QSpinBox* m_runMinutes = nullptr;
    QLineEdit* m_includeWords = nullptr;
    QLineEdit* m_excludeWords = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_autoLogin = nullptr;
    AccountListWidget* m_accountList = nullptr;
    QCheckBox* m_summaryMail = nullptr;
    QPushButton* m_checkSite = nullptr;
    QPlainTextEdit* m_siteReport = nullptr;
    QPointer<SiteCheck> m_siteCheck;
    QPointer<TrialView> m_checkView;
};
