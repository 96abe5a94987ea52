#include "TestRunner.h"
#include "TrialTestTools.h"
#include "app/Globals.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "trial/ApplyLedger.h"
#include "trial/TrialRecorder.h"
#include "trial/TrialTab.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every tbUser row as "mname|murl|muser|mdate|mstate", oldest first.
QStringList userRows(const RecordDatabase& records)
{
    QSqlQuery query(records.connection());
    QStringList rows;
    if (!query.exec(QStringLiteral("select mname, murl, muser, mdate, mstate from tbUser "
                                   "order by rowid")))
        return {QStringLiteral("<query failed>")};
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < 5; ++i)
            fields << query.value(i).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// Whether some pixel is white, as the cores of white letters are.
bool hasWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(Qt::white))
                return true;
        }
    }
    return false;
}

} // namespace

class TestTrialTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ledgerPairsVerdictsWithRequests_data();
    void ledgerPairsVerdictsWithRequests();
    void addDaySuccessStoresTodaysCount();
    void saveUserRecord_data();
    void saveUserRecord();
    void saveUserRecordNeedsAccountTitleAndAddress_data();
    void saveUserRecordNeedsAccountTitleAndAddress();
    void styleButton();

private:
    QTemporaryDir m_folder;
    RecordDatabase m_records;
    TrialRecorder m_recorder{m_records};
};

void TestTrialTab::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(m_records.open(m_folder.filePath("data"), m_folder.path()));
}

void TestTrialTab::ledgerPairsVerdictsWithRequests_data()
{
    // s: send a request for the next item (a, b, c ...), x: give up on the
    // one out, v: a verdict arrives. `answered` lists, per verdict, the item
    // it counted for, "-" when it counted for nothing.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QString>("sent");
    QTest::newRow("one request, one verdict") << "sv"
                                              << "a"
                                              << "a";
    QTest::newRow("verdict with nothing out") << "vsv"
                                              << "-a"
                                              << "a";
    QTest::newRow("second verdict for one request") << "svv"
                                                    << "a-"
                                                    << "a";
    QTest::newRow("second press while out") << "ssvsv"
                                            << "ab"
                                            << "ab";
    QTest::newRow("late verdict after giving up") << "sxv"
                                                  << "-"
                                                  << "a";
    QTest::newRow("late verdict before the next one's") << "sxsvv"
                                                        << "-b"
                                                        << "ab";
    QTest::newRow("given up twice, then one kept") << "sxsxsvvv"
                                                   << "--c"
                                                   << "abc";
}

void TestTrialTab::ledgerPairsVerdictsWithRequests()
{
    QFETCH(QString, steps);
    QFETCH(QString, answered);
    QFETCH(QString, sent);
    ApplyLedger ledger;
    QString items;
    QString counted;
    char next = 'a';
    for (const QChar step : steps) {
        if (step == QLatin1Char('s')) {
            ApplyRequest request;
            request.title = QString(QLatin1Char(next));
            if (ledger.send(request)) {
                items += request.title;
                ++next;
            }
            QVERIFY(ledger.isOut());
        } else if (step == QLatin1Char('x')) {
            ledger.abandon();
            QVERIFY(!ledger.isOut());
        } else {
            const std::optional<ApplyRequest> request = ledger.answer();
            counted += request ? request->title : QStringLiteral("-");
        }
    }
    QCOMPARE(counted, answered);
    QCOMPARE(items, sent);
}

// Each success counts into the count the day began with, held by the
// records, and today's row stores that sum at once, whatever it held.
void TestTrialTab::addDaySuccessStoresTodaysCount()
{
    const int began = m_records.daySuccessCount();
    QVERIFY(m_records.saveSuccessCount(began + 6));
    m_recorder.addDaySuccess();
    m_recorder.addDaySuccess();
    QCOMPARE(m_records.daySuccessCount(), began + 2);
    QSqlQuery query(m_records.connection());
    query.prepare(QStringLiteral("select mscu from tbResult where mdate = ?"));
    query.addBindValue(RecordDatabase::dateText(QDate::currentDate()));
    QVERIFY(query.exec() && query.next());
    QCOMPARE(query.value(0).toInt(), began + 2);
}

void TestTrialTab::saveUserRecord_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("state");

    QTest::newRow("double quotes") << "Pindor \"保温杯\""
                                   << "http://h/apply.htm?id=1&t=\"x\""
                                   << "O\"Neil" << 1 << "申请成功";
    QTest::newRow("apostrophes") << "it's"
                                 << "http://h/apply.htm?q='1'"
                                 << "d'Arcy" << 0 << "申请失败";
    QTest::newRow("backslashes") << "a\\b\\"
                                 << "http://h/a\\b"
                                 << "c:\\" << 1 << "申请成功";
    QTest::newRow("statement text") << "x'); drop table tbUser; --"
                                    << "http://h/'--"
                                    << "';--" << 0 << "申请失败";
}

void TestTrialTab::saveUserRecord()
{
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(QString, account);
    QFETCH(int, outcome);
    QFETCH(QString, state);

    const QStringList before = userRows(m_records);
    m_recorder.saveUserRecord(title, url, account, QStringLiteral("2024-03-10"), outcome);
    const QStringList after = userRows(m_records);
    QCOMPARE(after.mid(0, before.size()), before);
    const QString row = QStringList{title, url, account, "2024-03-10", state}.join('|');
    QCOMPARE(after.mid(before.size()), QStringList{row});
}

void TestTrialTab::saveUserRecordNeedsAccountTitleAndAddress_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("account");
    QTest::newRow("no account") << "标题"
                                << "http://h/apply.htm?id=1"
                                << "";
    QTest::newRow("no title") << ""
                              << "http://h/apply.htm?id=1"
                              << "tester";
    QTest::newRow("no address") << "标题"
                                << ""
                                << "tester";
}

void TestTrialTab::saveUserRecordNeedsAccountTitleAndAddress()
{
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(QString, account);

    const QStringList before = userRows(m_records);
    trialtest::DebugCapture capture;
    m_recorder.saveUserRecord(title, url, account, QStringLiteral("2024-03-10"), 1);
    QCOMPARE(userRows(m_records), before);
    QCOMPARE(trialtest::DebugCapture::lines(), QStringList{"user||url||title empty"});
}

void TestTrialTab::styleButton()
{
    QPixmap pixmap(24, 16);
    pixmap.fill(Qt::red);
    const QString iconPath = m_folder.filePath("icon.png");
    QVERIFY(pixmap.save(iconPath));

    TrialTab tab;
    QPushButton button(QStringLiteral("查找"));
    tab.styleButton(&button, iconPath);
    QVERIFY(!button.icon().isNull());
    QCOMPARE(button.iconSize(), QSize(24, 16));
    QCOMPARE(button.minimumSize(), QSize(180, 34));
    QCOMPARE(button.maximumSize(), QSize(180, 34));
    // On a page: green with white text and round corners; lighter under the pointer.
    QWidget page;
    page.resize(200, 54);
    button.setParent(&page);
    const auto unparent = qScopeGuard([&button] { button.setParent(nullptr); });
    button.move(10, 10);
    const QPoint beside(16, 10 + button.height() / 2);
    const QImage drawn = page.grab().toImage();
    QCOMPARE(drawn.pixelColor(beside), QColor(110, 190, 10));
    QVERIFY(drawn.pixelColor(10, 10) != QColor(110, 190, 10));
    QVERIFY(hasWhite(drawn.copy(button.geometry())));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::mouseMove(&button, button.rect().center());
    QTRY_COMPARE(page.grab().toImage().pixelColor(beside), QColor(140, 220, 35));
}

PINDOR_TEST_MAIN(TestTrialTab)
#include "tst_trialtab.moc"
