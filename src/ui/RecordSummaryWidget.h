// The records page's day at a glance: per account the successes, failures,
// skipped items and the first and last record of the chosen day or of the
// last seven days, the successes of the last fourteen days as bars, and the
// export of the records shown to a CSV file.
#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <utility>

class DayBarChart;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class RecordDatabase;

class RecordSummaryWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kChartDays = 14;
    static constexpr int kWeekDays = 7;

    // Counts and exports the rows of `records`, which outlive the widget.
    explicit RecordSummaryWidget(RecordDatabase* records, QWidget* parent = nullptr);

    // The records page's choice; an empty account or an invalid day means
    // none is chosen.
    void setChosen(const QString& account, const QDate& day);

    // The summary's days: the chosen day (today when none), or the week ending today.
    std::pair<QDate, QDate> range() const;
    // The records the export writes: the chosen account (or all) on the
    // chosen day, or over the summary's days when no day is chosen.
    QList<QStringList> exportRows() const;

    QRadioButton* dayButton() const { return m_dayButton; }
    QRadioButton* weekButton() const { return m_weekButton; }
    QPushButton* exportButton() const { return m_exportButton; }
    QTableWidget* table() const { return m_table; }
    DayBarChart* chart() const { return m_chart; }
    QLabel* rangeLabel() const { return m_rangeLabel; }

public slots:
    // Reads the records again: a record was written or the choice changed.
    void slotRefresh();
    // Asks for a file in a dialog and writes exportRows() to it.
    void slotExportClick();

private:
    void buildLayout();
    void fillTable();
    void fillChart();
    void writeCsv(const QString& path);
    QString momentCell(const QDateTime& moment, bool timeKnown) const;

    RecordDatabase* m_records;
    QRadioButton* m_dayButton = nullptr;
    QRadioButton* m_weekButton = nullptr;
    QLabel* m_rangeLabel = nullptr;
    QPushButton* m_exportButton = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_chartCaption = nullptr;
    DayBarChart* m_chart = nullptr;
    QString m_account;
    QDate m_day;
};
