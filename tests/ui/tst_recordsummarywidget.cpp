// The records page's summary, chart and export over a real record database
// whose days lie around today.
#include "RecordWriter.h"
#include "TestRunner.h"
#include "app/Globals.h"
#include "persistence/RecordDatabase.h"
#include "persistence/TrialSettings.h"
#include "trial/SessionLogin.h"
#include "ui/DayBarChart.h"
#include "ui/RecordSummaryWidget.h"
#include "ui/RecordsPage.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QDate kToday = QDate::currentDate();
const QColor kBarColour(0x3a, 0x7b, 0xd5);
const QColor kNotKeptColour(0xbb, 0xbb, 0xbb);

struct Row
{
    const char* name;
    const char* account;
    int daysAgo;
    const char* time; // nullptr: a row from before times were kept
    QString state;
};

QList<Row> fixtureRows()
{
    const QString ok = RecordDatabase::AppliedState;
    const QString failed = RecordDatabase::FailedState;
    const QString skipped = RecordDatabase::SkippedState;
    return {
        {"a1", "alice", 0, "08:00:00", ok},      {"a2", "alice", 0, "09:30:00", failed},
        {"a3", "alice", 0, "10:00:00", skipped}, {"a4", "alice", 1, "11:00:00", ok},
        {"a5", "alice", 3, nullptr, ok},         {"b1", "bob", 0, "07:15:20", ok},
        {"b2", "bob", 2, "12:00:00", ok},        {"b3", "bob", 2, "13:00:00", ok},
        {"b4", "bob", 6, "09:00:00", failed},    {"c1", "carol", 9, "10:00:00", ok},
    };
}

QString dayText(int daysAgo)
{
    return RecordDatabase::dateText(kToday.addDays(-daysAgo));
}

QStringList tableRows(const QTableWidget* table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells.join('|');
    }
    return rows;
}

// The message box shown after the action, closed as soon as it is up;
// marked when a file dialog was still open under it.
QString messageAfter(const std::function<void()>& action)
{
    QString shown;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&shown] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool fileDialogOpen = std::any_of(windows.cbegin(), windows.cend(), [](QWidget* w) {
            return qobject_cast<QFileDialog*>(w) && w->isVisible();
        });
        for (QWidget* widget : windows) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown = (fileDialogOpen ? QStringLiteral("[file dialog open] ") : QString()) +
                        box->text();
                box->accept();
            }
        }
    });
    look.start(50);
    action();
    if (!QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 5000))
        return QStringLiteral("no message");
    return shown;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRecordSummaryWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void summaryFigures_data();
    void summaryFigures();
    void chartValues_data();
    void chartValues();
    void chartDrawsDaysNotKeptApart();
    void refreshesWhenARecordIsWritten();
    void exportWritesTheRecordsShown_data();
    void exportWritesTheRecordsShown();
    void failedExportIsTold();

private:
    void choose(const QString& account, int daysAgo);
    QString exportThroughDialog(const QString& path);

    QTemporaryDir m_folder;
    RecordDatabase m_records;
    TrialSettings m_settings;
    SessionLogin m_login{&m_settings};
    RecordsPage* m_page = nullptr;
};

void TestRecordSummaryWidget::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(m_records.open(m_folder.filePath("data"), m_folder.path(), kToday));
    RecordWriter writer(m_records.connection());
    for (const Row& row : fixtureRows()) {
        QVERIFY(writer.add(
            QString::fromLatin1(row.name), QStringLiteral("http://try/%1").arg(row.name),
            QString::fromLatin1(row.account), dayText(row.daysAgo), row.state, row.time));
    }
}

void TestRecordSummaryWidget::init()
{
    m_page = new RecordsPage(&m_records, &m_login);
    m_page->resize(1260, 640);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
}

void TestRecordSummaryWidget::cleanup()
{
    delete m_page;
    m_page = nullptr;
    QSqlQuery(m_records.connection()).exec("delete from tbUser where muser = 'dave'");
}

void TestRecordSummaryWidget::choose(const QString& account, int daysAgo)
{
    m_page->userSelector()->setCurrentIndex(
        account.isEmpty() ? 0 : m_page->userSelector()->findText(account));
    m_page->dateSelector()->setCurrentIndex(
        daysAgo < 0 ? 0 : m_page->dateSelector()->findText(dayText(daysAgo)));
}

void TestRecordSummaryWidget::summaryFigures_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("week");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QStringList>("rows");
    const QString md3 = kToday.addDays(-3).toString("MM-dd");
    const QString md6 = kToday.addDays(-6).toString("MM-dd");
    const QString md0 = kToday.toString("MM-dd");
    QTest::newRow("nothing chosen: today")
        << QString() << -1 << false << dayText(0)
        << QStringList({"alice|1|1|1|08:00:00|10:00:00", "bob|1|0|0|07:15:20|07:15:20"});
    QTest::newRow("a chosen day") << QString() << 2 << false << dayText(2)
                                  << QStringList{"bob|2|0|0|12:00:00|13:00:00"};
    QTest::newRow("a chosen account does not narrow the table")
        << "bob" << 0 << false << dayText(0)
        << QStringList({"alice|1|1|1|08:00:00|10:00:00", "bob|1|0|0|07:15:20|07:15:20"});
    QTest::newRow("a day of untimed rows")
        << QString() << 3 << false << dayText(3) << QStringList{"alice|1|0|0|-|-"};
    QTest::newRow("a day without records")
        << QString() << -1 << false << dayText(0)
        << QStringList({"alice|1|1|1|08:00:00|10:00:00", "bob|1|0|0|07:15:20|07:15:20"});
    QTest::newRow("the last seven days")
        << QString() << 2 << true << dayText(6) + " 至 " + dayText(0)
        << QStringList({"alice|3|1|1|" + md3 + "|" + md0 + " 10:00",
                        "bob|3|1|0|" + md6 + " 09:00|" + md0 + " 07:15"});
}

void TestRecordSummaryWidget::summaryFigures()
{
    QFETCH(QString, account);
    QFETCH(int, daysAgo);
    QFETCH(bool, week);
    QFETCH(QString, range);
    QFETCH(QStringList, rows);
    RecordSummaryWidget* summary = m_page->summary();
    choose(account, daysAgo);
    if (week)
        summary->weekButton()->click();
    QCOMPARE(summary->rangeLabel()->text(), range);
    QCOMPARE(tableRows(summary->table()), rows);
}

void TestRecordSummaryWidget::chartValues_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QList<int>>("perDay");
    // Oldest first: 13 days ago to today. Carol's success nine days ago is
    // still in the file but no longer kept.
    QTest::newRow("every account")
        << QString() << QList<int>({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 2, 1, 2});
    QTest::newRow("the chosen account")
        << "alice" << QList<int>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1});
}

void TestRecordSummaryWidget::chartValues()
{
    QFETCH(QString, account);
    QFETCH(QList<int>, perDay);
    choose(account, -1);
    const DayBarChart* chart = m_page->summary()->chart();
    QCOMPARE(chart->values(), perDay);
    QCOMPARE(chart->day(13), kToday);
    QCOMPARE(chart->day(0), kToday.addDays(-13));
    for (int i = 0; i < 14; ++i)
        QCOMPARE(chart->isKept(i), i >= 6);
}

// A day whose records are gone is no zero: an empty hatched bar of full
// height, without the colour of a counted day.
void TestRecordSummaryWidget::chartDrawsDaysNotKeptApart()
{
    DayBarChart* chart = m_page->summary()->chart();
    QVERIFY(chart->height() > 60);
    const QImage image = chart->grab().toImage();
    const auto colourAt = [&image](const QPoint& point) { return image.pixelColor(point); };
    // Today: two successes, the highest bar, in the bar colour.
    const QRect today = chart->barRect(13);
    QVERIFY(today.height() > 20);
    QCOMPARE(colourAt(today.center()), kBarColour);
    // Six days ago, kept, no success: no bar at all.
    QCOMPARE(chart->barRect(7).height(), 0);
    // Nine days ago: a success in the file, but drawn as not kept.
    const QRect gone = chart->barRect(4);
    QCOMPARE(gone.top(), today.top());
    QCOMPARE(gone.bottom(), today.bottom());
    int barColoured = 0;
    int hatched = 0;
    for (int y = gone.top(); y <= gone.bottom(); ++y) {
        for (int x = gone.left(); x <= gone.right(); ++x) {
            barColoured += colourAt({x, y}) == kBarColour;
            hatched += colourAt({x, y}) == kNotKeptColour;
        }
    }
    QCOMPARE(barColoured, 0);
    // More than an outline: the hatching fills it.
    QVERIFY2(hatched > 4 * gone.height(), qPrintable(QString::number(hatched)));
}

void TestRecordSummaryWidget::refreshesWhenARecordIsWritten()
{
    choose(QString(), -1);
    RecordSummaryWidget* summary = m_page->summary();
    QCOMPARE(summary->chart()->values().last(), 2);
    QVERIFY(m_records.addUserRecord("d1", "http://try/d1", "dave", dayText(0),
                                    RecordDatabase::AppliedState, QTime(14, 5, 6)));
    QCOMPARE(tableRows(summary->table()),
             QStringList({"alice|1|1|1|08:00:00|10:00:00", "bob|1|0|0|07:15:20|07:15:20",
                          "dave|1|0|0|14:05:06|14:05:06"}));
    QCOMPARE(summary->chart()->values().last(), 3);
}

void TestRecordSummaryWidget::exportWritesTheRecordsShown_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("week");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("the chosen account and day")
        << "alice" << 0 << false << QStringList({"a1", "a2", "a3"});
    QTest::newRow("a chosen day, every account")
        << QString() << 2 << false << QStringList({"b2", "b3"});
    QTest::newRow("nothing chosen: today")
        << QString() << -1 << false << QStringList({"a1", "a2", "a3", "b1"});
    QTest::newRow("nothing chosen: the week")
        << QString() << -1 << true
        << QStringList({"b4", "a5", "b2", "b3", "a4", "a1", "a2", "a3", "b1"});
    QTest::newRow("a chosen account over the week")
        << "bob" << -1 << true << QStringList({"b4", "b2", "b3", "b1"});
}

QString TestRecordSummaryWidget::exportThroughDialog(const QString& path)
{
    RecordSummaryWidget* summary = m_page->summary();
    summary->exportButton()->click();
    auto* dialog = summary->findChild<QFileDialog*>();
    if (!dialog || !dialog->isVisible() || dialog->acceptMode() != QFileDialog::AcceptSave)
        return QStringLiteral("no save dialog");
    dialog->selectFile(path);
    // QFileDialog keeps accept() protected; QDialog's reaches its override.
    return messageAfter([dialog] { static_cast<QDialog*>(dialog)->accept(); });
}

void TestRecordSummaryWidget::exportWritesTheRecordsShown()
{
    QFETCH(QString, account);
    QFETCH(int, daysAgo);
    QFETCH(bool, week);
    QFETCH(QStringList, names);
    choose(account, daysAgo);
    if (week)
        m_page->summary()->weekButton()->click();
    QTemporaryDir dir;
    const QString path = dir.filePath("导出.csv");
    QCOMPARE(exportThroughDialog(path),
             QStringLiteral("已导出%1条记录到<BR>%2").arg(names.size()).arg(path));

    QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    QCOMPARE(lines.first(), QStringLiteral("名称,地址,账号,日期,时刻,状态"));
    QCOMPARE(lines.size(), names.size() + 2);
    QStringList exported;
    for (const QString& line : lines.mid(1, names.size())) {
        const QStringList fields = line.split(',');
        QCOMPARE(fields.size(), 6);
        QCOMPARE(fields.at(1), "http://try/" + fields.at(0));
        if (!account.isEmpty())
            QCOMPARE(fields.at(2), account);
        exported << fields.at(0);
    }
    QCOMPARE(exported, names);
    // The untimed row keeps an empty time, a timed one its own.
    if (names.contains("a5"))
        QVERIFY(lines.contains("a5,http://try/a5,alice," + dayText(3) + ",,申请成功"));
    if (names.contains("a1"))
        QVERIFY(lines.contains("a1,http://try/a1,alice," + dayText(0) + ",08:00:00,申请成功"));
}

void TestRecordSummaryWidget::failedExportIsTold()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("no/such/folder/out.csv");
    const QString told = exportThroughDialog(path);
    QVERIFY2(told.startsWith(QStringLiteral("<font color='red' size=5><B>导出失败")),
             qPrintable(told));
    QVERIFY(told.contains(QStringLiteral("out.csv")));
    QVERIFY(!QFile::exists(path));
}

PINDOR_TEST_MAIN(TestRecordSummaryWidget)
#include "tst_recordsummarywidget.moc"
