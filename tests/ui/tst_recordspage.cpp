// The records and account-sync page over a real record database.
#include "OpenedUrls.h"
#include "TestRunner.h"
#include "app/Globals.h"
#include "persistence/RecordDatabase.h"
#include "persistence/TrialSettings.h"
#include "trial/SessionLogin.h"
#include "ui/RecordSummaryWidget.h"
#include "ui/RecordsPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

const QString kApplied = QStringLiteral("申请成功");
const QString kFailed = QStringLiteral("申请失败");

QStringList entries(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

int userRowCount(const RecordDatabase& records)
{
    QSqlQuery query(records.connection());
    query.exec(QStringLiteral("select count(*) from tbUser"));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestRecordsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void selectorsListAccountsAndDaysOnce();
    void viewShowsTheChosenAccountAndDay();
    void syncRefusals_data();
    void syncRefusals();
    void syncSendsAddressesInOrder_data();
    void syncSendsAddressesInOrder();
    void doubleClickOpensOnlyTheAddress();
    void deleteRemovesTheRowAtOnce();
    void escDoesNotHideThePage();
    void doubleClickOpensOnlyWebAddresses_data();
    void doubleClickOpensOnlyWebAddresses();
    void syncSendsEveryRowOfTheDay();
    void selectorsFollowWrittenRecords();
    void labelSaysNoRestartIsNeeded();
    void syncToEveryAccountSendsTheChosenDay_data();
    void syncToEveryAccountSendsTheChosenDay();
    void switchButtonAsksForTheChosenAccount();
    void encodedAccountsShowAsTheUserKnowsThem();
    void handButtonsWaitForARunUnderWay_data();
    void handButtonsWaitForARunUnderWay();

private:
    void choose(RecordsPage& page, const QString& user, const QString& day);
    QString messageOf(const std::function<void()>& action);

    QTemporaryDir m_folder;
    RecordDatabase m_records;
    // Who the program has logged in, which a sync must differ from.
    TrialSettings m_settings;
    SessionLogin m_login{&m_settings};
};

void TestRecordsPage::initTestCase()
{
    QVERIFY(m_records.open(m_folder.filePath("data"), m_folder.path()));
    const struct
    {
        const char* name;
        const char* url;
        const char* user;
        const char* day;
        QString state;
    } rows[] = {
        {"杯子", "http://try/a", "alice", "2026-12-15", kApplied},
        {"耳机", "http://try/b", "alice", "2026-12-15", kFailed},
        {"杯子", "http://try/a", "alice", "2026-12-15", kApplied},
        {"鞋", "", "alice", "2026-12-15", kApplied},
        {"袜", "http://try/c", "alice", "2026-12-15", ""},
        {"灯", "http://try/d", "bob", "2026-12-16", kApplied},
        {"伞", "http://try/e", "a&b", "2026-12-16", kApplied},
        {"梳", "http://try/f", "carol", "2026&12", kApplied},
    };
    for (const auto& row : rows) {
        QVERIFY(m_records.addUserRecord(QString::fromUtf8(row.name), row.url, row.user, row.day,
                                        row.state));
    }
}

void TestRecordsPage::choose(RecordsPage& page, const QString& user, const QString& day)
{
    page.userSelector()->setCurrentText(user);
    page.dateSelector()->setCurrentText(day);
}

// The message box the action shows, closed as soon as it is up.
QString TestRecordsPage::messageOf(const std::function<void()>& action)
{
    QString shown;
    QTimer::singleShot(200, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown = box->windowTitle() + "|" + box->text();
                box->accept();
            }
        }
    });
    action();
    return shown;
}

void TestRecordsPage::selectorsListAccountsAndDaysOnce()
{
    RecordsPage page(&m_records, &m_login);
    QCOMPARE(entries(page.userSelector()), (QStringList{"请选择用户", "alice", "bob"}));
    QCOMPARE(entries(page.dateSelector()), (QStringList{"请选择时间", "2026-12-15", "2026-12-16"}));
    QCOMPARE(page.recordsModel()->rowCount(), 0);
    QVERIFY(page.successOnlyBox()->isChecked());
    QCOMPARE(page.windowTitle(), QStringLiteral("当前记录"));
    // "a&b" and "2026&12" split into three parts: never listed.
    QVERIFY(!entries(page.userSelector()).contains("a&b"));
}

void TestRecordsPage::viewShowsTheChosenAccountAndDay()
{
    RecordsPage page(&m_records, &m_login);
    choose(page, "alice", "2026-12-15");
    QCOMPARE(page.recordsModel()->rowCount(), 5);
    QVERIFY(page.recordsView()->isColumnHidden(0));
    QCOMPARE(page.recordsModel()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("地址(双击打开网页)"));
    QCOMPARE(page.recordsView()->columnWidth(2), 562);
    choose(page, "bob", "2026-12-15");
    QCOMPARE(page.recordsModel()->rowCount(), 0);
    // A quote in a chosen text is a value, not part of the statement.
    page.userSelector()->addItem("x' or '1'='1");
    choose(page, "x' or '1'='1", "2026-12-15");
    QCOMPARE(page.recordsModel()->rowCount(), 0);
}

void TestRecordsPage::syncRefusals_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("message");
    QTest::newRow("nobody logged in")
        << ""
        << "alice"
        << "<font color='red' size=5><B>请登录到淘宝试用中心在同步</B><BR></font>";
    QTest::newRow("the same account")
        << "alice"
        << "alice"
        << "<font color='red' size=5><B>不能同步当前账号！</B><BR></font>";
    QTest::newRow("nothing on that day")
        << "carol"
        << "bob"
        << "<font color='red' size=5><B>没有找到可同步的记录,请重新确认账号和时间选择！</B></font>";
}

void TestRecordsPage::syncRefusals()
{
    QFETCH(QString, account);
    QFETCH(QString, user);
    QFETCH(QString, message);
    m_login.setAccount(account);
    RecordsPage page(&m_records, &m_login);
    choose(page, user, "2026-12-15");
    QSignalSpy sent(&page, &RecordsPage::sigSendUrlList);
    QCOMPARE(messageOf([&page] { page.slotLoginClick(); }), "提示|" + message);
    QCOMPARE(sent.size(), 0);
}

void TestRecordsPage::syncSendsAddressesInOrder_data()
{
    QTest::addColumn<bool>("successOnly");
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("successes only") << true << QStringList{"http://try/a", "http://try/a"};
    QTest::newRow("every state") << false
                                 << QStringList{"http://try/a", "http://try/b", "http://try/a"};
}

void TestRecordsPage::syncSendsAddressesInOrder()
{
    QFETCH(bool, successOnly);
    QFETCH(QStringList, urls);
    m_login.setAccount("bob");
    RecordsPage page(&m_records, &m_login);
    choose(page, "alice", "2026-12-15");
    page.successOnlyBox()->setChecked(successOnly);
    QSignalSpy sent(&page, &RecordsPage::sigSendUrlList);
    page.slotLoginClick();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toStringList(), urls);
}

void TestRecordsPage::doubleClickOpensOnlyTheAddress()
{
    OpenedUrls opened;
    RecordsPage page(&m_records, &m_login);
    choose(page, "bob", "2026-12-16");
    page.updateDetailedView(page.recordsModel()->index(0, 1));
    QVERIFY(opened.urls.isEmpty());
    page.updateDetailedView(page.recordsModel()->index(0, 2));
    QCOMPARE(opened.urls, QList<QUrl>{QUrl("http://try/d")});
}

void TestRecordsPage::deleteRemovesTheRowAtOnce()
{
    RecordsPage page(&m_records, &m_login);
    choose(page, "bob", "2026-12-16");
    const int before = userRowCount(m_records);
    page.slotDelClick();
    QCOMPARE(userRowCount(m_records), before);
    page.recordsView()->setCurrentIndex(page.recordsModel()->index(0, 1));
    page.slotDelClick();
    QCOMPARE(userRowCount(m_records), before - 1);
    QCOMPARE(page.recordsModel()->rowCount(), 0);
}

void TestRecordsPage::escDoesNotHideThePage()
{
    RecordsPage page(&m_records, &m_login);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::keyClick(&page, Qt::Key_Escape);
    QVERIFY(page.isVisible());
}

void TestRecordsPage::doubleClickOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://try/g?id=1" << true;
    QTest::newRow("http in capitals") << "HTTP://try/h" << true;
    QTest::newRow("javascript") << "javascript:alert(document.cookie)" << false;
    QTest::newRow("javascript in capitals") << "JavaScript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false;
    QTest::newRow("ftp") << "ftp://try/i" << false;
    QTest::newRow("no scheme") << "try/j" << false;
    QTest::newRow("http without a host") << "http:/etc/passwd" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRecordsPage::doubleClickOpensOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    // Each row its own account, so that the row it looks at is its own.
    const QString user = QStringLiteral("links-") + QLatin1String(QTest::currentDataTag());
    QVERIFY(m_records.addUserRecord("链接", address, user, "2026-12-14", kApplied));
    OpenedUrls opened({"http", "https", "javascript", "file", "data", "ftp"});
    RecordsPage page(&m_records, &m_login);
    choose(page, user, "2026-12-14");
    QCOMPARE(page.recordsModel()->rowCount(), 1);
    page.updateDetailedView(page.recordsModel()->index(0, 2));
    QCOMPARE(opened.urls, opens ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
}

// More rows than the model reads in its first batch.
void TestRecordsPage::syncSendsEveryRowOfTheDay()
{
    constexpr int kRows = 700;
    QStringList expected;
    QVERIFY(m_records.connection().transaction());
    for (int i = 0; i < kRows; ++i) {
        expected << QStringLiteral("http://try/many/%1").arg(i);
        QVERIFY(m_records.addUserRecord("多", expected.last(), "dave", "2026-12-13",
                                        i % 2 ? kApplied : kFailed));
    }
    QVERIFY(m_records.connection().commit());
    m_login.setAccount("erin");
    RecordsPage page(&m_records, &m_login);
    choose(page, "dave", "2026-12-13");
    QVERIFY(page.recordsModel()->rowCount() < kRows);
    page.successOnlyBox()->setChecked(false);
    QSignalSpy sent(&page, &RecordsPage::sigSendUrlList);
    page.slotLoginClick();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toStringList(), expected);
}

// A record written while the page is open shows in its selectors and view
// at once; what the user has chosen stays chosen.
void TestRecordsPage::selectorsFollowWrittenRecords()
{
    const auto removeAdded = qScopeGuard([this] {
        QSqlQuery(m_records.connection())
            .exec(QStringLiteral("delete from tbUser where muser = 'zed'"));
    });
    RecordsPage page(&m_records, &m_login);
    choose(page, "alice", "2026-12-15");
    const int aliceRows = page.recordsModel()->rowCount();
    QVERIFY(aliceRows > 0);
    const QStringList users = entries(page.userSelector());
    const QStringList days = entries(page.dateSelector());

    QVERIFY(m_records.addUserRecord("灯", "http://try/g", "zed", "2026-12-17", kApplied));
    QCOMPARE(entries(page.userSelector()), users + QStringList{"zed"});
    QCOMPARE(entries(page.dateSelector()), days + QStringList{"2026-12-17"});
    QCOMPARE(page.userSelector()->currentText(), QStringLiteral("alice"));
    QCOMPARE(page.dateSelector()->currentText(), QStringLiteral("2026-12-15"));
    QCOMPARE(page.recordsModel()->rowCount(), aliceRows);

    choose(page, "zed", "2026-12-17");
    QCOMPARE(page.recordsModel()->rowCount(), 1);
    QVERIFY(m_records.addUserRecord("伞", "http://try/h", "zed", "2026-12-17", kFailed));
    QCOMPARE(page.userSelector()->currentText(), QStringLiteral("zed"));
    QCOMPARE(page.recordsModel()->rowCount(), 2);
}

void TestRecordsPage::labelSaysNoRestartIsNeeded()
{
    RecordsPage page(&m_records, &m_login);
    QStringList texts;
    for (const QLabel* label : page.findChildren<QLabel*>())
        texts << label->text();
    QVERIFY2(!texts.join('|').contains(QStringLiteral("需退出软件后")),
             qPrintable(texts.join('|')));
    QVERIFY2(texts.join('|').contains(QStringLiteral("无需退出软件")), qPrintable(texts.join('|')));
}

// The chosen day's addresses and the account they belong to; the sync logs
// in by itself, so also from that account or from none. A day without
// addresses to replay is refused as by the sync button.
void TestRecordsPage::syncToEveryAccountSendsTheChosenDay_data()
{
    QTest::addColumn<QString>("loggedIn");
    QTest::newRow("another account") << QStringLiteral("bob");
    QTest::newRow("the chosen account") << QStringLiteral("alice");
    QTest::newRow("nobody") << QString();
}

void TestRecordsPage::syncToEveryAccountSendsTheChosenDay()
{
    QFETCH(QString, loggedIn);
    m_login.setAccount(loggedIn);
    RecordsPage page(&m_records, &m_login);
    QSignalSpy all(&page, &RecordsPage::sigSyncAllAccounts);
    QSignalSpy one(&page, &RecordsPage::sigSendUrlList);
    QCOMPARE(page.syncAllButton()->text(), QStringLiteral("同步到所有账号"));

    QVERIFY(messageOf([&page] { page.syncAllButton()->click(); }).contains("没有找到可同步的记录"));
    QCOMPARE(all.size(), 0);

    choose(page, "alice", "2026-12-15");
    page.syncAllButton()->click();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().at(0).toStringList(), (QStringList{"http://try/a", "http://try/a"}));
    QCOMPARE(all.first().at(1).toString(), QStringLiteral("alice"));
    QCOMPARE(one.size(), 0);
}

void TestRecordsPage::switchButtonAsksForTheChosenAccount()
{
    RecordsPage page(&m_records, &m_login);
    QSignalSpy asked(&page, &RecordsPage::sigSwitchAccount);
    QCOMPARE(page.switchButton()->text(), QStringLiteral("切换账号"));
    QVERIFY(
        messageOf([&page] { page.switchButton()->click(); }).contains("请先在功能设置里保存账号"));
    QCOMPARE(asked.size(), 0);

    page.setAccounts({"a", "b"});
    page.accountSelector()->setCurrentText("b");
    page.switchButton()->click();
    // A new list keeps the account chosen when it is still there.
    page.setAccounts({"c", "b"});
    QCOMPARE(page.accountSelector()->currentText(), QStringLiteral("b"));
    page.setAccounts({"c"});
    page.switchButton()->click();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).first().toString(), QStringLiteral("b"));
    QCOMPARE(asked.at(1).first().toString(), QStringLiteral("c"));
}

// A database written before names were shown decoded: its rows carry the
// login cookie's percent-encoded name, and stay as they are. The page shows
// the name as the user knows it and still finds the account's records.
void TestRecordsPage::encodedAccountsShowAsTheUserKnowsThem()
{
    const QString name = QStringLiteral("探针一号");
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
    QTemporaryDir older;
    QVERIFY(older.isValid());
    QVERIFY(QDir().mkpath(older.filePath("data")));
    {
        // The file as an older program left it: tbUser without its time column.
        QSqlDatabase file = QSqlDatabase::addDatabase("QSQLITE", "older");
        file.setDatabaseName(older.filePath("data/") + G_DBFILE);
        QVERIFY(file.open());
        QSqlQuery query(file);
        QVERIFY(query.exec("create table tbUser(mid integer primary key autoincrement,"
                           "mname vchar,murl vchar,muser vchar,mdate date,mstate vchar)"));
        QVERIFY(query.prepare("insert into tbUser (mname, murl, muser, mdate, mstate) "
                              "values (?, ?, ?, '2026-12-15', ?)"));
        const QList<QStringList> rows = {{"杯子", "http://try/a", kApplied},
                                         {"耳机", "http://try/b", kFailed}};
        for (const QStringList& row : rows) {
            query.addBindValue(row.at(0));
            query.addBindValue(row.at(1));
            query.addBindValue(encoded);
            query.addBindValue(row.at(2));
            QVERIFY(query.exec());
        }
        query.finish();
        file.close();
    }
    QSqlDatabase::removeDatabase("older");
    const auto forget = qScopeGuard([this] { m_login.setAccount({}); });
    RecordDatabase olderRecords;
    QVERIFY(olderRecords.open(older.filePath("data"), older.path()));

    RecordsPage page(&olderRecords, &m_login);
    QCOMPARE(entries(page.userSelector()), (QStringList{"请选择用户", name}));
    choose(page, name, "2026-12-15");
    QCOMPARE(page.recordsModel()->rowCount(), 2);
    const QModelIndex account = page.recordsModel()->index(0, 3);
    const auto* shown =
        qobject_cast<QStyledItemDelegate*>(page.recordsView()->itemDelegateForIndex(account));
    QVERIFY(shown);
    QCOMPARE(shown->displayText(account.data(), QLocale()), name);

    // The CSV names the account as shown; the rows themselves are unchanged.
    const QList<QStringList> exported = page.summary()->exportRows();
    QCOMPARE(exported.size(), 3);
    QCOMPARE(exported.at(1).at(2), name);
    QCOMPARE(exported.at(2).at(2), name);
    QSqlQuery stored(olderRecords.connection());
    QVERIFY(stored.exec("select distinct muser from tbUser"));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toString(), encoded);
    QVERIFY(!stored.next());

    // Logged in as that account (the cookie's form): the same account.
    m_login.setAccount(encoded);
    QVERIFY(messageOf([&page] { page.slotLoginClick(); }).contains("不能同步当前账号"));
    QSignalSpy all(&page, &RecordsPage::sigSyncAllAccounts);
    page.syncAllButton()->click();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().at(1).toString(), encoded);

    // A record written meanwhile keeps the choice.
    QVERIFY(olderRecords.addUserRecord("伞", "http://try/c", encoded, "2026-12-15", kApplied));
    QCOMPARE(page.userSelector()->currentText(), name);
    QCOMPARE(page.recordsModel()->rowCount(), 3);
}

void TestRecordsPage::handButtonsWaitForARunUnderWay_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("sync to the account logged in") << 0;
    QTest::newRow("sync to every account") << 1;
    QTest::newRow("switch account") << 2;
}

// While a run is under way, a switch or a sync by hand would log its account
// out under its walk: the button says why and asks for nothing; once the run
// is over the same press goes through.
void TestRecordsPage::handButtonsWaitForARunUnderWay()
{
    QFETCH(int, button);
    m_login.setAccount("bob");
    RecordsPage page(&m_records, &m_login);
    page.setAccounts({"a", "b"});
    choose(page, "alice", "2026-12-15");
    QSignalSpy one(&page, &RecordsPage::sigSendUrlList);
    QSignalSpy all(&page, &RecordsPage::sigSyncAllAccounts);
    QSignalSpy switched(&page, &RecordsPage::sigSwitchAccount);
    const auto press = [&page, button] {
        if (button == 0)
            page.slotLoginClick();
        else if (button == 1)
            page.syncAllButton()->click();
        else
            page.switchButton()->click();
    };
    const QString why = QStringLiteral("正在自动运行,请在运行结束后再切换账号或同步");
    bool running = true;
    page.setRunCheck([&running, &why] { return running ? why : QString(); });

    QCOMPARE(messageOf(press),
             QStringLiteral("提示|<font color='red' size=5><B>%1</B></font>").arg(why));
    QCOMPARE(one.size() + all.size() + switched.size(), 0);

    running = false;
    press();
    QCOMPARE(one.size() + all.size() + switched.size(), 1);
}

PINDOR_TEST_MAIN(TestRecordsPage)
#include "tst_recordspage.moc"
