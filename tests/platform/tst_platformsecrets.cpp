// Protected secrets, the data folder and the single-instance guard: the
// parts of the platform layer that need no display.
#include "TestRunner.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The braces pick the iterator-pair constructor, since pointers don't convert to uint8_t. Zero
// bytes inside the data are kept.
std::vector<uint8_t> bytes(const QByteArray& data)
{
    return {data.begin(), data.end()};
}

// Points the data folder at another place for one scope. Declare it after the QTemporaryDir it
// uses, so that the variable is restored before the folder is deleted.
class DataHome
{
public:
    explicit DataHome(const QString& folder) : m_old(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", folder.toUtf8());
    }
    // A variable that was unset before comes back as empty, which userDataFolder treats the same
    // way, as dataFolderFollowsEnvironment checks.
    ~DataHome() { qputenv("XDG_DATA_HOME", m_old); }

private:
    QByteArray m_old;
};

// Sets or, with a null value, removes one environment variable for a scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* m_name;
    // Tells an unset variable from an empty one, since qgetenv gives an empty array for both.
    bool m_had;
    QByteArray m_old;
};

// Masking a file's permissions with this must leave nothing if only the owner has access.
const QFile::Permissions kNotOwner = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// A valid key as the program writes it, then given the asked permissions.
bool writeKey(const QString& dataFolder, const QByteArray& key, QFile::Permissions permissions)
{
    QDir().mkpath(dataFolder);
    QFile file(dataFolder + "/secret.key");
    // The steps run left to right and stop at the first failure. An empty key passes too, because
    // 0 bytes written equals its size. Setting the permissions explicitly makes them independent
    // of the umask.
    return file.open(QIODevice::WriteOnly) && file.write(key) == key.size() &&
           file.setPermissions(permissions);
}

} // namespace

// The tests share one platform object but give it different folders through environment variables.
// This works because the platform looks at the environment on each call; a folder remembered from
// an earlier test would break the later ones.
class TestPlatformSecrets : public QObject
{
    Q_OBJECT

private slots:
    void protectRoundTrip_data();
    void protectRoundTrip();
    void otherKeyDoesNotUnprotect();
    void plainBytesAreToldApart_data();
    void plainBytesAreToldApart();
    void tamperedBlobFails();
    void dataFolderFollowsEnvironment();
    void secondInstanceIsRefused();
    void dataFolderIsPrivate();
    void unsafeKeyIsNotUsed_data();
    void unsafeKeyIsNotUsed();
    void lockWithoutRuntimeFolderIsInDataFolder();
    void badTempFolderStillStarts();
    void unopenableLockStillStarts_data();
    void unopenableLockStillStarts();

private:
    QProcess* startHolder(const QString& key, const QString& runtimeDir);
    platform::Platform& m_platform = platform::instance();
};

void TestPlatformSecrets::protectRoundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ascii") << QByteArray("s3cret-Pass");
    QTest::newRow("utf8") << QString::fromUtf8("密码 ünd 😀").toUtf8();
    QTest::newRow("long") << QByteArray(5000, 'q');
}

void TestPlatformSecrets::protectRoundTrip()
{
    QFETCH(QByteArray, plain);
    QTemporaryDir home;
    DataHome env(home.path());
    const auto blob = m_platform.protect(bytes(plain));
    QVERIFY(blob.has_value());
    QVERIFY(m_platform.isProtected(*blob));
    // Every array contains the empty one, so the check that the plain text is not visible in the
    // blob would fail for the empty row.
    if (!plain.isEmpty())
        QVERIFY(
            !QByteArray(reinterpret_cast<const char*>(blob->data()), blob->size()).contains(plain));
    const auto back = m_platform.unprotect(*blob);
    QVERIFY(back.has_value());
    QCOMPARE(*back, bytes(plain));

    QFile key(home.path() + "/PindorS/secret.key");
    QVERIFY(key.exists());
    // The key was created by protect itself, so this checks the permissions it chose, not ones set
    // by the test.
    QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

void TestPlatformSecrets::otherKeyDoesNotUnprotect()
{
    QTemporaryDir first;
    QTemporaryDir second;
    // Declared outside the block so that the blob survives the switch from the first data folder
    // to the second.
    std::optional<std::vector<uint8_t>> blob;
    {
        DataHome env(first.path());
        blob = m_platform.protect(bytes("hidden"));
    }
    QVERIFY(blob.has_value());
    DataHome env(second.path());
    // Here the second folder has no key yet. The same call is repeated below once a key exists
    // there, so both a missing key and a different key must fail.
    QVERIFY(!m_platform.unprotect(*blob).has_value());
    // A key of its own is made there only when something is protected.
    QVERIFY(m_platform.protect(bytes("x")).has_value());
    QVERIFY(!m_platform.unprotect(*blob).has_value());
}

void TestPlatformSecrets::plainBytesAreToldApart_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("password") << QByteArray("hunter2");
    // The four magic bytes are not enough to count as protected, nor are they with three more
    // bytes. A password that happens to start with them is still treated as plain.
    QTest::newRow("magic alone") << QByteArray("PDP1");
    QTest::newRow("magic and short tail") << QByteArray("PDP1abc");
}

void TestPlatformSecrets::plainBytesAreToldApart()
{
    QFETCH(QByteArray, data);
    QTemporaryDir home;
    DataHome env(home.path());
    QVERIFY(!m_platform.isProtected(bytes(data)));
    QVERIFY(!m_platform.unprotect(bytes(data)).has_value());
}

void TestPlatformSecrets::tamperedBlobFails()
{
    QTemporaryDir home;
    DataHome env(home.path());
    auto blob = m_platform.protect(bytes("untouched"));
    QVERIFY(blob.has_value());
    // Flips one bit of the last byte and leaves the magic and the length alone. The blob is
    // therefore still recognised by its form, and only unprotect can notice the change.
    blob->back() ^= 0x01;
    QVERIFY(m_platform.isProtected(*blob));
    QVERIFY(!m_platform.unprotect(*blob).has_value());
}

// Checks the order of the sources: XDG_DATA_HOME first, then HOME with .local/share, then an empty
// result. The folders don't exist, so the path must be worked out without looking at the disk.
void TestPlatformSecrets::dataFolderFollowsEnvironment()
{
    const QByteArray oldHome = qgetenv("HOME");
    {
        DataHome env(QStringLiteral("/some/where"));
        QCOMPARE(m_platform.userDataFolder(), std::string("/some/where/PindorS"));
    }
    {
        // Braces are needed: with parentheses this would declare a function and leave the variable
        // unchanged.
        DataHome env{QString()};
        qputenv("HOME", "/home/someone");
        QCOMPARE(m_platform.userDataFolder(), std::string("/home/someone/.local/share/PindorS"));
        qunsetenv("HOME");
        QVERIFY(m_platform.userDataFolder().empty());
    }
    qputenv("HOME", oldHome);
}

// Runs the holder program with its own runtime folder. It returns before the program is up, so
// callers must wait for its output or its end. The process belongs to the test object and is
// deleted with it.
QProcess* TestPlatformSecrets::startHolder(const QString& key, const QString& runtimeDir)
{
    auto* process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    process->setProcessEnvironment(env);
    // The holder is looked for beside the test executable, so both must be built into the same
    // folder.
    process->start(QCoreApplication::applicationDirPath() + "/pindor_instanceholder", {key});
    return process;
}

void TestPlatformSecrets::secondInstanceIsRefused()
{
    QTemporaryDir runtime;
    const QString key = QStringLiteral("pindor");
    QProcess* first = startHolder(key, runtime.path());
    QVERIFY2(first->waitForStarted(), qPrintable(first->errorString()));
    // The line arrives only after the holder has its guard, so waiting for it ensures the second
    // process starts too late to win.
    QTRY_VERIFY(first->canReadLine());
    QCOMPARE(first->readLine(), QByteArray("held\n"));

    QProcess* second = startHolder(key, runtime.path());
    // A holder that gets the guard never exits by itself, so a second one that wrongly succeeded
    // would run into this timeout.
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 3);
    QCOMPARE(second->readAllStandardOutput().trimmed(), QByteArray("busy"));
    QCOMPARE(first->state(), QProcess::Running);

    // A copy that was killed outright must not block the next start.
    first->kill();
    // Waits for the process to be gone, so that its lock has been released before the third one
    // asks for it.
    QVERIFY(first->waitForFinished(10000));
    QProcess* third = startHolder(key, runtime.path());
    QTRY_VERIFY(third->canReadLine());
    QCOMPARE(third->readLine(), QByteArray("held\n"));
    third->kill();
    QVERIFY(third->waitForFinished(10000));
}

void TestPlatformSecrets::dataFolderIsPrivate()
{
    QTemporaryDir home;
    DataHome env(home.path());
    // Called for its side effect: protecting something creates the data folder and the key.
    QVERIFY(m_platform.protect(bytes("x")).has_value());
    QCOMPARE(QFileInfo(home.path() + "/PindorS").permissions() & kNotOwner, QFile::Permissions());
}

// Each row breaks one condition. The first two have 32 bytes but let someone besides the owner
// read; the other three are private to the owner but have 16, 33 and 0 bytes.
void TestPlatformSecrets::unsafeKeyIsNotUsed_data()
{
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QFile::Permissions>("permissions");
    QTest::newRow("group may read") << QByteArray(32, 'k') << (owner | QFile::ReadGroup);
    QTest::newRow("others may read") << QByteArray(32, 'k') << (owner | QFile::ReadOther);
    QTest::newRow("short") << QByteArray(16, 'k') << owner;
    QTest::newRow("long") << QByteArray(33, 'k') << owner;
    QTest::newRow("empty") << QByteArray() << owner;
}

// Such a key is left as it is and no password is sealed with it.
void TestPlatformSecrets::unsafeKeyIsNotUsed()
{
    QFETCH(QByteArray, key);
    QFETCH(QFile::Permissions, permissions);
    QTemporaryDir home;
    DataHome env(home.path());
    const QString folder = home.path() + "/PindorS";
    QVERIFY(writeKey(folder, key, permissions));

    QVERIFY(!m_platform.protect(bytes("s3cret-Pass")).has_value());
    QFile file(folder + "/secret.key");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Failing is not enough: the file must not be replaced either, since a new key could not open
    // anything sealed with the old one.
    QCOMPARE(file.readAll(), key);
}

void TestPlatformSecrets::lockWithoutRuntimeFolderIsInDataFolder()
{
    QTemporaryDir home;
    QTemporaryDir temp;
    // The null array removes the variable, which rules out the runtime folder as the place for the
    // lock.
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    ScopedEnv tempFolder("TMPDIR", temp.path().toUtf8());
    DataHome env(home.path());
    // Someone else got to the shared temp folder first.
    const QByteArray squatted = (temp.path() + "/pindor.lock").toUtf8();
    // A flock lock belongs to the opened file, not to the process, so this descriptor would block
    // the guard even from within the same process if the guard used the temp folder.
    const int squatter = ::open(squatted.constData(), O_RDWR | O_CREAT, 0644);
    QVERIFY(squatter >= 0);
    QCOMPARE(::flock(squatter, LOCK_EX | LOCK_NB), 0);

    const auto guard = m_platform.acquireSingleInstance("pindor");
    ::close(squatter);
    // The guard stays alive to the end of the test; that is why the second request at the bottom
    // gets nothing.
    QVERIFY(guard);
    QVERIFY(guard->isHeld());
    QVERIFY(QFileInfo(home.path() + "/PindorS/pindor.lock").isFile());
    QCOMPARE(QFileInfo(home.path() + "/PindorS").permissions() & kNotOwner, QFile::Permissions());
    // The lock there is the one that counts.
    QVERIFY(!m_platform.acquireSingleInstance("pindor"));
}

// With neither runtime nor data folder, the temp folder; a bad TMPDIR means /tmp.
void TestPlatformSecrets::badTempFolderStillStarts()
{
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    ScopedEnv dataHome("XDG_DATA_HOME", QByteArray());
    ScopedEnv home("HOME", QByteArray());
    ScopedEnv tempFolder("TMPDIR", "/nonexistent/pindor-test");
    // This lock lands in the real /tmp, so the process id keeps parallel test runs from blocking
    // one another.
    const std::string key = "pindor-tmpcheck-" + std::to_string(QCoreApplication::applicationPid());
    const QString lockFile = QStringLiteral("/tmp/%1.lock").arg(QString::fromStdString(key));
    // Declared before the guard and therefore run after it: the lock is released first, then its
    // file is removed.
    auto removeLock = qScopeGuard([&] { QFile::remove(lockFile); });

    const auto guard = m_platform.acquireSingleInstance(key);
    QVERIFY(guard);
    QVERIFY(guard->isHeld());
    QVERIFY(QFileInfo(lockFile).isFile());
}

void TestPlatformSecrets::unopenableLockStillStarts_data()
{
    QTest::addColumn<bool>("symlink");
    QTest::newRow("link planted at the lock") << true;
    QTest::newRow("folder in the lock's place") << false;
}

// Not "another copy runs": the start goes on without the lock.
void TestPlatformSecrets::unopenableLockStillStarts()
{
    QFETCH(bool, symlink);
    QTemporaryDir runtimeFolder;
    ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeFolder.path().toUtf8());
    const QString lock = runtimeFolder.path() + "/pindor.lock";
    const QString target = runtimeFolder.path() + "/elsewhere";
    // The link points to a file that doesn't exist. Opening the lock through it would create that
    // file, which the last check would notice. A folder can't be opened for writing at all.
    if (symlink)
        QVERIFY(QFile::link(target, lock));
    else
        QVERIFY(QDir().mkdir(lock));

    const auto guard = m_platform.acquireSingleInstance("pindor");
    QVERIFY(guard);
    // Three results have to be told apart: no guard means another copy runs, a held guard means
    // the lock was taken, and a guard that is not held means that locking was impossible but the
    // start may go on.
    QVERIFY(!guard->isHeld());
    QVERIFY(!QFileInfo::exists(target));
}

PINDOR_TEST_GUILESS_MAIN(TestPlatformSecrets)
#include "tst_platformsecrets.moc"
