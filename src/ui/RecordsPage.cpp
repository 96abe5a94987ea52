#include "ui/RecordsPage.h"

#include "persistence/RecordDatabase.h"
#include "persistence/RecordNotifier.h"
#include "persistence/RecordSummary.h"
#include "trial/SessionLogin.h"
#include "ui/AccountNameDelegate.h"
#include "ui/HelpBrowser.h"
#include "ui/RecordSummaryWidget.h"
#include "widgets/DialogLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kAddressColumn = 2;

// Header texts of columns 1 to 6 (column 0, the row id, is hidden).
const QStringList kHeaders = {QStringLiteral("名称"),     QStringLiteral("地址(双击打开网页)"),
                              QStringLiteral("申请用户"), QStringLiteral("时间"),
                              QStringLiteral("状态"),     QStringLiteral("时刻")};

// A record's address came from a page: only a web address goes to the browser.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

constexpr int kAccountColumn = 3;

void addOnce(QComboBox* selector, const QString& text)
{
    if (selector->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        selector->addItem(text);
}

// Shown as the user knows the account; the records' own text is the item's
// data, so that choosing it still finds them.
void addAccountOnce(QComboBox* selector, const QString& recorded)
{
    if (selector->findData(recorded, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        selector->addItem(RecordSummary::accountText(recorded), recorded);
}

} // namespace

RecordsPage::RecordsPage(RecordDatabase* records, const SessionLogin* login, QWidget* parent)
    : QDialog(parent), m_records(records), m_login(login)
{
    buildLayout();
    fillSelectors();
    connect(m_recordsView, &QTableView::doubleClicked, this, &RecordsPage::updateDetailedView);
    connect(m_userSelector, &QComboBox::currentTextChanged, this, &RecordsPage::slotUserChanged);
    connect(m_dateSelector, &QComboBox::currentTextChanged, this, &RecordsPage::slotDateChanged);
    connect(m_successOnly, &QCheckBox::stateChanged, this, &RecordsPage::slotSelectCheckValue);
    connect(m_syncButton, &QPushButton::clicked, this, &RecordsPage::slotLoginClick);
    connect(m_deleteButton, &QPushButton::clicked, this, &RecordsPage::slotDelClick);
    connect(m_helpButton, &QPushButton::clicked, this, &RecordsPage::slotHowToClick);
    connect(m_switchButton, &QPushButton::clicked, this, &RecordsPage::slotSwitchClick);
    connect(m_syncAllButton, &QPushButton::clicked, this, &RecordsPage::slotSyncAllClick);
    connect(RecordNotifier::instance(), &RecordNotifier::sigRecordWritten, this,
            &RecordsPage::slotRefreshSelectors);

    setWindowIcon(QIcon(QStringLiteral(":/image/title/gaofun.png")));
    setWindowTitle(QStringLiteral("当前记录"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    DialogLook::setBackColor(this, 255, 255, 255);
    showRecords();
}

void RecordsPage::buildLayout()
{
    m_userSelector = new QComboBox(this);
    m_dateSelector = new QComboBox(this);
    m_helpButton = new QPushButton(QStringLiteral("使用教程"), this);
    m_syncButton = new QPushButton(QStringLiteral("登录的账号同步以上的数据"), this);
    m_deleteButton = new QPushButton(QStringLiteral("删除记录"), this);
    m_syncAllButton = new QPushButton(QStringLiteral("同步到所有账号"), this);
    m_accountSelector = new QComboBox(this);
    m_accountSelector->setMinimumContentsLength(12);
    m_switchButton = new QPushButton(QStringLiteral("切换账号"), this);
    m_successOnly = new QCheckBox(QStringLiteral("同步曾经成功"), this);
    m_successOnly->setChecked(true);
    m_recordsView = new QTableView(this);
    m_recordsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_recordsView->setItemDelegateForColumn(kAccountColumn, new AccountNameDelegate(this));
    m_summary = new RecordSummaryWidget(m_records, this);

    auto* topRow = new QHBoxLayout;
    // The selectors take the row's spare width, so that long account names fit
    // and they stay where a user is used to find them.
    topRow->addWidget(m_userSelector, 1);
    topRow->addWidget(m_dateSelector, 1);
    topRow->addWidget(new QLabel(
        QStringLiteral("<font color='blue'>切换账号后即可同步,无需退出软件</font>"), this));
    topRow->addWidget(m_helpButton);
    topRow->addWidget(new QLabel(QStringLiteral("当前账号:"), this));
    topRow->addWidget(m_accountSelector);
    topRow->addWidget(m_switchButton);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_syncButton);
    bottomRow->addWidget(m_syncAllButton);
    bottomRow->addWidget(m_deleteButton);
    bottomRow->addWidget(m_successOnly);

    auto* column = new QVBoxLayout(this);
    column->addLayout(topRow);
    column->addWidget(m_summary);
    column->addWidget(m_recordsView, 1);
    column->addLayout(bottomRow);
}

void RecordsPage::fillSelectors()
{
    m_userSelector->addItem(QStringLiteral("请选择用户"));
    m_dateSelector->addItem(QStringLiteral("请选择时间"));
    QStringList keys;
    for (const auto& [user, day] : m_records->usersAndDays()) {
        const QString key = user + QLatin1Char('&') + day;
        if (!keys.contains(key))
            keys.append(key);
    }
    for (const QString& key : qAsConst(keys)) {
        const QStringList parts = key.split(QLatin1Char('&'));
        if (parts.size() != 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty())
            continue;
        addAccountOnce(m_userSelector, parts.at(0));
        addOnce(m_dateSelector, parts.at(1));
    }
}

void RecordsPage::showRecords()
{
    QSqlTableModel* previous = m_recordsModel;
    m_recordsModel =
        m_records->userRecordModel(recordedUser(), m_dateSelector->currentText(), this);
    for (int i = 0; i < kHeaders.size(); ++i)
        m_recordsModel->setHeaderData(i + 1, Qt::Horizontal, kHeaders.at(i));
    m_recordsView->setModel(m_recordsModel);
    m_recordsView->hideColumn(0);
    m_recordsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_recordsView->setColumnWidth(1, 211);
    m_recordsView->setColumnWidth(kAddressColumn, 562);
    // The view has let go of it; keeping every old model until the page
    // closes would only grow.
    delete previous;
    // Index 0 of each selector is its placeholder: nothing chosen.
    m_summary->setChosen(m_userSelector->currentIndex() > 0 ? recordedUser() : QString(),
                         m_dateSelector->currentIndex() > 0
                             ? QDate::fromString(m_dateSelector->currentText(), Qt::ISODate)
                             : QDate());
}

void RecordsPage::slotUserChanged(const QString&)
{
    showRecords();
}

void RecordsPage::slotDateChanged(const QString&)
{
    showRecords();
}

void RecordsPage::slotSelectCheckValue(int)
{
    // The sync reads the box when it runs.
}

void RecordsPage::updateDetailedView(const QModelIndex& index)
{
    if (index.column() != kAddressColumn)
        return;
    const QUrl url(index.data(Qt::DisplayRole).toString());
    if (isWebAddress(url))
        QDesktopServices::openUrl(url);
}

void RecordsPage::slotDelClick()
{
    const QModelIndex current = m_recordsView->currentIndex();
    if (!current.isValid())
        return;
    m_recordsModel->removeRow(current.row());
    if (!m_recordsModel->submitAll())
        m_recordsModel->revertAll();
}

QStringList RecordsPage::urlsToSync() const
{
    const bool successOnly = m_successOnly->isChecked();
    // The model reads its rows in batches as the view scrolls: the sync needs them all.
    while (m_recordsModel->canFetchMore())
        m_recordsModel->fetchMore();
    QStringList urls;
    for (int row = 0; row < m_recordsModel->rowCount(); ++row) {
        const QSqlRecord record = m_recordsModel->record(row);
        const QString url = record.value(QStringLiteral("murl")).toString();
        const QString state = record.value(QStringLiteral("mstate")).toString();
        if (url.isEmpty() || state.isEmpty())
            continue;
        if (!successOnly || state == RecordDatabase::AppliedState)
            urls.append(url);
    }
    return urls;
}

QStringList RecordsPage::checkedUrls(bool needsOtherLogin)
{
    if (needsOtherLogin && m_login->account().isEmpty()) {
        tell(QStringLiteral(
            "<font color='red' size=5><B>请登录到淘宝试用中心在同步</B><BR></font>"));
        return {};
    }
    if (needsOtherLogin && recordedUser() == m_login->account()) {
        tell(QStringLiteral("<font color='red' size=5><B>不能同步当前账号！</B><BR></font>"));
        return {};
    }
    const QStringList urls = urlsToSync();
    if (urls.isEmpty()) {
        tell(QStringLiteral("<font color='red' size=5><B>没有找到可同步的记录,"
                            "请重新确认账号和时间选择！</B></font>"));
    }
    return urls;
}

void RecordsPage::slotLoginClick()
{
    if (refusedDuringRun())
        return;
    const QStringList urls = checkedUrls(true);
    if (!urls.isEmpty())
        emit sigSendUrlList(urls);
}

void RecordsPage::slotSyncAllClick()
{
    if (refusedDuringRun())
        return;
    const QStringList urls = checkedUrls(false);
    if (!urls.isEmpty())
        emit sigSyncAllAccounts(urls, recordedUser());
}

void RecordsPage::slotSwitchClick()
{
    if (refusedDuringRun())
        return;
    const QString name = m_accountSelector->currentText();
    if (name.isEmpty()) {
        tell(QStringLiteral("<font color='red' size=5><B>请先在功能设置里保存账号</B></font>"));
        return;
    }
    emit sigSwitchAccount(name);
}

void RecordsPage::setAccounts(const QStringList& names)
{
    const QString chosen = m_accountSelector->currentText();
    m_accountSelector->clear();
    m_accountSelector->addItems(names);
    const int kept = m_accountSelector->findText(chosen);
    if (kept >= 0)
        m_accountSelector->setCurrentIndex(kept);
}

QString RecordsPage::recordedUser() const
{
    // The placeholder has no data; its own text matches no record.
    const QVariant recorded = m_userSelector->currentData();
    return recorded.isValid() ? recorded.toString() : m_userSelector->currentText();
}

void RecordsPage::slotRefreshSelectors()
{
    const QString user = recordedUser();
    const QString day = m_dateSelector->currentText();
    // One showing of the records at the end, not one per cleared list.
    {
        const QSignalBlocker userBlock(m_userSelector);
        const QSignalBlocker dayBlock(m_dateSelector);
        m_userSelector->clear();
        m_dateSelector->clear();
        fillSelectors();
        m_userSelector->setCurrentIndex(qMax(0, m_userSelector->findData(user)));
        m_dateSelector->setCurrentIndex(qMax(0, m_dateSelector->findText(day)));
    }
    showRecords();
}

bool RecordsPage::refusedDuringRun()
{
    const QString why = m_runUnderWay ? m_runUnderWay() : QString();
    if (why.isEmpty())
        return false;
    tell(QStringLiteral("<font color='red' size=5><B>%1</B></font>").arg(why.toHtmlEscaped()));
    return true;
}

void RecordsPage::tell(const QString& text)
{
    DialogLook::showMessage(QStringLiteral("提示"), text, this);
}

void RecordsPage::slotHowToClick()
{
    auto* help = new QDialog;
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle(QStringLiteral("多账户自动试用方法"));
    help->setFixedSize(990, 618);
    help->setWindowFlags(help->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    DialogLook::setBackColor(help, 255, 255, 255);
    auto* column = new QVBoxLayout(help);
    column->addWidget(new HelpBrowser(QStringLiteral(":/html/gaoji_jieshao.html"), help));
    help->show();
}

void RecordsPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
