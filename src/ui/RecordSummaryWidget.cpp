#include "ui/RecordSummaryWidget.h"

#include "persistence/CsvWriter.h"
#include "persistence/RecordDatabase.h"
#include "persistence/RecordSummary.h"
#include "ui/DayBarChart.h"
#include "widgets/DialogLook.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QStringList kTableHeaders = {QStringLiteral("账号"), QStringLiteral("成功"),
                                   QStringLiteral("失败"), QStringLiteral("跳过"),
                                   QStringLiteral("首次"), QStringLiteral("末次")};
const QStringList kCsvHeaders = {QStringLiteral("名称"), QStringLiteral("地址"),
                                 QStringLiteral("账号"), QStringLiteral("日期"),
                                 QStringLiteral("时刻"), QStringLiteral("状态")};
constexpr int kCsvAccountColumn = 2;

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

RecordSummaryWidget::RecordSummaryWidget(RecordDatabase* records, QWidget* parent)
    : QWidget(parent), m_records(records)
{
    buildLayout();
    connect(m_dayButton, &QRadioButton::toggled, this, &RecordSummaryWidget::slotRefresh);
    connect(m_exportButton, &QPushButton::clicked, this, &RecordSummaryWidget::slotExportClick);
    slotRefresh();
}

void RecordSummaryWidget::buildLayout()
{
    m_dayButton = new QRadioButton(QStringLiteral("当天"), this);
    m_weekButton = new QRadioButton(QStringLiteral("最近7天"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(m_dayButton);
    group->addButton(m_weekButton);
    m_dayButton->setChecked(true);
    m_rangeLabel = new QLabel(this);
    m_exportButton = new QPushButton(QStringLiteral("导出"), this);
    m_exportButton->setToolTip(QStringLiteral("把显示的记录写入 CSV 文件"));

    m_table = new QTableWidget(0, int(kTableHeaders.size()), this);
    m_table->setHorizontalHeaderLabels(kTableHeaders);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    m_chartCaption = new QLabel(this);
    m_chart = new DayBarChart(this);

    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(new QLabel(QStringLiteral("汇总:"), this));
    choiceRow->addWidget(m_dayButton);
    choiceRow->addWidget(m_weekButton);
    choiceRow->addWidget(m_rangeLabel, 1);
    choiceRow->addWidget(m_exportButton);
    auto* left = new QVBoxLayout;
    left->addLayout(choiceRow);
    left->addWidget(m_table);
    auto* right = new QVBoxLayout;
    right->addWidget(m_chartCaption);
    right->addWidget(m_chart, 1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
}

void RecordSummaryWidget::setChosen(const QString& account, const QDate& day)
{
    m_account = account;
    m_day = day;
    slotRefresh();
}

std::pair<QDate, QDate> RecordSummaryWidget::range() const
{
    const QDate today = QDate::currentDate();
    if (m_weekButton->isChecked())
        return {today.addDays(1 - kWeekDays), today};
    const QDate day = m_day.isValid() ? m_day : today;
    return {day, day};
}

QList<QStringList> RecordSummaryWidget::exportRows() const
{
    const auto [from, to] = m_day.isValid() ? std::pair{m_day, m_day} : range();
    QList<QStringList> rows = m_records->userRecords(from, to, m_account);
    // The account as the user knows it; the records keep the login cookie's text.
    for (QStringList& row : rows)
        row[kCsvAccountColumn] = RecordSummary::accountText(row.at(kCsvAccountColumn));
    return QList<QStringList>{kCsvHeaders} + rows;
}

void RecordSummaryWidget::slotRefresh()
{
    const auto [from, to] = range();
    m_rangeLabel->setText(
        from == to ? RecordDatabase::dateText(from)
                   : QStringLiteral("%1 至 %2")
                         .arg(RecordDatabase::dateText(from), RecordDatabase::dateText(to)));
    fillTable();
    fillChart();
}

QString RecordSummaryWidget::momentCell(const QDateTime& moment, bool timeKnown) const
{
    if (m_dayButton->isChecked())
        return timeKnown ? moment.time().toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("-");
    return moment.toString(timeKnown ? QStringLiteral("MM-dd hh:mm") : QStringLiteral("MM-dd"));
}

void RecordSummaryWidget::fillTable()
{
    const auto [from, to] = range();
    const QList<AccountTally> tallies = RecordSummary::byAccount(*m_records, from, to);
    m_table->setRowCount(int(tallies.size()));
    const Qt::Alignment number = Qt::AlignRight;
    for (int row = 0; row < tallies.size(); ++row) {
        const AccountTally& tally = tallies.at(row);
        m_table->setItem(row, 0, cell(RecordSummary::accountText(tally.account), Qt::AlignLeft));
        m_table->setItem(row, 1, cell(QString::number(tally.successes), number));
        m_table->setItem(row, 2, cell(QString::number(tally.failures), number));
        m_table->setItem(row, 3, cell(QString::number(tally.skipped), number));
        m_table->setItem(row, 4, cell(momentCell(tally.first, tally.firstTimeKnown), number));
        m_table->setItem(row, 5, cell(momentCell(tally.last, tally.lastTimeKnown), number));
        m_table->item(row, 4)->setToolTip(
            RecordSummary::momentText(tally.first, tally.firstTimeKnown));
        m_table->item(row, 5)->setToolTip(
            RecordSummary::momentText(tally.last, tally.lastTimeKnown));
    }
}

void RecordSummaryWidget::fillChart()
{
    const QDate today = QDate::currentDate();
    const QString whose =
        m_account.isEmpty() ? QStringLiteral("全部账号") : RecordSummary::accountText(m_account);
    // Rich text would read markup out of an account name.
    m_chartCaption->setTextFormat(Qt::PlainText);
    m_chartCaption->setText(QStringLiteral("近%1天每天成功次数(%2);斜线:记录已不保存")
                                .arg(QString::number(kChartDays), whose));
    m_chart->setDays(today,
                     RecordSummary::successesPerDay(*m_records, today, kChartDays, m_account),
                     RecordDatabase::firstKeptDay(today));
}

void RecordSummaryWidget::slotExportClick()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();
    const QString name = QStringLiteral("试用记录_%1.csv")
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    auto* dialog = new QFileDialog(this, QStringLiteral("导出记录"), QDir(folder).filePath(name),
                                   QStringLiteral("CSV 文件 (*.csv)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Queued: the file dialog is gone before the outcome is told.
    connect(dialog, &QFileDialog::fileSelected, this, &RecordSummaryWidget::writeCsv,
            Qt::QueuedConnection);
    dialog->open();
}

void RecordSummaryWidget::writeCsv(const QString& path)
{
    const QList<QStringList> rows = exportRows();
    QString error;
    if (CsvWriter::write(path, rows, &error)) {
        DialogLook::showMessage(QStringLiteral("提示"),
                                QStringLiteral("已导出%1条记录到<BR>%2")
                                    .arg(QString::number(rows.size() - 1),
                                         QDir::toNativeSeparators(path).toHtmlEscaped()),
                                this);
        return;
    }
    DialogLook::showMessage(
        QStringLiteral("提示"),
        QStringLiteral("<font color='red' size=5><B>导出失败:</B></font><BR>%1<BR>%2")
            .arg(QDir::toNativeSeparators(path).toHtmlEscaped(), error.toHtmlEscaped()),
        this);
}
