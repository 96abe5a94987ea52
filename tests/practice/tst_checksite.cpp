// `pindor --check-site` as a process, in a practice folder that the prepare
// step of pindor-practice made for a practice centre of its own: the
// findings on standard output, the screenshot in the data folder, the exit
// code; and that it changes nothing: no application, no record, the
// configuration as it was.
#include "SiteCatalogue.h"
#include "TestRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Milliseconds, for starting or stopping a helper process and for one request to the centre.
constexpr int kWait = 40000;
// Login, list, application page and answer, each bounded by 30 s.
constexpr int kCheckWait = 150000;
const QString kPracticeTool = QStringLiteral(PINDOR_BIN_DIR "/pindor-practice");

// Maps the full path of each readable file below root, hidden ones included, to the SHA-256 of its
// contents. Two equal maps therefore mean that no such file was added, removed, renamed or altered
// in between.
QMap<QString, QByteArray> snapshot(const QString& root, const QStringList& leaveOut = {})
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // Compares the bare file name, so a name given in leaveOut is skipped in whatever
        // subfolder it lies.
        if (leaveOut.contains(QFileInfo(file).fileName()))
            continue;
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

struct Outcome
{
    // Stays -1 when the program did not start, ran out of time or crashed, so it matches neither
    // of the codes 0 and 1 that the tests expect.
    int exitCode = -1;
    QStringList out;
    QStringList err;
};

} // namespace

// One centre and one practice folder serve all tests, so a test that alters the configuration has
// to put it back for the next.
class TestCheckSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void practiceCentrePasses();
    void badInputChangesNothing_data();
    void badInputChangesNothing();

private:
    Outcome runCheck();
    QString programFolder() const { return m_practice.filePath("program"); }
    QString configPath() const { return programFolder() + "/cxauto.xdv"; }
    QString dataFolder() const { return m_practice.filePath("data"); }
    QString applied();

    QProcess m_centre;
    QTemporaryDir m_practice;
    QTemporaryDir m_runtime;
    QString m_base;
};

void TestCheckSite::initTestCase()
{
    QVERIFY(m_practice.isValid());
    // The centre prints its port as its first line of output. That line must be read before the
    // prepare step, which takes the port as an argument.
    m_centre.start(kPracticeTool, {"serve"});
    QVERIFY(m_centre.waitForReadyRead(kWait));
    const int port = m_centre.readLine().trimmed().toInt();
    // toInt() gives 0 for text that is not a number, so this also catches an unexpected first
    // line.
    QVERIFY(port > 0);
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QProcess prepare;
    prepare.start(kPracticeTool, {"prepare", m_practice.path(), QString::number(port)});
    QVERIFY(prepare.waitForFinished(kWait));
    QCOMPARE(prepare.exitCode(), 0);
}

void TestCheckSite::cleanupTestCase()
{
    m_centre.terminate();
    m_centre.waitForFinished(kWait);
}

Outcome TestCheckSite::runCheck()
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Sends the program's data to the practice folder instead of the user's own; its files then
    // lie in data/PindorS.
    env.insert("XDG_DATA_HOME", dataFolder());
    env.insert("XDG_RUNTIME_DIR", m_runtime.path());
    program.setProcessEnvironment(env);
    program.start(programFolder() + "/pindor", {"--check-site"});
    Outcome outcome;
    if (!program.waitForFinished(kCheckWait)) {
        program.kill();
        program.waitForFinished(kWait);
        return outcome;
    }
    if (program.exitStatus() == QProcess::NormalExit)
        outcome.exitCode = program.exitCode();
    const auto lines = [](const QByteArray& bytes) {
        // Dropping empty parts removes the one after the final newline, so constLast() is the last
        // line really printed.
        return QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
    };
    outcome.out = lines(program.readAllStandardOutput());
    outcome.err = lines(program.readAllStandardError());
    return outcome;
}

// What the centre received as applications, as its JSON list.
QString TestCheckSite::applied()
{
    QNetworkAccessManager manager;
    // The manager is the reply's parent. Declared after it, the reply is deleted first; the other
    // way round it would be deleted twice.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(m_base + "/applied"))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the loop if the centre stays silent. The text is then empty rather than "[]", so the
    // callers' comparison fails instead of passing by mistake.
    QTimer::singleShot(kWait, &loop, &QEventLoop::quit);
    loop.exec();
    return QString::fromUtf8(reply->readAll()).trimmed();
}

void TestCheckSite::practiceCentrePasses()
{
    const QString shot = dataFolder() + "/PindorS/sitecheck.png";
    // Both snapshots have to be taken before the run, as they are what the folders are compared
    // with afterwards.
    const auto program = snapshot(programFolder());
    const auto data = snapshot(dataFolder());

    const Outcome outcome = runCheck();
    QVERIFY2(outcome.err.isEmpty(), qPrintable(outcome.err.join('\n')));
    QCOMPARE(outcome.exitCode, 0);

    const SiteItem* first = SiteCatalogue::item(1);
    QStringList titles;
    for (int id = 1; id <= 3; ++id)
        titles << SiteCatalogue::item(id)->title;
    const QStringList expected = {
        QStringLiteral("登录成功"),
        QStringLiteral("列表页读到 6 个试用品，前 3 个: ") + titles.join(" | "),
        QStringLiteral("页面确认 列表页读到试用品: 是"),
        QStringLiteral("申请页: %1 %2/apply.htm?id=1").arg(first->title, m_base),
        QStringLiteral("问题: %1，答案: %2").arg(first->question, first->answer),
        QStringLiteral("页面确认 答案输入框 J_AnswerInput: 有"),
        QStringLiteral("页面确认 免费申请按钮可见且可以点到: 是"),
        QStringLiteral("截图: ") + shot + QStringLiteral("（红框是免费申请按钮）"),
    };
    // Looks for each line anywhere in the output: neither their order nor further lines between
    // them matter.
    for (const QString& line : expected)
        QVERIFY2(outcome.out.contains(line), qPrintable(line + "\n--\n" + outcome.out.join('\n')));
    // Only the start of this line is compared, since the coordinates after it are not fixed here.
    const QString button = QStringLiteral("免费申请按钮: 屏幕位置 (");
    QVERIFY(std::any_of(outcome.out.cbegin(), outcome.out.cend(),
                        [&button](const QString& line) { return line.startsWith(button); }));
    // The practice folder finds its buttons on the page already.
    QVERIFY2(outcome.out.constLast().startsWith(QStringLiteral("建议: main/locate=1")),
             qPrintable(outcome.out.constLast()));
    QVERIFY(outcome.out.constLast().endsWith(QStringLiteral("（现在是 1）")));

    // A PNG for the user only.
    QFile file(shot);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
    // The mask keeps the group's and others' read and write bits; none of them may be set.
    QCOMPARE(file.permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QVERIFY(!QImage(shot).isNull());

    // Nothing applied for, nothing recorded, nothing configured anew.
    QCOMPARE(applied(), QStringLiteral("[]"));
    // The screenshot is the one file the run may add, so it alone is left out.
    QCOMPARE(snapshot(dataFolder(), {"sitecheck.png"}), data);
    QCOMPARE(snapshot(programFolder()), program);
    // The record database, an SQLite file despite its ending, must not even be created.
    QVERIFY(!QFile::exists(dataFolder() + "/PindorS/mlauicens.dll"));
}

void TestCheckSite::badInputChangesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");

    // An empty key: the configuration file itself is gone.
    QTest::newRow("no configuration") << QString() << QStringLiteral("配置文件不存在: ");
    QTest::newRow("no saved user")
        << QStringLiteral("main/lguser") << QStringLiteral("没有保存的登录");
    QTest::newRow("no saved password")
        << QStringLiteral("main/lgpasswd") << QStringLiteral("没有保存的登录");
}

void TestCheckSite::badInputChangesNothing()
{
    QFETCH(QString, key);
    QFETCH(QString, message);

    // Lies beside the program and data folders, so neither snapshot sees it.
    const QString kept = m_practice.filePath("cxauto.kept");
    // QFile::copy() does not overwrite, so a copy left from an earlier row would make it fail.
    QFile::remove(kept);
    QVERIFY(QFile::copy(configPath(), kept));
    if (key.isEmpty()) {
        QVERIFY(QFile::remove(configPath()));
    } else {
        // The settings are written to the file at the latest when this object goes out of scope,
        // which is before the snapshot below.
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue(key, QString());
    }
    // With the earlier screenshot gone, equal snapshots also show that a failed check leaves none
    // behind.
    QFile::remove(dataFolder() + "/PindorS/sitecheck.png");
    const auto program = snapshot(programFolder());
    const auto data = snapshot(dataFolder());

    const Outcome outcome = runCheck();
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(!outcome.err.isEmpty() && outcome.err.constFirst().startsWith(message),
             qPrintable(outcome.err.join('\n')));
    // Only the message about the missing file ends with its path.
    if (key.isEmpty())
        QVERIFY(outcome.err.constFirst().endsWith(configPath()));
    QCOMPARE(snapshot(programFolder()), program);
    QCOMPARE(snapshot(dataFolder()), data);
    QCOMPARE(applied(), QStringLiteral("[]"));

    // QFile::rename() does not replace an existing file. In the row without a configuration there
    // is nothing to remove, and the result is ignored.
    QFile::remove(configPath());
    QVERIFY(QFile::rename(kept, configPath()));
}

PINDOR_TEST_MAIN(TestCheckSite)
#include "tst_checksite.moc"
