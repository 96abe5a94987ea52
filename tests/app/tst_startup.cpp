// The program's start as a user meets it: real processes under the test's X
// server, each in a program folder and a data folder of its own.
#include "ProgramFolder.h"
#include "ReadOnlyMount.h"
#include "TestRunner.h"
#include "TestSupport.h"
#include "app/Startup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

// Xlib's macros must come after every Qt header.
#include "platform/x11/XDisplay.h"

#include <X11/Xatom.h>

namespace {

// A copy of a window's X id and title at the moment windowsOf() read them. The program may have
// closed the window since, so the tests that poll ask again each time.
struct ClientWindow
{
    Window id = None;
    QString title;
};

// The managed top-level windows that belong to one process.
QList<ClientWindow> windowsOf(qint64 pid)
{
    platform::XDisplay display;
    QList<ClientWindow> found;
    // The window manager keeps this list on the root window, so the tests need one running, and a
    // new window shows up only once it is managed. That is why callers poll.
    for (Window window : display.windowList(display.root(), "_NET_CLIENT_LIST")) {
        if (display.cardinal(window, "_NET_WM_PID", 0) == static_cast<unsigned long>(pid))
            found.append({window, QString::fromStdString(display.title(window))});
    }
    return found;
}

// Joining all the titles lets one comparison check the count as well: two error boxes would read
// "错误|错误" and fail a comparison with "错误". No windows give an empty string.
QString titlesOf(qint64 pid)
{
    QStringList titles;
    for (const ClientWindow& window : windowsOf(pid))
        titles << window.title;
    return titles.join(QLatin1Char('|'));
}

// Asks the window to close the way a window manager does when the user clicks the close button.
// The program can then leave by its own path and return an exit code, which kill() would not
// allow.
void closeWindow(Window window)
{
    platform::XDisplay display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = display.atom("WM_PROTOCOLS");
    // Format 32 means the message is carried in data.l, as longs.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(display.atom("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(display.get(), window, False, NoEventMask, &event);
    // XSendEvent only queues the request; XSync sends it off and waits until the server has
    // handled it.
    XSync(display.get(), False);
}

QRect rootGeometry(Window window)
{
    platform::XDisplay display;
    Window root = None;
    Window child = None;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    // The position returned here is relative to the parent, which may be a frame put around the
    // window by the window manager. Only the size is kept from this call.
    XGetGeometry(display.get(), window, &root, &x, &y, &width, &height, &border, &depth);
    // Overwrites x and y with the place of the window's own corner on the root. A window at (4,
    // 24) inside a borderless frame at (100, 50) gives (104, 74).
    XTranslateCoordinates(display.get(), window, root, 0, 0, &x, &y, &child);
    return QRect(x, y, static_cast<int>(width), static_cast<int>(height));
}

// Whether the window asked the window manager for no decorations at all.
bool asksForNoFrame(Window window)
{
    platform::XDisplay display;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom hints = display.atom("_MOTIF_WM_HINTS");
    bool frameless = false;
    // Reads at most five 32-bit items. A window without the property still returns Success, but
    // with a count of 0, so the count must be checked before the values are used.
    if (XGetWindowProperty(display.get(), window, hints, 0, 5, False, hints, &type, &format, &count,
                           &remaining, &data) == Success &&
        data && count >= 3) {
        // Xlib hands out format 32 data as an array of longs, which take eight bytes each on
        // 64-bit Linux. Reading it as 32-bit integers would pick the wrong fields.
        const auto* values = reinterpret_cast<unsigned long*>(data);
        constexpr unsigned long kDecorationsFlag = 2;
        // The first value says which of the others count, the third holds the decorations. Flags 2
        // with decorations 0 asks for no frame; flags 0 with decorations 0 asks for nothing.
        frameless = (values[0] & kDecorationsFlag) && values[2] == 0;
    }
    // Xlib may allocate memory even when it returns no items, so this does not depend on the
    // count.
    if (data)
        XFree(data);
    return frameless;
}

// A program folder with the built program and the delivered configuration.
class Installation
{
public:
    Installation()
    {
        // The configuration has to be copied before pointConfigAtClosedPort() is given its path.
        // Each installation works on its own copies, so the build's files stay as they are.
        QFile::copy(QStringLiteral(PINDOR_PROGRAM), programPath());
        QFile::copy(QStringLiteral(PINDOR_DIST_CONFIG), m_program.path() + "/cxauto.xdv");
        ProgramFolder::pointConfigAtClosedPort(m_program.path() + "/cxauto.xdv");
        QFile::setPermissions(programPath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile marker(m_program.path() + "/debug");
        marker.open(QIODevice::WriteOnly);
    }

    QString programPath() const { return m_program.path() + "/pindor"; }
    QString folder() const { return m_program.path(); }
    // Only a name: the constructor does not create this folder. Several tests rely on that and
    // take its absence as proof that the program ended before it touched its data.
    QString dataFolder() const { return m_data.path() + "/PindorS"; }

    // `readErrors`: standard error is kept for the test instead of shown.
    QProcess* start(QObject* owner, const QStringList& arguments = {},
                    bool readErrors = false) const
    {
        // Takes over the test's own environment, with the DISPLAY of the X server it runs under.
        return startWith(owner, arguments, readErrors, QProcessEnvironment::systemEnvironment());
    }
    // The same, from `env` (this installation's folders are set in it).
    QProcess* startWith(QObject* owner, const QStringList& arguments, bool readErrors,
                        QProcessEnvironment env) const
    {
        // The owner deletes the process object in the end, and QProcess kills a program still
        // running when it is destroyed. A test that fails early therefore leaves no program behind
        // for good.
        auto* process = new QProcess(owner);
        // Set after the caller's variables, so an environment passed in cannot lead the program to
        // the real user's data or runtime folder.
        env.insert("XDG_DATA_HOME", m_data.path());
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        process->setProcessEnvironment(env);
        // Forwards standard error alone. Standard output can still be read from the process in
        // both cases.
        if (!readErrors)
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Returns before the program is up; callers wait for a window or for the end.
        process->start(programPath(), arguments);
        return process;
    }

    // The contents of all matching log files in name order, as raw bytes. A file that cannot be
    // opened is left out, and no log at all gives an empty result.
    QByteArray log() const
    {
        QByteArray all;
        for (const QString& name : QDir(folder()).entryList({"pindor.*.log"})) {
            QFile file(folder() + "/" + name);
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

private:
    QTemporaryDir m_program;
    QTemporaryDir m_data;
    QTemporaryDir m_runtime;
};

// An upper limit in milliseconds, not a delay; the waits end as soon as their condition holds.
constexpr int kStartTimeout = 20000;

// An installed program: bin/pindor with the delivered files in
// share/pindor, none beside the program, and a user with a home, XDG
// folders and a runtime folder of their own.
class InstalledCopy
{
public:
    InstalledCopy()
    {
        // QFile::copy() does not create folders, so both must exist before the copies below.
        QDir().mkpath(bin());
        QDir().mkpath(share());
        QFile::copy(QStringLiteral(PINDOR_PROGRAM), program());
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::copy(QStringLiteral(PINDOR_DIST_CONFIG), share() + "/cxauto.xdv");
        ProgramFolder::pointConfigAtClosedPort(share() + "/cxauto.xdv");
        QFile::copy(QStringLiteral(PINDOR_DIST_DIR "/geans.xde"), share() + "/geans.xde");
    }

    QString bin() const { return m_prefix.path() + "/bin"; }
    QString share() const { return m_prefix.path() + "/share/pindor"; }
    QString program() const { return bin() + "/pindor"; }
    // Only joins the path. The folder appears when the program or a test creates it.
    QString user(const QString& folder) const { return m_user.path() + "/" + folder; }

    QProcess* start(QObject* owner, const QStringList& arguments = {}) const
    {
        auto* process = new QProcess(owner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Every folder the user would have is moved into the temporary tree, while the rest, such
        // as DISPLAY, is inherited.
        env.insert("HOME", user("home"));
        env.insert("XDG_CONFIG_HOME", user("config"));
        env.insert("XDG_CACHE_HOME", user("cache"));
        env.insert("XDG_STATE_HOME", user("state"));
        env.insert("XDG_DATA_HOME", user("data"));
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        process->setProcessEnvironment(env);
        // Both outputs go to the test's own, so unlike with Installation there is nothing to read
        // back from this process.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(program(), arguments);
        return process;
    }

    // Every file under the installation's prefix.
    QStringList prefixFiles() const
    {
        QStringList files;
        // Hidden files are included, so a stray dot file would be noticed too. The iterator
        // promises no order, hence the sort below, which makes two listings comparable.
        QDirIterator it(m_prefix.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

private:
    QTemporaryDir m_prefix;
    QTemporaryDir m_user;
    QTemporaryDir m_runtime;
};

// Gives an empty array for a file that cannot be opened, the same as for an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test but one builds a program tree in temporary folders, starts the real program in it, and
// judges the start from outside: by its windows, exit code, output, log and files.
// platformPluginIsX11UnlessChosen() calls Startup directly instead. Installation keeps the
// configuration beside the program, while InstalledCopy has it under share, as after an install.
// Tests that expect a window kill the program at the end; those that expect a refusal wait for it
// to end by itself.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void firstStartShowsTheWindow();
    void oneCopyPerDesktop();
    void missingConfigurationEndsBeforeTheDatabase();
    void noDatabaseEndsWithoutTheWindow();
    void readOnlyDataFolderFallsBack();
    void commandLineMistakes_data();
    void commandLineMistakes();
    void platformPluginIsX11UnlessChosen_data();
    void platformPluginIsX11UnlessChosen();
    void noDisplayEndsForLater_data();
    void noDisplayEndsForLater();
    void runShowsNoStartMessage_data();
    void runShowsNoStartMessage();
    void secondCopyLeavesTheRunningOnesFiles();
    void installedProgramKeepsRecordsOutOfItsFolder();
};

void TestStartup::firstStartShowsTheWindow()
{
    Installation installation;
    QProcess* program = installation.start(this);
    QTRY_VERIFY_WITH_TIMEOUT(!windowsOf(program->processId()).isEmpty(), kStartTimeout);

    const ClientWindow window = windowsOf(program->processId()).first();
    // Polled, because a window may be listed before it has its final place and size. The numbers
    // are exact, so the test depends on a screen that allows 1280 by 800.
    QTRY_COMPARE(rootGeometry(window.id), QRect(0, 0, 1280, 800));
    QVERIFY(asksForNoFrame(window.id));
    QVERIFY(QFileInfo(installation.folder() + "/image").isDir());
    QVERIFY(TestSupport::onlyOwnerMayUse(installation.folder() + "/image"));
    QVERIFY(QFileInfo::exists(installation.dataFolder() + "/mlauicens.dll"));
    QVERIFY(installation.log().contains("program folder is writable"));

    program->kill();
    // Waits until the process is really gone before the temporary folders are removed.
    program->waitForFinished();
}

void TestStartup::oneCopyPerDesktop()
{
    Installation installation;
    QProcess* first = installation.start(this);
    // The second start must meet a copy that is fully up, not one that is still starting.
    QTRY_VERIFY_WITH_TIMEOUT(!windowsOf(first->processId()).isEmpty(), kStartTimeout);

    // A second start says why on standard error. By hand it is done (0); a
    // scheduler is told to try again later (75).
    const QList<std::pair<QStringList, int>> starts = {
        {QStringList(), 0},
        {QStringList{"--run", "automatic"}, 75},
        {QStringList{"--run", "sync", "--from", "amy"}, 75}};
    // All three starts are refused with the same line and differ only in the exit code, while the
    // first copy goes on running.
    for (const auto& [arguments, exitCode] : starts) {
        QProcess* second = installation.start(this, arguments, true);
        QVERIFY(second->waitForFinished(kStartTimeout));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), exitCode);
        // Compares the whole of standard error, so an extra warning line would fail as well.
        QCOMPARE(QString::fromUtf8(second->readAllStandardError()).trimmed(),
                 QStringLiteral("pindor 已在运行，本次启动结束"));
        QVERIFY(windowsOf(second->processId()).isEmpty());
        QCOMPARE(first->state(), QProcess::Running);
    }

    // A copy that was killed outright does not keep the next one out.
    first->kill();
    // The first process must have ended before the third starts, or the third could still find it
    // running.
    QVERIFY(first->waitForFinished());
    QProcess* third = installation.start(this);
    QTRY_VERIFY_WITH_TIMEOUT(!windowsOf(third->processId()).isEmpty(), kStartTimeout);
    third->kill();
    third->waitForFinished();
}

void TestStartup::commandLineMistakes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorPiece");
    QTest::addColumn<QString>("outputPiece");
    // An empty piece matches any text, so a row leaves unchecked the stream it has no expectation
    // for. The usage text is on standard error for a mistake, on standard output for help.
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 2 << QStringLiteral("Unknown option 'bogus'") << QString();
    QTest::newRow("sync without --from")
        << QStringList{"--run", "sync"} << 2 << QStringLiteral("--from") << QString();
    QTest::newRow("help") << QStringList{"--help"} << 0 << QString()
                          << QStringLiteral("--run <mode>");
}

// Ended before any window or file: the message and the usage on standard
// error, nothing in the data folder.
void TestStartup::commandLineMistakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, errorPiece);
    QFETCH(QString, outputPiece);
    Installation installation;
    QProcess* program = installation.start(this, arguments, true);
    QVERIFY(program->waitForFinished(kStartTimeout));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), exitCode);
    const QString errors = QString::fromUtf8(program->readAllStandardError());
    const QString output = QString::fromUtf8(program->readAllStandardOutput());
    QVERIFY2(errors.contains(errorPiece), qPrintable(errors));
    QVERIFY2(output.contains(outputPiece), qPrintable(output));
    if (exitCode != 0)
        QVERIFY2(errors.contains(QStringLiteral("Usage:")), qPrintable(errors));
    // The firstStartShowsTheWindow() test finds both folders after a normal start, so their
    // absence shows that this one ended earlier.
    QVERIFY(!QFileInfo::exists(installation.dataFolder()));
    QVERIFY(!QFileInfo::exists(installation.folder() + "/image"));
}

void TestStartup::missingConfigurationEndsBeforeTheDatabase()
{
    Installation installation;
    QVERIFY(QFile::remove(installation.folder() + "/cxauto.xdv"));
    QProcess* program = installation.start(this);
    // Waits for exactly one window with this title; a main window beside the box would change the
    // joined text.
    QTRY_COMPARE_WITH_TIMEOUT(titlesOf(program->processId()), QStringLiteral("错误"),
                              kStartTimeout);
    // Checked while the box is still open, to show that the box comes before the database, and
    // again after the end.
    QVERIFY(!QFileInfo::exists(installation.dataFolder()));

    // The program waits for the box, so it must be closed before waiting for the end.
    closeWindow(windowsOf(program->processId()).first().id);
    QVERIFY(program->waitForFinished(kStartTimeout));
    // Only the low eight bits of an exit status reach the parent process, so a result of -1 is
    // seen as 255.
    QCOMPARE(program->exitCode(), 255);
    QVERIFY(installation.log().contains("配置文件不存在"));
    QVERIFY(!QFileInfo::exists(installation.dataFolder()));
}

void TestStartup::noDatabaseEndsWithoutTheWindow()
{
    Installation installation;
    // A file where the data folder must be, a folder where the fallback file must be.
    QFile blocker(installation.dataFolder());
    QVERIFY(QDir().mkpath(QFileInfo(installation.dataFolder()).path()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder of that name cannot be opened as a file, not even by root, so both places for the
    // records are closed to the program.
    QVERIFY(QDir(installation.folder()).mkdir("mlauicens.dll"));

    QProcess* program = installation.start(this);
    QTRY_COMPARE_WITH_TIMEOUT(titlesOf(program->processId()), QStringLiteral("提示"),
                              kStartTimeout);
    closeWindow(windowsOf(program->processId()).first().id);
    QVERIFY(program->waitForFinished(kStartTimeout));
    QCOMPARE(program->exitCode(), 255);
    QVERIFY(installation.log().contains("数据文件缺少"));
}

void TestStartup::readOnlyDataFolderFallsBack()
{
    Installation installation;
    QVERIFY(QDir().mkpath(installation.dataFolder()));
    // The empty file has to be made before the mount, since nothing can be created there
    // afterwards. Its size of 0 is the mark checked at the end.
    const QString original = installation.dataFolder() + "/mlauicens.dll";
    QFile empty(original);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    ReadOnlyMount mount(installation.dataFolder());
    if (!mount.isReadOnly())
        QSKIP("this machine cannot bind-mount a folder read-only");
    QProcess* program = installation.start(this);
    QTRY_VERIFY_WITH_TIMEOUT(!windowsOf(program->processId()).isEmpty(), kStartTimeout);
    program->kill();
    program->waitForFinished();

    // The records went to the program folder; the read-only file was left alone.
    QVERIFY(QFileInfo::exists(installation.folder() + "/mlauicens.dll"));
    // The size matters as well as the presence: the fallback file must have been written to, not
    // merely created.
    QVERIFY(QFileInfo(installation.folder() + "/mlauicens.dll").size() > 0);
    QCOMPARE(QFileInfo(original).size(), 0);
}

// A null array in the first column means that the variable is unset, which is different from set
// to an empty value.
void TestStartup::platformPluginIsX11UnlessChosen_data()
{
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("used");
    // A Wayland session names no plugin: Qt would pick its Wayland one.
    QTest::newRow("none chosen") << QByteArray() << QByteArray("xcb");
    QTest::newRow("offscreen, as the unit tests run")
        << QByteArray("offscreen") << QByteArray("offscreen");
    QTest::newRow("the user's own choice") << QByteArray("wayland") << QByteArray("wayland");
}

// Runs in the test's own process, so it changes the environment that later tests hand on to the
// programs they start. The old value is put back before the comparison, because a failing QCOMPARE
// leaves the function at once.
void TestStartup::platformPluginIsX11UnlessChosen()
{
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, used);
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    // qgetenv() returns an empty array both for an unset and for an empty variable, so this is
    // asked separately to restore the right one.
    const bool wasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (chosen.isNull())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", chosen);
    Startup::choosePlatformPlugin();
    const QByteArray after = qgetenv("QT_QPA_PLATFORM");
    if (wasSet)
        qputenv("QT_QPA_PLATFORM", before);
    else
        qunsetenv("QT_QPA_PLATFORM");
    QCOMPARE(after, used);
}

void TestStartup::noDisplayEndsForLater_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("variables");
    QTest::newRow("a run before the session") << QStringList{"--run", "automatic"} << QStringList();
    QTest::newRow("by hand, DISPLAY empty") << QStringList() << QStringList{"DISPLAY="};
    // X11 is asked for even on Wayland; without XWayland there is no display.
    QTest::newRow("Wayland without XWayland")
        << QStringList{"--run", "automatic"} << QStringList{"WAYLAND_DISPLAY=wayland-0"};
}

// Qt would abort without a display (a core dump, no line a scheduler could
// read): the program ends first, with the temporary-failure code, having
// touched nothing.
void TestStartup::noDisplayEndsForLater()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, variables);
    Installation installation;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test itself runs under an X server, so its DISPLAY must go or the program would find a
    // display. The row's own variables are added after this, otherwise they would be removed
    // again.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    for (const QString& variable : variables)
        env.insert(variable.section('=', 0, 0), variable.section('=', 1));
    // start() would take the system environment with its DISPLAY; startWith() uses the reduced
    // one.
    QProcess* program = installation.startWith(this, arguments, true, env);
    QVERIFY(program->waitForFinished(kStartTimeout));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    // The same code for the start by hand and for a run, unlike a second copy started by hand,
    // which ends with 0.
    QCOMPARE(program->exitCode(), 75);
    QCOMPARE(QString::fromUtf8(program->readAllStandardError()).trimmed(),
             QStringLiteral("pindor 找不到桌面显示(xcb 需要 DISPLAY)，本次启动结束"));
    QVERIFY(!QFileInfo::exists(installation.dataFolder()));
    QVERIFY(!QFileInfo::exists(installation.folder() + "/image"));
}

// The expected text begins with the title of the box that a start by hand shows for the same
// fault, "错误" or "提示", followed by a colon and the message.
void TestStartup::runShowsNoStartMessage_data()
{
    QTest::addColumn<bool>("configMissing");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("said");
    QTest::newRow("no configuration") << true << QStringLiteral("配置文件不存在")
                                      << QStringLiteral("错误: 程序文件缺少,请重新安装程序");
    QTest::newRow("no record database") << false << QStringLiteral("数据文件缺少")
                                        << QStringLiteral("提示: 程序因计算机权限无法安装");
}

// A run nobody watches: what the start-up box would show goes to standard
// error and the log, no window waits for a click, and the run ends with 1.
void TestStartup::runShowsNoStartMessage()
{
    QFETCH(bool, configMissing);
    QFETCH(QString, logLine);
    QFETCH(QString, said);
    Installation installation;
    // Sets up the same two faults as missingConfigurationEndsBeforeTheDatabase() and
    // noDatabaseEndsWithoutTheWindow(), so the two ways of reporting can be compared.
    if (configMissing) {
        QVERIFY(QFile::remove(installation.folder() + "/cxauto.xdv"));
    } else {
        QFile blocker(installation.dataFolder());
        QVERIFY(QDir().mkpath(QFileInfo(installation.dataFolder()).path()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(QDir(installation.folder()).mkdir("mlauicens.dll"));
    }
    QProcess* program = installation.start(this, {"--run", "automatic"}, true);
    // A box would keep it open until someone closed it.
    QVERIFY(program->waitForFinished(kStartTimeout));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    // The same faults end with 255 after a box was closed; a run gives 1.
    QCOMPARE(program->exitCode(), 1);
    const QString errors = QString::fromUtf8(program->readAllStandardError());
    QVERIFY2(errors.contains(said), qPrintable(errors));
    const QString log = QString::fromUtf8(installation.log());
    QVERIFY2(log.contains(logLine), qPrintable(log));
    QVERIFY2(log.contains(said), qPrintable(log));
}

// The running copy's decoding page is its own working copy: a second start,
// which leaves at once, must not replace it under the running one.
void TestStartup::secondCopyLeavesTheRunningOnesFiles()
{
    InstalledCopy installed;
    QProcess* first = installed.start(this);
    QTRY_VERIFY_WITH_TIMEOUT(!windowsOf(first->processId()).isEmpty(), kStartTimeout);
    const QString page = installed.user("cache") + "/PindorS/geans.xde";
    QVERIFY(QFileInfo::exists(page));
    // As the running copy's answer finder leaves it.
    {
        // The braces close the file before it is read back, so the written bytes are on disk and
        // not still in the buffer.
        QFile rewritten(page);
        QVERIFY(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
        rewritten.write("<script>var code = \"in use\";</script>");
    }
    // The reference is what the file holds now, not the text meant for it.
    const QByteArray inUse = readAll(page);

    QProcess* second = installed.start(this, {"--run", "automatic"});
    QVERIFY(second->waitForFinished(kStartTimeout));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    // The page must have kept its changed bytes. A start that got as far as preparing its folders
    // would have put the delivered page back, as tst_programfolders.cpp expects of prepare().
    QCOMPARE(readAll(page), inUse);
    QCOMPARE(first->state(), QProcess::Running);
    first->kill();
    first->waitForFinished();
}

// Root may write the installed program's folder: records go to the user's
// own folders all the same when the data folder cannot hold them.
void TestStartup::installedProgramKeepsRecordsOutOfItsFolder()
{
    InstalledCopy installed;
    // Taken after the copies are in place and before the start, so a difference at the end comes
    // from the program.
    const QStringList before = installed.prefixFiles();
    // A file where the data folder must be.
    QVERIFY(QDir().mkpath(installed.user("data")));
    QFile blocker(installed.user("data") + "/PindorS");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QProcess* program = installed.start(this);
    QTRY_VERIFY_WITH_TIMEOUT(!windowsOf(program->processId()).isEmpty(), kStartTimeout);
    const QString records = installed.user("state") + "/PindorS/mlauicens.dll";
    // Polled, since the window can appear before the first records have been written.
    QTRY_VERIFY(QFileInfo(records).size() > 0);
    QVERIFY(TestSupport::onlyOwnerMayUse(records));
    program->kill();
    program->waitForFinished();
    // Compared after the program has ended, so no late write can slip past. The listing holds
    // paths, so it shows added or removed files, not changed contents.
    QCOMPARE(installed.prefixFiles(), before);
}

PINDOR_TEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
