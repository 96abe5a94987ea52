// The daily run's systemd user units as installed: systemd takes them as
// they are, and the run starts only where it can work, inside the desktop
// session, with its DISPLAY, a while after the session began.
#include "TestRunner.h"
#include <QDir>
#include <QFile>
#include <QMultiMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kCommandTimeout = 60000;
const QString kSession = QStringLiteral("graphical-session.target");

// A unit file's keys per section ("Unit/After"), each value as written;
// keys that may repeat keep every value.
using UnitKeys = QMultiMap<QString, QString>;

UnitKeys readUnit(const QString& path)
{
    UnitKeys keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QString section;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            keys.insert(section + QLatin1Char('/') + line.left(equals).trimmed(),
                        line.mid(equals + 1).trimmed());
    }
    return keys;
}

// Every unit named by the values of `key` (blank-separated lists).
QStringList unitsOf(const UnitKeys& keys, const QString& key)
{
    QStringList units;
    for (const QString& value : keys.values(key))
        units << value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return units;
}

struct Result
{
    int exitCode = -1;
    QString output;
};

Result run(const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Result result;
    if (!process.waitForFinished(kCommandTimeout)) {
        process.kill();
        process.waitForFinished();
        result.output = program + QStringLiteral(" did not finish");
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

} // namespace

class TestDailyUnits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void systemdTakesTheUnits();
    void runNeedsTheDisplay_data();
    void runNeedsTheDisplay();
    void timerBelongsToTheSession();
    void runWaitsForTheNetwork();

private:
    QProcessEnvironment analyserEnvironment() const;

    QTemporaryDir m_units;
    QTemporaryDir m_runtime;
    QString m_analyser;
    QString m_service;
    QString m_timer;
};

// The service as the install step writes it, with this test as its program.
void TestDailyUnits::initTestCase()
{
    QVERIFY(m_units.isValid());
    QFile source(QStringLiteral(PINDOR_DIST_DIR "/pindor-daily.service.in"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(source.readAll());
    QVERIFY(text.contains("@PINDOR_INSTALLED_PROGRAM@"));
    text.replace("@PINDOR_INSTALLED_PROGRAM@", QCoreApplication::applicationFilePath());
    m_service = m_units.filePath("pindor-daily.service");
    QFile service(m_service);
    QVERIFY(service.open(QIODevice::WriteOnly));
    service.write(text.toUtf8());
    service.close();
    m_timer = m_units.filePath("pindor-daily.timer");
    QVERIFY(QFile::copy(QStringLiteral(PINDOR_DIST_DIR "/pindor-daily.timer"), m_timer));
    m_analyser = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
}

QProcessEnvironment TestDailyUnits::analyserEnvironment() const
{
    // The user manager's analysis needs a runtime folder of its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", m_runtime.path());
    return env;
}

// No unknown key, no missing program, no bad value: systemd would say so.
void TestDailyUnits::systemdTakesTheUnits()
{
    if (m_analyser.isEmpty())
        QSKIP(
            "systemd-analyze is not installed (Debian package systemd; scripts/setup installs it)");
    const Result verified =
        run(m_analyser, {"--user", "verify", m_service, m_timer}, analyserEnvironment());
    QVERIFY2(verified.exitCode == 0, qPrintable(verified.output));
    QVERIFY2(verified.output.trimmed().isEmpty(), qPrintable(verified.output));
}

void TestDailyUnits::runNeedsTheDisplay_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("starts");
    QTest::newRow("no desktop yet") << QStringList() << false;
    QTest::newRow("an X11 session") << QStringList{"DISPLAY=:0"} << true;
    // The program speaks X11: on Wayland it needs XWayland's DISPLAY.
    QTest::newRow("Wayland without XWayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << false;
    QTest::newRow("Wayland with XWayland")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << true;
}

// The service's conditions, evaluated by systemd in a manager environment
// with and without the desktop's variables.
void TestDailyUnits::runNeedsTheDisplay()
{
    QFETCH(QStringList, variables);
    QFETCH(bool, starts);
    if (m_analyser.isEmpty())
        QSKIP(
            "systemd-analyze is not installed (Debian package systemd; scripts/setup installs it)");
    const UnitKeys service = readUnit(m_service);
    QStringList conditions;
    for (auto it = service.cbegin(); it != service.cend(); ++it) {
        const QString key = it.key().section(QLatin1Char('/'), 1);
        if (it.key().startsWith("Unit/Condition") || it.key().startsWith("Unit/Assert"))
            conditions << key + QLatin1Char('=') + it.value();
    }
    QVERIFY2(!conditions.isEmpty(), "the service has no condition at all");

    QProcessEnvironment env = analyserEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    for (const QString& variable : variables)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    const Result evaluated = run(m_analyser, QStringList{"condition"} + conditions, env);
    QVERIFY2((evaluated.exitCode == 0) == starts, qPrintable(evaluated.output));
}

// Started with timers.target, a timer fires a missed morning at once when
// the user manager starts, which is at login, before the desktop has handed
// it DISPLAY: the run is then skipped and the day used up. Inside the
// session it fires once the session is there.
void TestDailyUnits::timerBelongsToTheSession()
{
    const UnitKeys timer = readUnit(m_timer);
    QCOMPARE(timer.value("Timer/Persistent"), QStringLiteral("true"));
    QCOMPARE(timer.value("Timer/Unit"), QStringLiteral("pindor-daily.service"));
    QCOMPARE(unitsOf(timer, "Install/WantedBy"), QStringList{kSession});
    QVERIFY(unitsOf(timer, "Unit/After").contains(kSession));
    // It stops with the session, so a lingering manager does not fire it later.
    QVERIFY(unitsOf(timer, "Unit/PartOf").contains(kSession));
    // With default dependencies it would be ordered before timers.target, and
    // the session target after every unit it wants: both contradict After=.
    QCOMPARE(timer.value("Unit/DefaultDependencies"), QStringLiteral("no"));
}

// A made-up run starts right after login: the network may not be up yet,
// and every login of the run would fail.
void TestDailyUnits::runWaitsForTheNetwork()
{
    const UnitKeys service = readUnit(m_service);
    static const QRegularExpression sleep(QStringLiteral("^/(usr/)?bin/sleep (\\d+)$"));
    int delay = 0;
    for (const QString& before : service.values("Service/ExecStartPre")) {
        const QRegularExpressionMatch match = sleep.match(before);
        if (match.hasMatch())
            delay = match.captured(2).toInt();
    }
    QVERIFY2(delay >= 60, qPrintable(QString::number(delay)));
    QCOMPARE(service.value("Service/Type"), QStringLiteral("oneshot"));
    QVERIFY(QFile::exists(service.value("Service/ExecStart").section(QLatin1Char(' '), 0, 0)));
}

PINDOR_TEST_GUILESS_MAIN(TestDailyUnits)
#include "tst_dailyunits.moc"
