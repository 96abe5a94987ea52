// Verdicts that can be trusted, as a user meets them: the program as a
// process against the local trial centre, driven by the real pointer and
// keyboard. A success is recorded only for an application the centre got,
// under the item that was applied for, and a quit does not lose it.
#include "ProgramFolder.h"
#include "RecordReader.h"
#include "SiteScreen.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "XTestPointer.h"

#include <QProcess>
#include <QTest>

using namespace SiteScreen;

namespace {

constexpr int kWait = 40000;
const QString kUser = QStringLiteral("vera");

} // namespace

class TestTrustedVerdicts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void quitAfterTheSubmitKeepsTheVerdict();
    void deadApplyButtonIsNoSuccess_data();
    void deadApplyButtonIsNoSuccess();
    void appliesForItsOwnItemNotTheRelatedOne_data();
    void appliesForItsOwnItemNotTheRelatedOne();
    void appliesOnPagesShapedOtherwise_data();
    void appliesOnPagesShapedOtherwise();

private:
    // Logs in by itself as kUser and shows `home` as its first page after
    // the login. The configured positions are the site's buttons when
    // `aimed`, else a spot where no button lies.
    QProcess* startOn(ProgramFolder& folder, const QUrl& home, int fast, int locate, bool aimed);
    // The records as "title|address|state", in the order they were written.
    static QStringList recordsIn(const ProgramFolder& folder);

    TrialSite m_site;
    XTestPointer m_pointer;
    QPoint m_pageOrigin;
};

void TestTrustedVerdicts::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_site.start());
    m_pageOrigin = pageOrigin();
}

void TestTrustedVerdicts::cleanup()
{
    m_pointer.releaseAll();
    m_site.clearRecords();
}

QProcess* TestTrustedVerdicts::startOn(ProgramFolder& folder, const QUrl& home, int fast,
                                       int locate, bool aimed)
{
    pointAtSite(folder, m_site);
    folder.set("main/shouurl", home.toString());
    folder.setAutoLogin(kUser, QStringLiteral("verdict-Pa55"));
    folder.set("main/showcursor", 1);
    folder.set("main/locate", locate);
    folder.set("main/fast", fast);
    if (aimed) {
        setButtonPositions(folder, m_pageOrigin);
    } else {
        // The left edge of the window, half way down: no button there.
        for (const char* key : {"main", "tibtn", "ticlose"}) {
            folder.set(QStringLiteral("postion1280800/") + key + "_x", 4);
            folder.set(QStringLiteral("postion1280800/") + key + "_y", 400);
        }
    }
    return folder.start(this);
}

QStringList TestTrustedVerdicts::recordsIn(const ProgramFolder& folder)
{
    return RecordReader(folder.databasePath()).userRows("mname, murl, mstate");
}

// The user quits while the clicker waits for the submit's effect: the
// program waits for that verdict and records it before it ends.
void TestTrustedVerdicts::quitAfterTheSubmitKeepsTheVerdict()
{
    ProgramFolder folder;
    QProcess* program = startOn(folder, m_site.applicationUrl(1), 0, 1, false);
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("答案是: 红色")), kWait);
    QVERIFY(applyByF2(m_pointer, folder, kWait));
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("wait sucessSize")), kWait);
    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));
    QCOMPARE(program->exitCode(), 0);

    QCOMPARE(m_site.applications().size(), 1);
    const QString log = folder.log();
    QVERIFY2(log.contains(QStringLiteral("申请成功")), qPrintable(log.right(2000)));
    QCOMPARE(recordsIn(folder), QStringList{QStringLiteral("Pindor 真空保温杯|%1|申请成功")
                                                .arg(m_site.applicationUrl(1).toString())});
}

void TestTrustedVerdicts::deadApplyButtonIsNoSuccess_data()
{
    QTest::addColumn<int>("fast");
    QTest::addColumn<int>("locate");
    QTest::newRow("written pace, configured buttons") << 0 << 0;
    QTest::newRow("fast pace, configured buttons") << 1 << 0;
    QTest::newRow("written pace, buttons on the page") << 0 << 1;
    QTest::newRow("fast pace, buttons on the page") << 1 << 1;
}

// The apply button takes the click and does nothing, beside a banner that
// never stops moving: nothing was applied for, so nothing may be a success.
void TestTrustedVerdicts::deadApplyButtonIsNoSuccess()
{
    QFETCH(int, fast);
    QFETCH(int, locate);
    ProgramFolder folder;
    const QUrl dead = m_site.applicationUrl(1, QStringLiteral("dead"));
    QProcess* program = startOn(folder, dead, fast, locate, true);
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("答案是: 红色")), kWait);
    QVERIFY(applyByF2(m_pointer, folder, kWait));
    QTRY_VERIFY2_WITH_TIMEOUT(folder.log().contains(QStringLiteral("申请失败")),
                              qPrintable(folder.log().right(700)), kWait);
    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));

    QVERIFY(m_site.applications().isEmpty());
    const QString log = folder.log();
    QVERIFY2(!log.contains(QStringLiteral("申请成功")), qPrintable(log.right(2000)));
    QCOMPARE(recordsIn(folder),
             QStringList{QStringLiteral("Pindor 真空保温杯|%1|申请失败").arg(dead.toString())});
}

void TestTrustedVerdicts::appliesForItsOwnItemNotTheRelatedOne_data()
{
    QTest::addColumn<int>("fast");
    QTest::newRow("written pace") << 0;
    QTest::newRow("fast pace") << 1;
}

// A related trial's small "免费申请" link comes first in the page: the click
// must go to the item's own button, and the record name the item.
void TestTrustedVerdicts::appliesForItsOwnItemNotTheRelatedOne()
{
    QFETCH(int, fast);
    ProgramFolder folder;
    const QUrl related = m_site.applicationUrl(1, QStringLiteral("related"));
    QProcess* program = startOn(folder, related, fast, 1, false);
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("答案是: 红色")), kWait);
    QVERIFY(applyByF2(m_pointer, folder, kWait));
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("申请成功")) ||
                                 folder.log().contains(QStringLiteral("申请失败")),
                             kWait);
    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));

    QCOMPARE(m_site.applications().size(), 1);
    QCOMPARE(m_site.applications().first().itemId, 1);
    QCOMPARE(recordsIn(folder),
             QStringList{QStringLiteral("Pindor 真空保温杯|%1|申请成功").arg(related.toString())});
}

void TestTrustedVerdicts::appliesOnPagesShapedOtherwise_data()
{
    QTest::addColumn<int>("fast");
    QTest::addColumn<QString>("shape");
    // The centre a user met: a plain positioned panel, the success shown
    // below the view, the item named by a number in its path.
    QTest::newRow("plain block, success below the view, written pace")
        << 0 << QStringLiteral("panel=block&success=below");
    QTest::newRow("dialog element, success as a new document, fast pace")
        << 1 << QStringLiteral("panel=dialog&success=page");
}

// With the delivered way of finding the buttons and no position measured,
// a real application on a page shaped unlike the practice centre's own is
// recorded a success, once.
void TestTrustedVerdicts::appliesOnPagesShapedOtherwise()
{
    QFETCH(int, fast);
    QFETCH(QString, shape);
    ProgramFolder folder;
    const QUrl page = m_site.url(QStringLiteral("/apply/1.htm?") + shape);
    QProcess* program = startOn(folder, page, fast, 1, false);
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("答案是: 红色")), kWait);
    QVERIFY(applyByF2(m_pointer, folder, kWait));
    QTRY_VERIFY2_WITH_TIMEOUT(folder.log().contains(QStringLiteral("申请成功")) ||
                                  folder.log().contains(QStringLiteral("申请失败")),
                              qPrintable(folder.log().right(1500)), kWait);
    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));

    QCOMPARE(m_site.applications().size(), 1);
    QCOMPARE(m_site.applications().first().itemId, 1);
    QCOMPARE(recordsIn(folder),
             QStringList{QStringLiteral("Pindor 真空保温杯|%1|申请成功").arg(page.toString())});
}

PINDOR_TEST_MAIN(TestTrustedVerdicts)
#include "tst_trustedverdicts.moc"
