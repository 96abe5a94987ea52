// Several accounts in one run, as a person works: the program, started as a
// process with three saved practice accounts, applies for two items as the
// first by F2 (one in each of two runs); then, in the second run,
// "同步到所有账号" on the records page replays them under the other two
// without a restart.
#include "ProgramFolder.h"
#include "SiteCatalogue.h"
#include "SiteScreen.h"
#include "TrialSite.h"
#include "XTestPointer.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace SiteScreen;

namespace {

constexpr int kWait = 40000;
// Where the window's parts are on the 1280x800 test screen.
const QPoint kRecordsTab(420, 137);
const QPoint kUserSelector(30, 193);
// Right of the user selector, which is as wide as the percent-encoded name.
const QPoint kDateSelector(420, 193);
const QPoint kSyncAllButton(481, 776);

// "address|account|state" of every record, in the order they were written.
QStringList recordsIn(const QString& databasePath)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "records");
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec("select murl, muser, mstate from tbUser order by rowid");
            while (query.next())
                rows << QStringList{query.value(0).toString(), query.value(1).toString(),
                                    query.value(2).toString()}
                            .join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase("records");
    return rows;
}

} // namespace

class TestSyncAllAccounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void replaysTwoItemsUnderTwoMoreAccounts();

private:
    TrialSite m_site;
    XTestPointer m_pointer;
    QPoint m_pageOrigin;
};

void TestSyncAllAccounts::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_site.start());
    QCOMPARE(SiteCatalogue::accounts().size(), 3);
    m_pageOrigin = pageOrigin();
}

void TestSyncAllAccounts::cleanup()
{
    m_pointer.releaseAll();
}

void TestSyncAllAccounts::replaysTwoItemsUnderTwoMoreAccounts()
{
    const QList<SiteAccount> accounts = SiteCatalogue::accounts();
    const QList<int> items = {2, 6};
    ProgramFolder folder;
    m_site.pointConfigAt(folder.configPath());
    folder.set("main/itemprefixes", m_site.itemPagePrefixes().first());
    folder.set("main/autologin", 1);
    folder.set("main/lguser", QString::fromLatin1(accounts.first().name.toUtf8().toBase64()));
    folder.setSecret("main/lgpasswd", accounts.first().password);
    for (int i = 0; i < accounts.size(); ++i) {
        folder.set(QStringLiteral("accounts/name%1").arg(i),
                   QString::fromLatin1(accounts.at(i).name.toUtf8().toBase64()));
        folder.setSecret(QStringLiteral("accounts/passwd%1").arg(i), accounts.at(i).password);
    }
    folder.set("main/showcursor", 1);
    folder.set("main/locate", 0);
    folder.set("main/fast", 0);
    setButtonPositions(folder, m_pageOrigin);
    folder.addMarker("debug");
    // The first account applies by F2 for one item in each of two runs.
    QProcess* program = nullptr;
    const auto stopProgram = qScopeGuard([&program] {
        if (program)
            stop(program);
    });
    for (int run = 0; run < items.size(); ++run) {
        if (program) {
            m_pointer.click(kQuitButton);
            QVERIFY(program->waitForFinished(kWait));
        }
        folder.set("main/shouurl", m_site.applicationUrl(items.at(run)).toString());
        program = folder.start(this);
        QTRY_COMPARE_WITH_TIMEOUT(folder.log().count(QStringLiteral("首页面地址:")), run + 1,
                                  kWait);
        QVERIFY(applyByF2(m_pointer, folder, kWait, run));
        QTRY_COMPARE_WITH_TIMEOUT(folder.log().count(QStringLiteral("申请成功")), run + 1, kWait);
    }

    // The records page: the first account and today, then sync to every account.
    m_pointer.click(kRecordsTab);
    QTest::qWait(1000);
    for (const QPoint& selector : {kUserSelector, kDateSelector}) {
        // The open list has the keyboard: the entry after the placeholder.
        m_pointer.click(selector);
        QTest::qWait(800);
        m_pointer.tapKey("Down");
        m_pointer.tapKey("Return");
        QTest::qWait(500);
    }
    m_pointer.click(kSyncAllButton);

    QTRY_VERIFY_WITH_TIMEOUT(m_site.applications().size() >= 6, 6 * kWait);
    QStringList applied;
    for (const SiteApplication& application : m_site.applications())
        applied << QStringLiteral("%1|%2").arg(application.itemId).arg(application.account);
    QStringList expected;
    for (const SiteAccount& account : accounts) {
        for (int item : items)
            expected << QStringLiteral("%1|%2").arg(item).arg(account.name);
    }
    QCOMPARE(applied, expected);
    QVERIFY(folder.log().contains(QStringLiteral("同步到账号:")));

    // One record per item and account, under the name the login cookie gives.
    QTRY_COMPARE_WITH_TIMEOUT(recordsIn(folder.databasePath()).size(), 6, kWait);
    QStringList rows;
    for (const SiteAccount& account : accounts) {
        for (int item : items)
            rows << QStringList{m_site.applicationUrl(item).toString(),
                                QString::fromLatin1(QUrl::toPercentEncoding(account.name)),
                                QStringLiteral("申请成功")}
                        .join(QLatin1Char('|'));
    }
    QCOMPARE(recordsIn(folder.databasePath()), rows);
    // The summary's message box.
    m_pointer.tapKey("Return");
}

QTEST_MAIN(TestSyncAllAccounts)
#include "tst_syncallaccounts.moc"
