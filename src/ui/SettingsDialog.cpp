#include "ui/SettingsDialog.h"

#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "trial/SiteCheck.h"
#include "trial/TrialView.h"
#include "ui/AccountListWidget.h"
#include "ui/HelpBrowser.h"
#include "widgets/DialogLook.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <atomic>

namespace {

// A field's number: blanks around it dropped, anything but a number is 0.
int fieldNumber(const QLineEdit* field)
{
    return field->text().trimmed().toInt(nullptr, 10);
}

QLineEdit* numberField(const QString& name)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    // Room for a pixel position; a full-width field for four digits looks odd.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    return field;
}

// Named by its column, so the columns can be lined up once all rows exist.
QLabel* captionLabel(const QString& text, const QString& column)
{
    auto* label = new QLabel(text);
    label->setObjectName(column);
    return label;
}

// Gives labels one width, so the fields after them line up in a column.
void alignLabels(const QList<QLabel*>& labels)
{
    int width = 0;
    for (const QLabel* label : labels)
        width = qMax(width, label->sizeHint().width());
    for (QLabel* label : labels)
        label->setMinimumWidth(width);
}

void openHelpWindow(const QWidget* dialog, const QString& title, const QSize& size,
                    const QString& resource)
{
    // No parent: the page stays open after the settings dialog is gone.
    auto* window = new QWidget(nullptr, dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setWindowIcon(dialog->windowIcon());
    window->setFixedSize(size);
    DialogLook::setBackColor(window, 255, 255, 255);

    // A missing page leaves the window empty; it still opens.
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(new HelpBrowser(resource));
    window->show();
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("功能设置"));
    setWindowIcon(QIcon(QStringLiteral(":/image/title/set.png")));
    // Every opening makes a new dialog; a closed one is not kept around.
    setAttribute(Qt::WA_DeleteOnClose);
    DialogLook::setBackColor(this, 255, 255, 255);

    auto* notice = new QLabel(QStringLiteral(
        "<font color='red'>注意:如果配置更改生效请按确定，直接关闭窗口无法生效。</font>"));
    auto* sure = new QPushButton(QStringLiteral("确定"));
    sure->setObjectName(QStringLiteral("sureButton"));
    // Enter in a field confirms, never opens a help page.
    sure->setDefault(true);
    connect(sure, &QPushButton::clicked, this, &SettingsDialog::slotSureClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice, 0, Qt::AlignLeft);
    // Two columns: with the saved accounts and the filter the groups would
    // stand taller than a 1280x800 screen, and "确定" out of reach.
    auto* clicks = new QVBoxLayout;
    clicks->addWidget(buildButtonGroup());
    clicks->addWidget(buildWalkGroup());
    clicks->addWidget(buildRunEndGroup());
    clicks->addStretch();
    auto* choices = new QVBoxLayout;
    choices->addWidget(buildFilterGroup());
    choices->addWidget(buildLoginGroup());
    m_siteReport = new QPlainTextEdit;
    m_siteReport->setObjectName(QStringLiteral("siteCheckReport"));
    m_siteReport->setReadOnly(true);
    m_siteReport->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_siteReport->setMinimumHeight(m_siteReport->fontMetrics().lineSpacing() * 8);
    // Shown with the first check's report.
    m_siteReport->hide();
    choices->addWidget(m_siteReport, 1);
    choices->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(clicks);
    columns->addLayout(choices);
    layout->addLayout(columns);
    layout->addWidget(sure, 0, Qt::AlignHCenter);
    for (const char* column :
         {"rowCaption", "firstCaption", "secondCaption", "loginCaption", "filterCaption"})
        alignLabels(findChildren<QLabel*>(QLatin1String(column)));

    fillFromMemory();
}

SettingsDialog::~SettingsDialog()
{
    // The check's window has no parent: it would outlive the dialog.
    delete m_checkView;
}

QHBoxLayout* SettingsDialog::buildPointRow(const QString& caption, const QString& firstCaption,
                                           QLineEdit*& first, const QString& secondCaption,
                                           QLineEdit*& second)
{
    auto* row = new QHBoxLayout;
    row->addWidget(captionLabel(caption, QStringLiteral("rowCaption")));
    row->addWidget(captionLabel(firstCaption, QStringLiteral("firstCaption")));
    row->addWidget(first);
    row->addSpacing(12);
    row->addWidget(captionLabel(secondCaption, QStringLiteral("secondCaption")));
    row->addWidget(second);
    row->addStretch();
    return row;
}

QGroupBox* SettingsDialog::buildButtonGroup()
{
    m_showCursor = new QCheckBox(QStringLiteral("移动点击过程中显示光标"));
    m_showCursor->setObjectName(QStringLiteral("showCursorBox"));
    m_waitWin = new QComboBox;
    m_waitWin->setObjectName(QStringLiteral("waitWinBox"));
    for (int seconds = 4; seconds <= 10; ++seconds)
        m_waitWin->addItem(QString::number(seconds));
    auto* waitRow = new QHBoxLayout;
    waitRow->addWidget(new QLabel(QStringLiteral("申请后计算机延时最长秒数:")));
    waitRow->addWidget(m_waitWin);
    waitRow->addStretch();

    m_applyX = numberField(QStringLiteral("applyXEdit"));
    m_applyY = numberField(QStringLiteral("applyYEdit"));
    m_submitX = numberField(QStringLiteral("submitXEdit"));
    m_submitY = numberField(QStringLiteral("submitYEdit"));
    // With it on, the positions above are only used where the page shows no such button.
    m_locate = new QCheckBox(QStringLiteral("自动定位按钮位置"));
    m_locate->setObjectName(QStringLiteral("locateBox"));
    m_fast = new QCheckBox(QStringLiteral("快速模式"));
    m_fast->setObjectName(QStringLiteral("fastBox"));
    auto* help = new QPushButton(QStringLiteral("免费按钮位置设置使用文档"));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, &SettingsDialog::slotApplyPositionsHelp);
    m_checkSite = new QPushButton(QStringLiteral("检查网站"));
    m_checkSite->setObjectName(QStringLiteral("siteCheckButton"));
    m_checkSite->setAutoDefault(false);
    m_checkSite->setToolTip(QStringLiteral("用已保存的登录打开列表页和一个申请页，"
                                           "看能否找到试用品、答案和免费申请按钮；不申请"));
    connect(m_checkSite, &QPushButton::clicked, this, &SettingsDialog::slotCheckSite);

    auto* group = new QGroupBox(QStringLiteral("免费申请,提交按钮位置设置"));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_showCursor);
    layout->addLayout(waitRow);
    layout->addLayout(buildPointRow(QStringLiteral("免费申请按钮"), QStringLiteral("X:"), m_applyX,
                                    QStringLiteral("Y:"), m_applyY));
    layout->addLayout(buildPointRow(QStringLiteral("提交按钮"), QStringLiteral("X:"), m_submitX,
                                    QStringLiteral("Y:"), m_submitY));
    layout->addWidget(m_locate);
    layout->addWidget(m_fast);
    layout->addWidget(m_checkSite, 0, Qt::AlignLeft);
    layout->addWidget(help, 0, Qt::AlignLeft);
    return group;
}

QGroupBox* SettingsDialog::buildWalkGroup()
{
    m_walkX = numberField(QStringLiteral("walkXEdit"));
    m_walkY = numberField(QStringLiteral("walkYEdit"));
    m_walkWidth = numberField(QStringLiteral("walkWidthEdit"));
    m_walkHeight = numberField(QStringLiteral("walkHeightEdit"));
    auto* help = new QPushButton(QStringLiteral("随机试用设置使用文档"));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, &SettingsDialog::slotListPositionsHelp);

    m_dayLimit = new QSpinBox;
    m_dayLimit->setObjectName(QStringLiteral("dayLimitBox"));
    m_dayLimit->setRange(1, 999);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(captionLabel(QStringLiteral("每日上限"), QStringLiteral("rowCaption")));
    limitRow->addWidget(m_dayLimit);
    limitRow->addWidget(new QLabel(QStringLiteral("个成功申请/账号")));
    limitRow->addStretch();

    auto* group = new QGroupBox(QStringLiteral("随机自动试用设置"));
    group->setEnabled(true);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(buildPointRow(QStringLiteral("鼠标初始化位置"), QStringLiteral("X:"), m_walkX,
                                    QStringLiteral("Y:"), m_walkY));
    layout->addLayout(buildPointRow(QStringLiteral("鼠标每次移动值:"), QStringLiteral("宽度:"),
                                    m_walkWidth, QStringLiteral("高度:"), m_walkHeight));
    layout->addLayout(limitRow);
    layout->addWidget(help, 0, Qt::AlignLeft);
    return group;
}

QGroupBox* SettingsDialog::buildFilterGroup()
{
    auto* group = new QGroupBox(QStringLiteral("过滤"));
    auto* layout = new QVBoxLayout(group);
    const auto addRow = [layout](const QString& caption, const QString& name) {
        auto* field = new QLineEdit;
        field->setObjectName(name);
        field->setPlaceholderText(QStringLiteral("多个关键字用空格或逗号隔开"));
        auto* row = new QHBoxLayout;
        row->addWidget(captionLabel(caption, QStringLiteral("filterCaption")));
        row->addWidget(field);
        layout->addLayout(row);
        return field;
    };
    m_includeWords = addRow(QStringLiteral("只申请标题含有:"), QStringLiteral("includeWordsEdit"));
    m_excludeWords = addRow(QStringLiteral("不申请标题含有:"), QStringLiteral("excludeWordsEdit"));
    layout->addWidget(new QLabel(QStringLiteral("留空则不过滤；自动试用和多账户同步都按此过滤")));
    return group;
}

QGroupBox* SettingsDialog::buildLoginGroup()
{
    m_user = new QLineEdit;
    m_user->setObjectName(QStringLiteral("userEdit"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_autoLogin = new QCheckBox(QStringLiteral("保存信息，下次自动登录。"));
    m_autoLogin->setObjectName(QStringLiteral("autoLoginBox"));

    auto* userRow = new QHBoxLayout;
    userRow->addWidget(captionLabel(QStringLiteral("用户名:"), QStringLiteral("loginCaption")));
    userRow->addWidget(m_user);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(captionLabel(QStringLiteral("密码:"), QStringLiteral("loginCaption")));
    passwordRow->addWidget(m_password);

    auto* group = new QGroupBox(QStringLiteral("自动登录淘宝"));
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(userRow);
    layout->addLayout(passwordRow);
    layout->addWidget(m_autoLogin);
    m_accountList = new AccountListWidget(m_user, m_password);
    layout->addWidget(m_accountList);
    layout->addWidget(new QLabel(QStringLiteral("注意:如淘宝提示验证码，请手动输入")));
    return group;
}

QGroupBox* SettingsDialog::buildRunEndGroup()
{
    m_summaryMail = new QCheckBox(QStringLiteral("运行结束后发送汇总邮件"));
    m_summaryMail->setObjectName(QStringLiteral("summaryMailBox"));
    // A run that starts by itself ends by itself too, whatever its accounts do.
    m_runMinutes = new QSpinBox;
    m_runMinutes->setObjectName(QStringLiteral("runMinutesBox"));
    m_runMinutes->setRange(1, 1440);
    auto* boundRow = new QHBoxLayout;
    boundRow->addWidget(new QLabel(QStringLiteral("自动运行最长")));
    boundRow->addWidget(m_runMinutes);
    boundRow->addWidget(new QLabel(QStringLiteral("分钟")));
    boundRow->addStretch();
    auto* group = new QGroupBox(QStringLiteral("运行结束"));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_summaryMail);
    // The mailbox itself is the one the mood mail uses.
    layout->addWidget(new QLabel(QStringLiteral("发到“有奖参与”里设置的邮箱")));
    layout->addLayout(boundRow);
    return group;
}

void SettingsDialog::fillFromMemory()
{
    m_showCursor->setChecked(G_MAIN_SHOWCURSOR == 1);
    m_locate->setChecked(G_MAIN_LOCATE == 1);
    m_fast->setChecked(G_MAIN_FAST == 1);
    m_summaryMail->setChecked(G_MAIL_SUMMARY == 1);
    m_waitWin->setCurrentIndex(qMax(0, m_waitWin->findText(QString::number(G_MAIN_WAITWIN))));

    m_applyX->setText(QString::number(G_POSITION_MAIN_X));
    m_applyY->setText(QString::number(G_POSITION_MAIN_Y));
    m_submitX->setText(QString::number(G_POSITION_TIBTN_X));
    m_submitY->setText(QString::number(G_POSITION_TIBTN_Y));
    m_walkX->setText(QString::number(G_POSITION_LIST_X));
    m_walkY->setText(QString::number(G_POSITION_LIST_Y));
    m_walkWidth->setText(QString::number(G_POSITION_LIST_W));
    m_walkHeight->setText(QString::number(G_POSITION_LIST_H));
    m_dayLimit->setValue(G_MAIN_DAYLIMIT);
    m_runMinutes->setValue(G_MAIN_RUNMINUTES);
    m_includeWords->setText(G_MAIN_INCLUDEWORDS);
    m_excludeWords->setText(G_MAIN_EXCLUDEWORDS);

    // A hand-edited value other than 0 or 1 shows no saved login.
    if (G_MAIN_AUTOLOGIN != 0 && G_MAIN_AUTOLOGIN != 1)
        return;
    m_autoLogin->setChecked(G_MAIN_AUTOLOGIN == 1);
    m_user->setText(G_MAIN_LGUSER);
    m_password->setText(G_MAIN_LGPASSWD);
}

void SettingsDialog::closeEvent(QCloseEvent* event)
{
    event->accept();
}

void SettingsDialog::slotSureClick()
{
    const bool passwordSealed = storeSettings();
    if (G_CONFIG)
        G_CONFIG->announceSettingsChanged();
    if (!passwordSealed)
        DialogLook::showMessage(QStringLiteral("提示"), ConfigStore::PasswordNotSealedText, this);
    accept();
}

bool SettingsDialog::storeSettings()
{
    ConfigStore::store(QStringLiteral("main/showcursor"), G_MAIN_SHOWCURSOR,
                       m_showCursor->isChecked() ? 1 : 0);

    struct Position
    {
        const char* key;
        const QLineEdit* field;
        std::atomic<int>& value;
    };
    const Position positions[] = {
        {"main_x", m_applyX, G_POSITION_MAIN_X},    {"main_y", m_applyY, G_POSITION_MAIN_Y},
        {"tibtn_x", m_submitX, G_POSITION_TIBTN_X}, {"tibtn_y", m_submitY, G_POSITION_TIBTN_Y},
        {"zhi_x", m_walkX, G_POSITION_LIST_X},      {"zhi_y", m_walkY, G_POSITION_LIST_Y},
        {"zhi_w", m_walkWidth, G_POSITION_LIST_W},  {"zhi_h", m_walkHeight, G_POSITION_LIST_H},
    };
    for (const Position& position : positions) {
        ConfigStore::store(ConfigStore::positionKey(QLatin1String(position.key)), position.value,
                           fieldNumber(position.field));
    }

    ConfigStore::store(QStringLiteral("main/autologin"), G_MAIN_AUTOLOGIN,
                       m_autoLogin->isChecked() ? 1 : 0);

    // The login is kept even when auto-login is switched off.
    const QString user = m_user->text().trimmed();
    ConfigStore::store(QStringLiteral("main/lguser"), G_MAIN_LGUSER, user,
                       ConfigStore::encodeBase64Text(user));
    // Typed in, the password serves this run; only its sealed form is stored.
    const QString password = m_password->text().trimmed();
    const bool passwordSealed = ConfigStore::storePassword(QStringLiteral("main/lgpasswd"),
                                                           G_MAIN_LGPASSWD, password, password);

    ConfigStore::store(QStringLiteral("main/waitwin"), G_MAIN_WAITWIN,
                       m_waitWin->currentText().toInt());
    ConfigStore::store(QStringLiteral("main/locate"), G_MAIN_LOCATE, m_locate->isChecked() ? 1 : 0);
    ConfigStore::store(QStringLiteral("main/fast"), G_MAIN_FAST, m_fast->isChecked() ? 1 : 0);
    ConfigStore::store(QStringLiteral("main/daylimit"), G_MAIN_DAYLIMIT, m_dayLimit->value());
    ConfigStore::store(QStringLiteral("main/runminutes"), G_MAIN_RUNMINUTES, m_runMinutes->value());
    ConfigStore::store(QStringLiteral("main/includewords"), G_MAIN_INCLUDEWORDS,
                       m_includeWords->text().trimmed());
    ConfigStore::store(QStringLiteral("main/excludewords"), G_MAIN_EXCLUDEWORDS,
                       m_excludeWords->text().trimmed());
    ConfigStore::store(QStringLiteral("mail/summary"), G_MAIL_SUMMARY,
                       m_summaryMail->isChecked() ? 1 : 0);
    const bool accountsSealed = m_accountList->store(ConfigStore::currentFile());
    return passwordSealed && accountsSealed;
}

void SettingsDialog::slotApplyPositionsHelp()
{
    openHelpWindow(this, QStringLiteral("免费申请,提交按钮位置设置值"), QSize(990, 618),
                   QStringLiteral(":/html/shou_exp.html"));
}

void SettingsDialog::slotListPositionsHelp()
{
    openHelpWindow(this, QStringLiteral("随机自动试用设置值"), QSize(1019, 723),
                   QStringLiteral(":/html/zhi_exp.html"));
}

void SettingsDialog::slotCheckSite()
{
    if (m_siteCheck && m_siteCheck->isRunning())
        return;
    m_checkSite->setEnabled(false);
    m_siteReport->setPlainText(QStringLiteral("正在检查网站（只看，不申请）..."));
    m_siteReport->show();
    // The saved settings, as the sessions read them.
    const TrialSettings* saved = G_CONFIG ? &G_CONFIG->trialSettings() : nullptr;
    m_checkView = SiteCheck::createView(saved);
    m_siteCheck = new SiteCheck(m_checkView,
                                SiteCheck::Settings::from(saved ? *saved : TrialSettings()), this);
    connect(m_siteCheck, &SiteCheck::finished, this, &SettingsDialog::slotSiteChecked);
    m_siteCheck->start();
}

void SettingsDialog::slotSiteChecked(const SiteCheckReport& report)
{
    m_siteReport->setPlainText(report.text());
    m_checkSite->setEnabled(true);
    if (m_checkView)
        m_checkView->deleteLater();
    if (m_siteCheck)
        m_siteCheck->deleteLater();
    raise();
    activateWindow();
}
