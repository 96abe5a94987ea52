// What every trial session tells, with no widget and no window.
#include "TestRunner.h"
#include "TestSupport.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "persistence/TrialSettings.h"
#include "trial/SessionLogin.h"
#include "trial/TrialSession.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kEndOfItem = QStringLiteral("<font size=5>该商品试用结束...</font>");
const QString kResolutionHint =
    QStringLiteral("<font size=5 color='white'>您电脑分辨率不在软件支持范围内,"
                   "在功能设置里重新设置免费申请按钮位置即可</font>");

} // namespace

class TestTrialSession : public QObject
{
    Q_OBJECT

private slots:
    void showCounts_data();
    void showCounts();
    void failureOpensNoWindowOverThePage();
    void requestWaitsForItsVerdict();
    void savedLoginFollowsTheStore();

private:
    TrialSettings m_settings;
    SessionLogin m_login{&m_settings};
    // Never opened: what these cases do writes no record.
    RecordDatabase m_records;
};

void TestTrialSession::showCounts_data()
{
    QTest::addColumn<bool>("applyOk");
    QTest::addColumn<int>("successes");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("tipText");

    QTest::newRow("success") << true << 3 << 1 << kEndOfItem;
    QTest::newRow("failure") << false << 0 << 12 << kResolutionHint;
}

void TestTrialSession::showCounts()
{
    QFETCH(bool, applyOk);
    QFETCH(int, successes);
    QFETCH(int, failures);
    QFETCH(QString, tipText);

    TrialSession session(&m_login, &m_settings, &m_records);
    QSignalSpy counts(&session, &TrialSession::sigCountsChanged);
    QSignalSpy tips(&session, &TrialSession::sigTipChanged);
    session.showCounts(applyOk, successes, failures);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.first(), (QVariantList{successes, failures}));
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first().first().toString(), tipText);
}

// A walk's next clicks must reach the page: counting a failure opens no
// window (the manual session asks for the settings when the user applied
// by hand).
void TestTrialSession::failureOpensNoWindowOverThePage()
{
    TrialSession session(&m_login, &m_settings, &m_records);
    QSignalSpy settingsNeeded(&session, &TrialSession::sigSettingsNeeded);
    QSignalSpy tips(&session, &TrialSession::sigTipChanged);
    session.showCounts(false, 0, 1);
    session.showCounts(false, 0, 2);
    QCOMPARE(tips.last().first().toString(), kResolutionHint);
    QVERIFY(QGuiApplication::topLevelWindows().isEmpty());
    QCOMPARE(settingsNeeded.size(), 0);
    session.showCounts(true, 1, 2);
    QCOMPARE(tips.last().first().toString(), kEndOfItem);
}

// One request out at a time: the clicker is asked once, and again only
// once the verdict was taken.
void TestTrialSession::requestWaitsForItsVerdict()
{
    TrialSession session(&m_login, &m_settings, &m_records);
    QSignalSpy requests(&session, &TrialSession::sigApplyRequested);
    ApplyRequest first;
    first.title = QStringLiteral("a");
    QVERIFY(session.sendRequest(first));
    QVERIFY(!session.sendRequest(first));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(session.requests().answer()->title, QStringLiteral("a"));
    QVERIFY(session.sendRequest(first));
    QCOMPARE(requests.size(), 2);
}

// A session made with the store's settings logs in as the settings dialog
// saved last, without being made again; a switched account gives way to a
// saved login changed since.
void TestTrialSession::savedLoginFollowsTheStore()
{
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.filePath("data").toUtf8());
    QVERIFY(!TestSupport::copyDeliveredConfig(folder.path()).isEmpty());
    ConfigStore config(nullptr, folder.path());
    config.loadConfig();
    SessionLogin login(&config.trialSettings());
    TrialSession session(&login, &config.trialSettings(), &m_records);
    QCOMPARE(session.settings(), &config.trialSettings());
    // The delivered file saves no login.
    QVERIFY(!login.logsInByItself());
    QCOMPARE(login.user(), QString());

    ConfigStore::store(QStringLiteral("main/autologin"), G_MAIN_AUTOLOGIN, 1);
    const QString user = QStringLiteral("买家");
    ConfigStore::store(QStringLiteral("main/lguser"), G_MAIN_LGUSER, user,
                       ConfigStore::encodeBase64Text(user));
    QVERIFY(ConfigStore::storePassword(QStringLiteral("main/lgpasswd"), G_MAIN_LGPASSWD,
                                       QStringLiteral("pw-1"), QStringLiteral("pw-1")));
    QVERIFY(session.login()->logsInByItself());
    QCOMPARE(session.login()->user(), user);
    QCOMPARE(session.login()->password(), QStringLiteral("pw-1"));

    login.switchTo(QStringLiteral("other"), QStringLiteral("other-pw"));
    QCOMPARE(login.user(), QStringLiteral("other"));
    QVERIFY(ConfigStore::storePassword(QStringLiteral("main/lgpasswd"), G_MAIN_LGPASSWD,
                                       QStringLiteral("pw-2"), QStringLiteral("pw-2")));
    QCOMPARE(login.switchedAccount(), QString());
    QCOMPARE(login.user(), user);
    QCOMPARE(login.password(), QStringLiteral("pw-2"));

    ConfigStore::store(QStringLiteral("main/autologin"), G_MAIN_AUTOLOGIN, 0);
    QVERIFY(!login.logsInByItself());
}

PINDOR_TEST_GUILESS_MAIN(TestTrialSession)
#include "tst_trialsession.moc"
