// Several accounts in one run, as a person works: the program, started as a
// process with three saved practice accounts, applies for two items as the
// first by F2 (one in each of two runs); then, in the second run,
// "同步到所有账号" on the records page replays them under the other two
// without a restart.
#include "ProgramFolder.h"
#include "RecordReader.h"
#include "SiteCatalogue.h"
#include "SiteScreen.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "XTestPointer.h"

#include <QScopeGuard>
#include <QTest>

using namespace SiteScreen;

namespace {

constexpr int kWait = 40000;
// On the records page of the 1280x800 test screen. The day selector lies
// right of the user selector, which is as wide as the percent-encoded name.
const QPoint kUserSelector(30, 193);
const QPoint kDateSelector(420, 193);
const QPoint kSyncAllButton(481, 776);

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
    pointAtSite(folder, m_site);
    folder.setAutoLogin(accounts.first().name, accounts.first().password);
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
    pickFirstAccountAndDay(m_pointer, kUserSelector, kDateSelector);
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
    const RecordReader records(folder.databasePath());
    QVERIFY(records.isOpen());
    QTRY_COMPARE_WITH_TIMEOUT(records.userRows(QStringLiteral("murl, muser, mstate")).size(), 6,
                              kWait);
    QStringList rows;
    for (const SiteAccount& account : accounts) {
        for (int item : items)
            rows << QStringList{m_site.applicationUrl(item).toString(),
                                QString::fromLatin1(QUrl::toPercentEncoding(account.name)),
                                QStringLiteral("申请成功")}
                        .join(QLatin1Char('|'));
    }
    QCOMPARE(records.userRows(QStringLiteral("murl, muser, mstate")), rows);
    // The summary's message box.
    m_pointer.tapKey("Return");
}

PINDOR_TEST_MAIN(TestSyncAllAccounts)
#include "tst_syncallaccounts.moc"
