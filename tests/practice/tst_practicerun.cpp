// The practice run as scripts/run --practice makes it: the practice centre
// and the prepare step of pindor-practice as processes, then the program
// started from the practice folder. It must log in by itself with the first
// practice account and apply with F2 at the positions the prepare step wrote,
// and leave the user's own program folder and data folder as they were.
#include "SiteCatalogue.h"
#include "SiteScreen.h"
#include "TestRunner.h"
#include "XTestPointer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace SiteScreen;

namespace {

constexpr int kWait = 40000;
const QString kPracticeTool = QStringLiteral(PINDOR_BIN_DIR "/pindor-practice");

QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

QByteArray get(const QString& url)
{
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->readAll();
}

} // namespace

class TestPracticeRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void logsInAndApplies();

private:
    QString log() const;

    XTestPointer m_pointer;
    QTemporaryDir m_practice;
    QTemporaryDir m_runtime;
    QString m_userData;
};

void TestPracticeRun::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_practice.isValid());
    // The user's own data folder, with a saved key, as a user has it.
    m_userData = qEnvironmentVariable("XDG_DATA_HOME");
    QVERIFY(!m_userData.isEmpty());
    QVERIFY(QDir().mkpath(m_userData + "/PindorS"));
    QFile key(m_userData + "/PindorS/user.marker");
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("the user's own");
}

void TestPracticeRun::cleanup()
{
    m_pointer.releaseAll();
}

QString TestPracticeRun::log() const
{
    QString all;
    const QDir program(m_practice.filePath("program"));
    for (const QString& name : program.entryList({"pindor.*.log"})) {
        QFile file(program.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

void TestPracticeRun::logsInAndApplies()
{
    const auto userProgram = snapshot(QStringLiteral(PINDOR_BIN_DIR));
    const auto userData = snapshot(m_userData);

    QProcess centre;
    centre.start(kPracticeTool, {"serve"});
    QVERIFY(centre.waitForReadyRead(kWait));
    const int port = centre.readLine().trimmed().toInt();
    QVERIFY(port > 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QProcess prepare;
    prepare.start(kPracticeTool, {"prepare", m_practice.path(), QString::number(port)});
    QVERIFY(prepare.waitForFinished(kWait));
    QCOMPARE(prepare.exitCode(), 0);
    const QString programFolder = m_practice.filePath("program");
    QCOMPARE(prepare.readAllStandardOutput().trimmed(), programFolder.toUtf8());
    // The debug log, to follow the program.
    QFile marker(programFolder + "/debug");
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    QSettings config(programFolder + "/cxauto.xdv", QSettings::IniFormat);
    const QPoint pageOrigin = QPoint(config.value("postion1280800/main_x").toInt(),
                                     config.value("postion1280800/main_y").toInt()) -
                              kApplyCentre;

    auto* program = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", m_practice.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", m_runtime.path());
    program->setProcessEnvironment(env);
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program->start(programFolder + "/pindor", {});

    // Logged in by itself, then on the practice list.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("已经成功登录到淘宝")), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("首页面地址:") + base + "/list.htm"),
                             kWait);

    // The first item, applied for with F2 at the prepared positions.
    QTRY_VERIFY_WITH_TIMEOUT((m_pointer.click(pageOrigin + kFirstCellCentre), QTest::qWait(500),
                              log().contains(QStringLiteral("答案是: 红色"))),
                             kWait);
    QTest::qWait(300);
    m_pointer.tapKey("F2");
    QJsonArray applied;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(applied = QJsonDocument::fromJson(get(base + "/applied")).array()).isEmpty(), kWait);
    const QJsonObject first = applied.first().toObject();
    QCOMPARE(first.value("item").toInt(), 1);
    QCOMPARE(first.value("account").toString(), SiteCatalogue::accounts().first().name);
    QCOMPARE(first.value("answer").toString(), QStringLiteral("红色"));
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("申请成功")), kWait);
    QVERIFY(!log().contains(SiteCatalogue::accounts().first().password));

    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));
    QCOMPARE(program->exitCode(), 0);
    stop(program);

    // The centre ends on the signal the run script sends.
    centre.terminate();
    QVERIFY(centre.waitForFinished(kWait));
    QCOMPARE(centre.exitStatus(), QProcess::NormalExit);
    QCOMPARE(centre.exitCode(), 0);

    QCOMPARE(snapshot(QStringLiteral(PINDOR_BIN_DIR)), userProgram);
    QCOMPARE(snapshot(m_userData), userData);
    QVERIFY(QFile::exists(m_practice.filePath("data/PindorS/mlauicens.dll")));
}

PINDOR_TEST_MAIN(TestPracticeRun)
#include "tst_practicerun.moc"
