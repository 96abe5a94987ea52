#include "TrialTestTools.h"
#include "app/Globals.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "trial/ApplyLedger.h"
#include "trial/CTabPage.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Compared with the label text character by character, markup included, so a change of wording or
// font size on the page has to be made here too.
const QString kEndOfItem = QStringLiteral("<font size=5>该商品试用结束...</font>");
const QString kResolutionHint =
    QStringLiteral("<font size=5 color='white'>您电脑分辨率不在软件支持范围内,"
                   "在功能设置里重新设置免费申请按钮位置即可</font>");

// Every tbUser row as "mname|murl|muser|mdate|mstate", oldest first.
QStringList userRows()
{
    QSqlQuery query(G_DATABASE);
    QStringList rows;
    // A failed query gives one marker row instead of an empty list, so an unreadable table can't
    // pass for an empty one.
    if (!query.exec(QStringLiteral("select mname, murl, muser, mdate, mstate from tbUser "
                                   "order by rowid")))
        return {QStringLiteral("<query failed>")};
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < 5; ++i)
            fields << query.value(i).toString();
        // A null column reads as an empty string. A '|' inside a value isn't escaped, so test data
        // should do without it to keep the fields distinct.
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestTabPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showCounts_data();
    void showCounts();
    void failureOpensNoWindowOverThePage();
    void ledgerPairsVerdictsWithRequests_data();
    void ledgerPairsVerdictsWithRequests();
    void saveSuccessCount();
    void saveUserRecord_data();
    void saveUserRecord();
    void saveUserRecordNeedsAccountTitleAndAddress_data();
    void saveUserRecordNeedsAccountTitleAndAddress();
    void styleButton();
    void randomCategoryUrl_data();
    void randomCategoryUrl();
    void randomCategoryUrlDrawsFromTheSeededGenerator();
    void randomCategoryUrlWithNothingChosen();

private:
    QTemporaryDir m_folder;
};

void TestTabPage::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // If this fails, Qt Test runs none of the test functions, so they can count on an open
    // G_DATABASE.
    QVERIFY(RecordDatabase::initDatabase(m_folder.filePath("data"), m_folder.path()));
}

void TestTabPage::cleanupTestCase()
{
    G_DATABASE.close();
}

void TestTabPage::showCounts_data()
{
    QTest::addColumn<bool>("applyOk");
    QTest::addColumn<int>("successes");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("countText");
    QTest::addColumn<QString>("tipText");

    QTest::newRow("success") << true << 3 << 1 << "<font size=5>成功次数:3 失败次数:1</font>"
                             << kEndOfItem;
    QTest::newRow("failure") << false << 0 << 12 << "<font size=5>成功次数:0 失败次数:12</font>"
                             << kResolutionHint;
}

void TestTabPage::showCounts()
{
    QFETCH(bool, applyOk);
    QFETCH(int, successes);
    QFETCH(int, failures);
    QFETCH(QString, countText);
    QFETCH(QString, tipText);

    CTabPage tab;
    QLabel countLabel;
    QLabel tipLabel;
    tab.showCounts(applyOk, successes, failures, &countLabel, &tipLabel);
    QCOMPARE(countLabel.text(), countText);
    QCOMPARE(tipLabel.text(), tipText);
}

// A walk's next clicks must reach the page: counting a failure opens no
// window (the manual tab asks for the settings when the user applied by hand).
void TestTabPage::failureOpensNoWindowOverThePage()
{
    CTabPage tab;
    // The spy records only what is emitted after its creation, so it has to come before the first
    // showCounts().
    QSignalSpy settingsNeeded(&tab, &CTabPage::sigSettingsNeeded);
    QLabel tipLabel;
    // One label is null here and both are in the next call, so showCounts() has to cope with
    // missing labels; the tip keeps the hint from this call.
    tab.showCounts(false, 0, 1, nullptr, &tipLabel);
    tab.showCounts(false, 0, 2, nullptr, nullptr);
    QCOMPARE(tipLabel.text(), kResolutionHint);
    // A window could turn up as a child of the tab or without a parent. This line covers children
    // and the loop covers top-level widgets, among which the two parentless ones made here are
    // expected.
    QVERIFY(tab.findChildren<QWidget*>().isEmpty());
    for (const QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(window == &tab || window == &tipLabel);
    QCOMPARE(settingsNeeded.size(), 0);
    tab.showCounts(true, 1, 2, nullptr, &tipLabel);
    QCOMPARE(tipLabel.text(), kEndOfItem);
}

void TestTabPage::ledgerPairsVerdictsWithRequests_data()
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
    // The second s is refused while a is still out, so the letter b stays unused until the third
    // s; the two verdicts then count for a and b.
    QTest::newRow("second press while out") << "ssvsv"
                                            << "ab"
                                            << "ab";
    QTest::newRow("late verdict after giving up") << "sxv"
                                                  << "-"
                                                  << "a";
    QTest::newRow("late verdict before the next one's") << "sxsvv"
                                                        << "-b"
                                                        << "ab";
    // Each request given up still uses up one verdict: the first two belong to a and b and count
    // for nothing, and the third reaches c.
    QTest::newRow("given up twice, then one kept") << "sxsxsvvv"
                                                   << "--c"
                                                   << "abc";
}

void TestTabPage::ledgerPairsVerdictsWithRequests()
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
            // The letter moves on only when send() accepts, so a refused press neither shows up in
            // items nor uses up a letter.
            if (ledger.send(request)) {
                items += request.title;
                ++next;
            }
            // True in both cases: either this request has just gone out, or it was refused because
            // an earlier one still is.
            QVERIFY(ledger.isOut());
        } else if (step == QLatin1Char('x')) {
            ledger.abandon();
            QVERIFY(!ledger.isOut());
        } else {
            const std::optional<ApplyRequest> request = ledger.answer();
            // Each verdict adds exactly one character, so the position in the string tells which
            // verdict it was.
            counted += request ? request->title : QStringLiteral("-");
        }
    }
    QCOMPARE(counted, answered);
    QCOMPARE(items, sent);
}

void TestTabPage::saveSuccessCount()
{
    CTabPage tab;
    tab.saveSuccessCount(7);
    QSqlQuery query(G_DATABASE);
    query.prepare(QStringLiteral("select mscu from tbResult where mdate = ?"));
    query.addBindValue(RecordDatabase::dateText(QDate::currentDate()));
    QVERIFY(query.exec() && query.next());
    QCOMPARE(query.value(0).toInt(), 7);
}

void TestTabPage::saveUserRecord_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("state");

    // The rows carry characters with a meaning in SQL or in string literals, and each must come
    // back unchanged. Outcome 1 is expected as the success text and 0 as the failure text.
    QTest::newRow("double quotes") << "Pindor \"保温杯\""
                                   << "http://h/apply.htm?id=1&t=\"x\""
                                   << "O\"Neil" << 1 << "申请成功";
    QTest::newRow("apostrophes") << "it's"
                                 << "http://h/apply.htm?q='1'"
                                 << "d'Arcy" << 0 << "申请失败";
    QTest::newRow("backslashes") << "a\\b\\"
                                 << "http://h/a\\b"
                                 << "c:\\" << 1 << "申请成功";
    // If this title ever ran as a statement, tbUser would be gone, userRows() would return its
    // marker row, and the comparisons in saveUserRecord() would fail.
    QTest::newRow("statement text") << "x'); drop table tbUser; --"
                                    << "http://h/'--"
                                    << "';--" << 0 << "申请失败";
}

void TestTabPage::saveUserRecord()
{
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(QString, account);
    QFETCH(int, outcome);
    QFETCH(QString, state);

    const QStringList before = userRows();
    CTabPage tab;
    tab.saveUserRecord(title, url, account, QStringLiteral("2024-03-10"), outcome);
    const QStringList after = userRows();
    QCOMPARE(after.mid(0, before.size()), before);
    const QString row = QStringList{title, url, account, "2024-03-10", state}.join('|');
    QCOMPARE(after.mid(before.size()), QStringList{row});
}

void TestTabPage::saveUserRecordNeedsAccountTitleAndAddress_data()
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

void TestTabPage::saveUserRecordNeedsAccountTitleAndAddress()
{
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(QString, account);

    const QStringList before = userRows();
    trialtest::DebugCapture capture;
    CTabPage tab;
    tab.saveUserRecord(title, url, account, QStringLiteral("2024-03-10"), 1);
    QCOMPARE(userRows(), before);
    QCOMPARE(trialtest::DebugCapture::lines(), QStringList{"user||url||title empty"});
}

void TestTabPage::styleButton()
{
    QPixmap pixmap(24, 16);
    pixmap.fill(Qt::red);
    const QString iconPath = m_folder.filePath("icon.png");
    QVERIFY(pixmap.save(iconPath));

    CTabPage tab;
    QPushButton button(QStringLiteral("查找"));
    tab.styleButton(&button, iconPath);
    QVERIFY(!button.icon().isNull());
    QCOMPARE(button.iconSize(), QSize(24, 16));
    QCOMPARE(button.minimumSize(), QSize(180, 34));
    QCOMPARE(button.maximumSize(), QSize(180, 34));
    QCOMPARE(button.styleSheet(),
             QStringLiteral("QPushButton{border-radius:5px; background:rgb(110, 190, 10); "
                            "color:white;}QPushButton:hover{background:rgb(140, 220, 35);}"));
}

// Each row picks ids of its own: the pick history lasts the whole run.
void TestTabPage::randomCategoryUrl_data()
{
    QTest::addColumn<QString>("categoryTemplate");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("picks");
    QTest::addColumn<QString>("url");

    const QString delivered =
        QStringLiteral("https://try.taobao.com/list.htm?catid=100&spm=pindor.trial#!/search/"
                       "?o_cat_id=%speid%&page=%pageid%&tab=0&anchor=true");
    QTest::newRow("third pick, page 3")
        << delivered << "台灯&71001" << 3
        << "https://try.taobao.com/list.htm?catid=100&spm=pindor.trial#!/search/"
           "?o_cat_id=71001&page=3&tab=0&anchor=true";
    QTest::newRow("first pick of a group")
        << delivered << "数码家电&71002" << 1
        << "https://try.taobao.com/list.htm?catid=100&spm=pindor.trial#!/search/"
           "?o_cat_id=71002&page=1&tab=0&anchor=true";
    QTest::newRow("entry without &") << "o=%speid%&p=%pageid%"
                                     << "71003" << 2 << "o=71003&p=2";
    QTest::newRow("only the id in the template")
        << "http://h/list.htm#!/search/?o_cat_id=%speid%"
        << "甲&71004" << 2 << "http://h/list.htm#!/search/?o_cat_id=71004";
    QTest::newRow("only the page in the template")
        << "http://h/list.htm#!/search/?page=%pageid%"
        << "乙&71005" << 3 << "http://h/list.htm#!/search/?page=3";
    QTest::newRow("every placeholder replaced") << "%speid%/%pageid%/%speid%-%pageid%"
                                                << "丙&71006" << 2 << "71006/2/71006-2";
}

void TestTabPage::randomCategoryUrl()
{
    QFETCH(QString, categoryTemplate);
    QFETCH(QString, chosen);
    QFETCH(int, picks);
    QFETCH(QString, url);

    G_MAIN_MOURL = categoryTemplate;
    G_DEIDLIST = {chosen};
    CTabPage tab;
    QString current;
    QString last;
    for (int i = 0; i < picks; ++i)
        last = tab.randomCategoryUrl(&current);
    QCOMPARE(last, url);
    QCOMPARE(current, chosen);
}

void TestTabPage::randomCategoryUrlDrawsFromTheSeededGenerator()
{
    G_MAIN_MOURL = QStringLiteral("%speid%:%pageid%");
    G_DEIDLIST = {QStringLiteral("甲&72001"), QStringLiteral("乙&72002"), QStringLiteral("72003")};
    G_RANDOM.seed(20240601);
    QRandomGenerator reference(20240601);
    QHash<QString, int> pages;
    CTabPage tab;
    trialtest::DebugCapture debug;
    for (int i = 0; i < 12; ++i) {
        const QString expected = G_DEIDLIST.at(int(reference.generate() % 3));
        const QString id = expected.section(QLatin1Char('&'), -1);
        QString current;
        QCOMPARE(tab.randomCategoryUrl(&current), id + ':' + QString::number(++pages[id]));
        QCOMPARE(current, expected);
        QCOMPARE(debug.lines().last(), QStringLiteral("cat_id随机id为: ") + id);
    }
    // The draws spread over the choice, not stuck on one entry.
    QVERIFY(pages.size() > 1);
}

void TestTabPage::randomCategoryUrlWithNothingChosen()
{
    G_MAIN_MOURL = QStringLiteral("http://h/list.htm#!/search/?o_cat_id=%speid%&page=%pageid%");
    G_DEIDLIST.clear();
    CTabPage tab;
    QString current = QStringLiteral("台灯&50001713");
    QVERIFY(tab.randomCategoryUrl(&current).isEmpty());
    QVERIFY(current.isEmpty());
    QVERIFY(tab.randomCategoryUrl(nullptr).isEmpty());
}

// Creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(TestTabPage)
#include "tst_tabpage.moc"
