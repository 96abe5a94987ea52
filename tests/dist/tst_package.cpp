// The Debian package as a user meets it: built from this build, installed
// with dpkg, started from its system path under the test's X server, then
// removed without a trace. It changes the machine, so it runs as root only.
#include "ProgramFolder.h"
#include "TestRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Xlib's macros must come after every Qt header.
#include "platform/x11/XDisplay.h"

#include <unistd.h>

namespace {

// Builds the package with CPack into a temporary folder, reads its dependencies, then installs it,
// starts the program and removes it again through dpkg. Qt Test runs the slots in the order they
// are declared, and m_debFile carries the built package from initTestCase to the later ones.
// m_installedHere tells the cleanup whether this run did the installing. The commands go through
// run, which turns a process into an exit code and its text, except where a test needs its own
// environment.
const QString kPackage = QStringLiteral("pindor");
const QString kProgram = QStringLiteral("/usr/bin/pindor");
const QString kUserUnits = QStringLiteral("/usr/lib/systemd/user/");
constexpr int kCommandTimeout = 120000;
constexpr int kStartTimeout = 30000;

struct Result
{
    // Stays -1 when the program did not start, ran out of time or crashed, so comparing with 0
    // covers those cases too.
    int exitCode = -1;
    QString output;
};

Result run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Error text lands in the same output, which the checks print when they fail.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Result result;
    if (!process.waitForFinished(kCommandTimeout)) {
        // The second wait reaps the killed process before the QProcess is destroyed.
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

bool isInstalled()
{
    // The exit code alone is not enough: dpkg still knows a removed package whose configuration
    // files stayed, with a status other than "install ok installed".
    const Result status = run("dpkg-query", {"-W", "-f=${Status}", kPackage});
    return status.exitCode == 0 && status.output.contains("install ok installed");
}

// Titles of the managed top-level windows that belong to one process.
QStringList windowTitlesOf(qint64 pid)
{
    platform::XDisplay display;
    QStringList titles;
    // The window manager keeps _NET_CLIENT_LIST, so one has to run on the test's display; without
    // it the list names no window.
    for (Window window : display.windowList(display.root(), "_NET_CLIENT_LIST")) {
        if (display.cardinal(window, "_NET_WM_PID", 0) == static_cast<unsigned long>(pid))
            titles << QString::fromStdString(display.title(window));
    }
    return titles;
}

// Lists full paths one level deep, folders included but not entered. QDir sorts by name, so two
// listings can be compared directly.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        files << dir.filePath(name);
    return files;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void namesWhatItNeedsAtRunTime_data();
    void namesWhatItNeedsAtRunTime();
    void installsStartsAndRemoves();

private:
    void startInstalledProgram();
    void checkDailyUnits();

    QTemporaryDir m_output;
    QString m_debFile;
    // Keeps the cleanup from removing a package that was there before: cleanupTestCase runs even
    // after initTestCase has skipped because of it.
    bool m_installedHere = false;
};

void TestPackage::initTestCase()
{
    // A skip in initTestCase skips the test functions as well, so nothing is built or installed;
    // cleanupTestCase still runs.
    if (geteuid() != 0)
        QSKIP("installing a package needs root (CI runs as root)");
    if (isInstalled())
        QSKIP("a pindor package is installed on this machine already; the test would replace "
              "and remove it (dpkg -r pindor first)");
    const Result built = run(
        QStringLiteral(PINDOR_CPACK),
        {"-G", "DEB", "--config", PINDOR_BUILD_DIR "/CPackConfig.cmake", "-B", m_output.path()});
    QVERIFY2(built.exitCode == 0, qPrintable(built.output));
    // The output folder is fresh, so a single match must be the package just built.
    const QStringList debs = QDir(m_output.path()).entryList({"pindor_*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_debFile = m_output.filePath(debs.first());
}

void TestPackage::cleanupTestCase()
{
    // Whatever failed on the way, the machine is left as found.
    if (m_installedHere && isInstalled())
        run("dpkg", {"-r", kPackage});
}

void TestPackage::namesWhatItNeedsAtRunTime_data()
{
    QTest::addColumn<QString>("package");
    QTest::newRow("Qt widgets") << "libqt6widgets6";
    QTest::newRow("QtWebEngine") << "libqt6webenginewidgets6";
    QTest::newRow("Qt 5 compatibility (codecs)") << "libqt6core5compat6";
    QTest::newRow("SQLite driver, loaded at run time") << "libqt6sql6-sqlite";
    QTest::newRow("libsodium") << "libsodium23";
    QTest::newRow("XTest") << "libxtst6";
    QTest::newRow("a CJK font") << "fonts-noto-cjk";
}

void TestPackage::namesWhatItNeedsAtRunTime()
{
    QFETCH(QString, package);
    const Result depends = run("dpkg-deb", {"--field", m_debFile, "Depends"});
    QCOMPARE(depends.exitCode, 0);
    QStringList names;
    // An entry such as "libxtst6 (>= 1.2)" is cut at the first blank to "libxtst6". Of
    // alternatives, "a | b", only the first name is kept.
    for (const QString& entry : depends.output.split(QLatin1Char(',')))
        names << entry.trimmed().section(QLatin1Char(' '), 0, 0);
    QVERIFY2(names.contains(package), qPrintable(depends.output));
}

void TestPackage::installsStartsAndRemoves()
{
    const Result installed = run("dpkg", {"-i", m_debFile});
    // Set before the check below, which leaves the function on failure; from here on the cleanup
    // removes the package if a later step fails.
    m_installedHere = installed.exitCode == 0;
    QVERIFY2(m_installedHere, qPrintable(installed.output));

    // Read while the package is installed, since dpkg can no longer list the files after the
    // removal; the last loop needs them.
    const Result listed = run("dpkg", {"-L", kPackage});
    QCOMPARE(listed.exitCode, 0);
    const QStringList packaged = listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& path :
         {kProgram, QStringLiteral("/usr/bin/pindor-practice"),
          QStringLiteral("/usr/share/pindor/cxauto.xdv"),
          QStringLiteral("/usr/share/pindor/geans.xde"),
          QStringLiteral("/usr/share/applications/org.example.pindor.desktop"),
          QStringLiteral("/usr/share/metainfo/org.example.pindor.metainfo.xml"),
          QStringLiteral("/usr/share/icons/hicolor/scalable/apps/org.example.pindor.svg"),
          QStringLiteral("/usr/share/icons/hicolor/48x48/apps/org.example.pindor.png"),
          QStringLiteral("/usr/share/icons/hicolor/256x256/apps/org.example.pindor.png"),
          kUserUnits + QStringLiteral("pindor-daily.service"),
          kUserUnits + QStringLiteral("pindor-daily.timer")}) {
        // The path must be in the package's list and also on the disk as a regular file.
        QVERIFY2(packaged.contains(path), qPrintable(path));
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    }
    QVERIFY(QFileInfo(kProgram).isExecutable());
    checkDailyUnits();
    // A failed QVERIFY in a helper returns only from the helper, so the caller has to ask and stop
    // by itself.
    if (QTest::currentTestFailed())
        return;

    // Taken after the installation, so a difference later comes from the program's start and not
    // from dpkg.
    const QStringList binBefore = filesUnder("/usr/bin");
    startInstalledProgram();
    if (QTest::currentTestFailed())
        return;
    // The program wrote nothing beside itself or its delivered files.
    QCOMPARE(filesUnder("/usr/bin"), binBefore);
    QCOMPARE(filesUnder("/usr/share/pindor"),
             QStringList({"/usr/share/pindor/cxauto.xdv", "/usr/share/pindor/geans.xde"}));

    const Result removed = run("dpkg", {"-r", kPackage});
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.output));
    QVERIFY(!isInstalled());
    // Nothing of the package is left: its files, and its own folder.
    for (const QString& path : packaged) {
        // The list also names shared folders such as /usr/bin, which rightly stay. A path that is
        // gone is no folder either, so it reaches the check and passes.
        if (!QFileInfo(path).isDir())
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }
    QVERIFY(!QFileInfo::exists("/usr/share/pindor"));
}

// The daily run's timer starts the installed program, and systemd takes both
// units as they are (where its analyser is installed).
void TestPackage::checkDailyUnits()
{
    const QString service = kUserUnits + QStringLiteral("pindor-daily.service");
    QFile file(service);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The filter returns each matching line, so a second ExecStart= would fail the comparison as
    // well.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ExecStart="))),
             QStringList{QStringLiteral("ExecStart=/usr/bin/pindor --run automatic")});

    const QString analyser = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyser.isEmpty()) {
        // Only systemd's own check is left out here; the caller sees no failure and goes on to
        // start the program.
        qWarning("systemd-analyze is not installed: the units are not verified");
        return;
    }
    // The user manager's analysis needs a runtime folder of its own.
    QTemporaryDir runtime;
    QProcess verify;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    verify.setProcessEnvironment(env);
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(analyser, {QStringLiteral("--user"), QStringLiteral("verify"), service,
                            kUserUnits + QStringLiteral("pindor-daily.timer")});
    QVERIFY(verify.waitForFinished(kCommandTimeout));
    const QString output = QString::fromUtf8(verify.readAll());
    // The exit code means something only after a normal exit, hence the status first.
    QVERIFY2(verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0,
             qPrintable(output));
    // Warnings can come with exit code 0, so any output at all counts as a failure.
    QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
}

// Runs the installed program for a user of its own and sees its window. The
// user's configuration is there already, pointed at a closed loopback port,
// so the start reaches no outside site.
void TestPackage::startInstalledProgram()
{
    QTemporaryDir home;
    const QString config = home.filePath(".config/PindorS");
    QVERIFY(QDir().mkpath(config));
    QVERIFY(QFile::copy("/usr/share/pindor/cxauto.xdv", config + "/cxauto.xdv"));
    // QFile::copy takes over the packaged file's permissions; the user's copy is made readable and
    // writable for its owner.
    QVERIFY(QFile::setPermissions(config + "/cxauto.xdv", QFile::ReadOwner | QFile::WriteOwner));
    ProgramFolder::pointConfigAtClosedPort(config + "/cxauto.xdv");
    QFile marker(config + "/debug");
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    // Opens the file anew for each call: once after the port was changed, and once after the
    // program has been killed.
    const auto loginAddress = [&] {
        return QSettings(config + "/cxauto.xdv", QSettings::IniFormat).value("main/lurl");
    };
    const QVariant usersOwn = loginAddress();
    QTemporaryDir runtime;

    // Declared after both temporary folders and so destroyed before them: if a check returns
    // early, QProcess kills the program while its folders still exist.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited values would take precedence over HOME and lead the program away from the folders
    // checked below.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(name);
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(kProgram, {});
    QVERIFY(program.waitForStarted());
    // Asks again until a window shows up or 30 seconds have passed, as a started process has no
    // window yet.
    QTRY_VERIFY_WITH_TIMEOUT(!windowTitlesOf(program.processId()).isEmpty(), kStartTimeout);
    // Read before the kill, because the windows vanish with the process.
    const QStringList titles = windowTitlesOf(program.processId());
    program.kill();
    program.waitForFinished();
    // An error box (错误 means "error") is a window too and would have satisfied the wait above.
    QVERIFY2(!titles.contains(QStringLiteral("错误")), qPrintable(titles.join('|')));

    // The user's folders, as the XDG base directories name them under HOME.
    QVERIFY(QFileInfo(home.filePath(".cache/PindorS/image")).isDir());
    QVERIFY(QFileInfo(home.filePath(".cache/PindorS/geans.xde")).isFile());
    QVERIFY(QFileInfo(home.filePath(".local/share/PindorS/mlauicens.dll")).isFile());
    const QStringList logs =
        QDir(home.filePath(".local/state/PindorS")).entryList({"pindor.*.log"}, QDir::Files);
    // One start must leave exactly one log; the folder is new, so none can be older.
    QCOMPARE(logs.size(), 1);
    // The user's configuration was used, not replaced by the delivered one.
    QCOMPARE(loginAddress(), usersOwn);
}

PINDOR_TEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
