// Which folders the program works from: beside itself when it may write its
// folder and its configuration lies there, else the user's XDG folders.
#include "ReadOnlyMount.h"
#include "TestRunner.h"
#include "TestSupport.h"
#include "app/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates missing parent folders and replaces an existing file. A QVERIFY in a helper returns from
// the helper alone: the test is marked as failed, but the caller runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, just like a file with no bytes in it.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test builds a small file tree under a temporary root, lets ProgramFolders::choose() pick
// the folders from it, and in most cases calls prepare() and looks at what appeared on disk. The
// choice tests cover the paths alone; the later ones cover copying, upgrades, a blocked folder and
// a read-only mount.
class TestProgramFolders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void choice_data();
    void choice();
    void xdgFolders_data();
    void xdgFolders();
    void deliveredConfigurationCopiedOnce();
    void decodingPageFollowsTheDelivered();
    void ownFolderPrepareTouchesNoUserFolder();
    void blockedUserFolderFailsPrepare();
    void readOnlyMountIsNotWritable();

private:
    // These helpers only put names together. init() creates bin(); the other folders exist once a
    // test or the tested code makes them, which is why a test can take their absence as proof that
    // nothing was written there.
    QString bin() const { return m_root->path() + "/usr/bin"; }
    QString share() const { return m_root->path() + "/usr/share/pindor"; }
    QString home() const { return m_root->path() + "/home"; }
    QString config() const { return m_root->path() + "/config"; }
    QString cache() const { return m_root->path() + "/cache"; }
    QString state() const { return m_root->path() + "/state"; }
    QProcessEnvironment environment() const;
    // The delivered files beside the program, or under share/ as installed.
    void deliver(const QString& folder) const;
    ProgramFolders installed() const;

    // Replaced by init(), which deletes the previous test's tree along with the old object.
    std::unique_ptr<QTemporaryDir> m_root;
};

// Qt Test calls this before each test function and before each data row, so the rows of choice()
// do not see files delivered for an earlier row.
void TestProgramFolders::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(bin()));
    writeFile(bin() + "/pindor", "program");
}

// Starts from an empty environment, not the system's, so the HOME and XDG folders of whoever runs
// the tests cannot leak in.
QProcessEnvironment TestProgramFolders::environment() const
{
    QProcessEnvironment env;
    env.insert("HOME", home());
    env.insert("XDG_CONFIG_HOME", config());
    env.insert("XDG_CACHE_HOME", cache());
    env.insert("XDG_STATE_HOME", state());
    return env;
}

void TestProgramFolders::deliver(const QString& folder) const
{
    // Must be written before its permissions are reduced below. A later writeFile() to the same
    // path needs the write permission back first, unless root runs the test.
    writeFile(folder + "/cxauto.xdv", "[main]\nlurl=delivered\n");
    writeFile(folder + "/geans.xde", "<script>var code = \"delivered\";</script>");
    // Installed files are read-only for the user.
    QFile::setPermissions(folder + "/cxauto.xdv", QFile::ReadOwner | QFile::ReadOther);
}

// Delivers before choosing, because the choice depends on where the configuration lies. The false
// says that the program's own folder is not writable.
ProgramFolders TestProgramFolders::installed() const
{
    deliver(share());
    return ProgramFolders::choose(bin() + "/pindor", false, environment());
}

// The rows combine where the files were delivered with whether the program's folder is writable.
// Only files under share, or a folder that cannot be written, lead to the user's folders; with
// nothing delivered and a writable folder the program stays beside itself.
void TestProgramFolders::choice_data()
{
    QTest::addColumn<QString>("delivered");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("perUser");
    QTest::newRow("build folder or portable copy") << "bin" << true << false;
    QTest::newRow("portable copy on a read-only medium") << "bin" << false << true;
    QTest::newRow("installed") << "share" << false << true;
    // Root may write /usr/bin; the program is installed all the same.
    QTest::newRow("installed, run by root") << "share" << true << true;
    // The start-up check then reports the missing file, as written.
    QTest::newRow("nothing delivered") << "" << true << false;
}

void TestProgramFolders::choice()
{
    QFETCH(QString, delivered);
    QFETCH(bool, writable);
    QFETCH(bool, perUser);
    if (delivered == "bin")
        deliver(bin());
    else if (delivered == "share")
        deliver(share());

    const ProgramFolders folders =
        ProgramFolders::choose(bin() + "/pindor", writable, environment());
    QCOMPARE(folders.isPerUser(), perUser);
    QCOMPARE(folders.programFolder(), bin());
    // Where files come from and where the program works are separate answers: a portable copy on a
    // read-only medium is per user, yet its delivered folder is still bin().
    QCOMPARE(folders.deliveredFolder(), delivered == "share" ? share() : bin());
    // Beside itself, the program uses one folder for everything, with image as its subfolder. Per
    // user, the same items are spread over the config, cache and state folders.
    if (!perUser) {
        QCOMPARE(folders.configFile(), bin() + "/cxauto.xdv");
        QCOMPARE(folders.configFolder(), bin());
        QCOMPARE(folders.decodingPageFolder(), bin());
        QCOMPARE(folders.imageFolder(), bin() + "/image");
        QCOMPARE(folders.logBase(), bin() + "/pindor");
        QCOMPARE(folders.mailLogFile(), bin() + "/MailLog.txt");
        QCOMPARE(folders.recordFallbackFolder(), bin());
        return;
    }
    QCOMPARE(folders.configFile(), config() + "/PindorS/cxauto.xdv");
    QCOMPARE(folders.configFolder(), config() + "/PindorS");
    QCOMPARE(folders.decodingPageFolder(), cache() + "/PindorS");
    QCOMPARE(folders.imageFolder(), cache() + "/PindorS/image");
    QCOMPARE(folders.logBase(), state() + "/PindorS/pindor");
    QCOMPARE(folders.mailLogFile(), state() + "/PindorS/MailLog.txt");
    // Records never go beside an installed program, not even when root may write there.
    QCOMPARE(folders.recordFallbackFolder(), state() + "/PindorS");
}

void TestProgramFolders::xdgFolders_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("cacheHome");
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("cache");
    QTest::addColumn<QString>("state");
    // The state value ends in a slash and the expected one does not: "/x/state/" must come back as
    // "/x/state", so that joined paths hold no double slash.
    QTest::newRow("set") << "/x/config"
                         << "/x/cache"
                         << "/x/state/"
                         << "/x/config"
                         << "/x/cache"
                         << "/x/state";
    QTest::newRow("unset: under HOME") << ""
                                       << ""
                                       << ""
                                       << "/h/.config"
                                       << "/h/.cache"
                                       << "/h/.local/state";
    // The base directories count only when absolute.
    QTest::newRow("relative: ignored") << "config"
                                       << "./cache"
                                       << "state"
                                       << "/h/.config"
                                       << "/h/.cache"
                                       << "/h/.local/state";
}

void TestProgramFolders::xdgFolders()
{
    QFETCH(QString, configHome);
    QFETCH(QString, cacheHome);
    QFETCH(QString, stateHome);
    QProcessEnvironment env;
    env.insert("HOME", "/h");
    // An empty column stands for a variable left unset; it is not inserted as an empty value.
    if (!configHome.isEmpty())
        env.insert("XDG_CONFIG_HOME", configHome);
    if (!cacheHome.isEmpty())
        env.insert("XDG_CACHE_HOME", cacheHome);
    if (!stateHome.isEmpty())
        env.insert("XDG_STATE_HOME", stateHome);
    // QTEST compares the result with the current row's value in the named column, so the expected
    // folders need no QFETCH.
    QTEST(ProgramFolders::xdgConfigHome(env), "config");
    QTEST(ProgramFolders::xdgCacheHome(env), "cache");
    QTEST(ProgramFolders::xdgStateHome(env), "state");
}

void TestProgramFolders::deliveredConfigurationCopiedOnce()
{
    const ProgramFolders folders = installed();
    // Choosing the folders must not create anything; the file appears with prepare().
    QVERIFY(!QFileInfo::exists(folders.configFile()));
    QVERIFY(folders.prepare());
    QCOMPARE(readFile(folders.configFile()), readFile(share() + "/cxauto.xdv"));
    // It will hold the sealed password: the user's only, and writable by the program.
    QVERIFY(TestSupport::onlyOwnerMayUse(folders.configFile()));
    QVERIFY(QFileInfo(folders.configFile()).isWritable());
    for (const QString& folder :
         {folders.configFolder(), folders.decodingPageFolder(), state() + "/PindorS"})
        QVERIFY2(TestSupport::onlyOwnerMayUse(folder), qPrintable(folder));

    // The user's settings survive the next start and a newer delivered file.
    writeFile(folders.configFile(), "[main]\nlurl=mine\n");
    // deliver() took the write permission away, so without this the upgrade below could not be
    // written by an ordinary user.
    QFile::setPermissions(share() + "/cxauto.xdv", QFile::ReadOwner | QFile::WriteOwner);
    writeFile(share() + "/cxauto.xdv", "[main]\nlurl=upgraded\n");
    QVERIFY(folders.prepare());
    QCOMPARE(readFile(folders.configFile()), QByteArray("[main]\nlurl=mine\n"));
    // Nothing was written into the delivered folder.
    QCOMPARE(QDir(share()).entryList(QDir::Files), QStringList({"cxauto.xdv", "geans.xde"}));
}

// The opposite rule to the configuration's: here the delivered page must win over the local copy,
// even after the local copy was changed.
void TestProgramFolders::decodingPageFollowsTheDelivered()
{
    const ProgramFolders folders = installed();
    const QString page = folders.decodingPageFolder() + "/geans.xde";
    QVERIFY(folders.prepare());
    QCOMPARE(readFile(page), readFile(share() + "/geans.xde"));
    // The answer finder rewrote it; an upgrade brought a new one.
    writeFile(page, "<script>var code = \"last answer\";</script>");
    writeFile(share() + "/geans.xde", "<script>var code = \"upgraded\";</script>");
    QVERIFY(folders.prepare());
    QCOMPARE(readFile(page), QByteArray("<script>var code = \"upgraded\";</script>"));
}

void TestProgramFolders::ownFolderPrepareTouchesNoUserFolder()
{
    deliver(bin());
    const ProgramFolders folders = ProgramFolders::choose(bin() + "/pindor", true, environment());
    QVERIFY(folders.prepare());
    // Includes home(), since a fallback to folders under HOME would also show up as a newly
    // created one.
    for (const QString& folder : {config(), cache(), state(), home()})
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    // entryList() sorts by name, so the exact list can be compared. It holds files alone; a new
    // subfolder would not show here.
    QCOMPARE(QDir(bin()).entryList(QDir::Files),
             QStringList({"cxauto.xdv", "geans.xde", "pindor"}));
}

void TestProgramFolders::blockedUserFolderFailsPrepare()
{
    // A file where the configuration folder must be.
    writeFile(config() + "/PindorS", "in the way");
    const ProgramFolders folders = installed();
    // The configuration folder cannot be created while a plain file has its name. This blocks root
    // as well, which permission bits would not.
    QVERIFY(!folders.prepare());
    QVERIFY(!QFileInfo::exists(folders.configFile()));
}

void TestProgramFolders::readOnlyMountIsNotWritable()
{
    deliver(bin());
    QVERIFY(ProgramFolders::isWritableFolder(bin()));
    // A file is not a folder, even one that may be written.
    QVERIFY(!ProgramFolders::isWritableFolder(bin() + "/pindor"));
    ReadOnlyMount mount(bin());
    if (!mount.isReadOnly())
        QSKIP("this machine cannot bind-mount a folder read-only");
    // The same folder passed a few lines earlier, so the changed answer comes from the mount and
    // not from its permissions.
    QVERIFY(!ProgramFolders::isWritableFolder(bin()));
    const ProgramFolders folders = ProgramFolders::choose(
        bin() + "/pindor", ProgramFolders::isWritableFolder(bin()), environment());
    QVERIFY(folders.isPerUser());
    QCOMPARE(folders.deliveredFolder(), bin());
    QVERIFY(folders.prepare());
    // The delivered files are still read from the read-only folder; only the working copy moves to
    // the user's.
    QCOMPARE(readFile(folders.configFile()), readFile(bin() + "/cxauto.xdv"));
}

PINDOR_TEST_GUILESS_MAIN(TestProgramFolders)
#include "tst_programfolders.moc"
