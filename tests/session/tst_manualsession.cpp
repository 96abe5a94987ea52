// The manual session on a page that no view shows, against the local trial
// centre: it logs in, finds the answer of an item, asks for the apply
// sequence and records the verdict, and replays a list of addresses, all
// without a widget. The clicker's verdicts are handed in by the test.
#include "SiteCatalogue.h"
#include "SiteSession.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "app/Globals.h"
#include "persistence/RecordDatabase.h"
#include "trial/ManualSession.h"
#include "trial/SessionLogin.h"
#include "trial/TrialPage.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kWait = 40000;

// Every tbUser row as "murl|muser|mstate", oldest first.
QStringList userRows(const RecordDatabase& records)
{
    QSqlQuery query(records.connection());
    QStringList rows;
    if (!query.exec(QStringLiteral("select murl, muser, mstate from tbUser order by rowid")))
        return {QStringLiteral("<query failed>")};
    while (query.next()) {
        rows << QStringList{query.value(0).toString(), query.value(1).toString(),
                            query.value(2).toString()}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

QString row(const QUrl& page, const QString& state)
{
    return page.toString() + QStringLiteral("|ann|") + state;
}

} // namespace

class TestManualSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void findBoxAddress_data();
    void findBoxAddress();
    void logsInWithoutAWidget();
    void appliesForTheItemShownAndRecordsTheVerdict_data();
    void appliesForTheItemShownAndRecordsTheVerdict();
    void applyOnAnotherPageAsksNothing();
    void replayWalksTheListAndEnds();

private:
    bool showItem(const QUrl& page);

    TrialSite m_site;
    TrialSettings m_settings;
    SessionLogin m_login{&m_settings};
    QTemporaryDir m_folder;
    RecordDatabase m_records;
    TrialPage* m_page = nullptr;
    ManualSession* m_session = nullptr;
};

void TestManualSession::initTestCase()
{
    QVERIFY(m_site.start());
    QVERIFY(m_records.open(m_folder.filePath("data"), m_folder.path()));
    m_settings = SiteSession::autoLogin(m_site, QStringLiteral("ann"), QStringLiteral("secret"));
    m_session = new ManualSession(&m_login, &m_settings, &m_records, this);
    m_page = m_session->page();
}

void TestManualSession::cleanupTestCase()
{
    delete m_session;
}

bool TestManualSession::showItem(const QUrl& page)
{
    QSignalSpy ready(m_session, &ManualSession::sigAnswerReady);
    m_page->load(page);
    return QTest::qWaitFor(
        [&] { return !ready.isEmpty() && ready.last().first().toBool() && m_page->url() == page; },
        kWait);
}

void TestManualSession::findBoxAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("host and path") << "try.example.com/list.htm"
                                   << "http://www.try.example.com/list.htm";
    QTest::newRow("www prefix") << "www.example.net"
                                << "http://www.example.net";
    QTest::newRow("http prefix") << "http://127.0.0.1/x"
                                 << "http://127.0.0.1/x";
    QTest::newRow("path only") << "a/b"
                               << "http://www.a/b";
    QTest::newRow("keyword") << "保温杯"
                             << "";
    QTest::newRow("capital WWW") << "WWW"
                                 << "";
    QTest::newRow("https counts by its slash") << "https://example.org"
                                               << "http://www.https://example.org";
}

void TestManualSession::findBoxAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(ManualSession::findBoxAddress(text), address);
}

// First: the session's first page is the login page.
void TestManualSession::logsInWithoutAWidget()
{
    QSignalSpy loggedIn(m_session, &ManualSession::sigLoggedIn);
    QStringList finishedAt;
    const QMetaObject::Connection finishes =
        connect(m_page, &TrialPage::pageLoadFinished, this,
                [this, &finishedAt] { finishedAt << m_page->url().toString(); });
    const auto disconnect = qScopeGuard([finishes] { QObject::disconnect(finishes); });
    m_session->start();
    QVERIFY(loggedIn.wait(kWait));
    QCOMPARE(loggedIn.first().first().toString(), QStringLiteral("ann"));
    // Loaded, not only begun: the next test's page must not race the list.
    QTRY_VERIFY_WITH_TIMEOUT(finishedAt.contains(m_site.manualListUrl()), kWait);
    QCOMPARE(m_page->url().toString(), m_site.manualListUrl());
    QCOMPARE(m_session->homeAddress(), m_site.manualListUrl());
    QCOMPARE(m_site.logins().size(), 1);
    QVERIFY(QGuiApplication::topLevelWindows().isEmpty());
}

void TestManualSession::appliesForTheItemShownAndRecordsTheVerdict_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("verdict");
    QTest::newRow("success") << 2 << true;
    QTest::newRow("failure") << 3 << false;
}

void TestManualSession::appliesForTheItemShownAndRecordsTheVerdict()
{
    QFETCH(int, item);
    QFETCH(bool, verdict);
    const QUrl page = m_site.applicationUrl(item);
    QVERIFY(showItem(page));
    QCOMPARE(m_session->answer(), SiteCatalogue::item(item)->answer);
    const QStringList before = userRows(m_records);
    const int successes = m_session->successCount();
    const int failures = m_session->failureCount();
    QSignalSpy requests(m_session, &TrialSession::sigApplyRequested);
    QSignalSpy counts(m_session, &TrialSession::sigCountsChanged);
    QSignalSpy settingsNeeded(m_session, &TrialSession::sigSettingsNeeded);
    m_session->apply();
    // A second press while the request is out asks nothing.
    m_session->apply();
    QCOMPARE(requests.size(), 1);
    QVERIFY(m_session->applyPending());
    // The answer went into the page's own field.
    QCOMPARE(trialtest::js(m_page, QStringLiteral("document.getElementById('J_AnswerInput').value"))
                 .toString(),
             m_session->answer());

    m_session->onApplyFinished(verdict);
    QVERIFY(!m_session->applyPending());
    const QList<QVariant> expected{successes + int(verdict), failures + int(!verdict)};
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.first(), expected);
    QCOMPARE(settingsNeeded.size(), verdict ? 0 : 1);
    QCOMPARE(userRows(m_records),
             before + QStringList{row(page, verdict ? QStringLiteral("申请成功")
                                                    : QStringLiteral("申请失败"))});
    // A verdict with nothing out records nothing.
    m_session->onApplyFinished(true);
    QCOMPARE(userRows(m_records).size(), before.size() + 1);
}

void TestManualSession::applyOnAnotherPageAsksNothing()
{
    QVERIFY(showItem(m_site.applicationUrl(8)));
    QSignalSpy finished(m_page, &TrialPage::pageLoadFinished);
    m_page->load(QUrl(m_site.manualListUrl()));
    QVERIFY(finished.wait(kWait));
    QVERIFY(!m_session->answerReady());
    QSignalSpy requests(m_session, &TrialSession::sigApplyRequested);
    m_session->apply();
    QCOMPARE(requests.size(), 0);
}

// Each address is answered and applied for by itself; the clicker's verdict
// moves the walk on, and the end is told once.
void TestManualSession::replayWalksTheListAndEnds()
{
    const QList<QUrl> pages{m_site.applicationUrl(5), m_site.applicationUrl(6)};
    const QStringList before = userRows(m_records);
    connect(
        m_session, &TrialSession::sigApplyRequested, this,
        [this] { m_session->onApplyFinished(true); }, Qt::QueuedConnection);
    QSignalSpy ended(m_session, &ManualSession::sigSyncFinished);
    m_session->replay({pages.at(0).toString(), pages.at(1).toString()});
    QVERIFY(m_session->isSyncing());
    QVERIFY(ended.wait(kWait * 2));
    QTest::qWait(200);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!m_session->isSyncing());
    const QStringList walked{row(pages.at(0), QStringLiteral("申请成功")),
                             row(pages.at(1), QStringLiteral("申请成功"))};
    QCOMPARE(userRows(m_records), before + walked);
    disconnect(m_session, &TrialSession::sigApplyRequested, this, nullptr);
}

PINDOR_TEST_MAIN(TestManualSession)
#include "tst_manualsession.moc"
