// Protected secrets, the data folder and the single-instance guard: the
// parts of the platform layer that need no display.
#include "platform/Platform.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

std::vector<uint8_t> bytes(const QByteArray& data)
{
    return {data.begin(), data.end()};
}

class DataHome
{
public:
    explicit DataHome(const QString& folder) : m_old(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", folder.toUtf8());
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", m_old); }

private:
    QByteArray m_old;
};

} // namespace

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
    if (!plain.isEmpty())
        QVERIFY(
            !QByteArray(reinterpret_cast<const char*>(blob->data()), blob->size()).contains(plain));
    const auto back = m_platform.unprotect(*blob);
    QVERIFY(back.has_value());
    QCOMPARE(*back, bytes(plain));

    QFile key(home.path() + "/PindorS/secret.key");
    QVERIFY(key.exists());
    QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

void TestPlatformSecrets::otherKeyDoesNotUnprotect()
{
    QTemporaryDir first;
    QTemporaryDir second;
    std::optional<std::vector<uint8_t>> blob;
    {
        DataHome env(first.path());
        blob = m_platform.protect(bytes("hidden"));
    }
    QVERIFY(blob.has_value());
    DataHome env(second.path());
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
    blob->back() ^= 0x01;
    QVERIFY(m_platform.isProtected(*blob));
    QVERIFY(!m_platform.unprotect(*blob).has_value());
}

void TestPlatformSecrets::dataFolderFollowsEnvironment()
{
    const QByteArray oldHome = qgetenv("HOME");
    {
        DataHome env(QStringLiteral("/some/where"));
        QCOMPARE(m_platform.userDataFolder(), std::string("/some/where/PindorS"));
    }
    {
        DataHome env{QString()};
        qputenv("HOME", "/home/someone");
        QCOMPARE(m_platform.userDataFolder(), std::string("/home/someone/.local/share/PindorS"));
        qunsetenv("HOME");
        QVERIFY(m_platform.userDataFolder().empty());
    }
    qputenv("HOME", oldHome);
}

QProcess* TestPlatformSecrets::startHolder(const QString& key, const QString& runtimeDir)
{
    auto* process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    process->setProcessEnvironment(env);
    process->start(QCoreApplication::applicationDirPath() + "/pindor_instanceholder", {key});
    return process;
}

void TestPlatformSecrets::secondInstanceIsRefused()
{
    QTemporaryDir runtime;
    const QString key = QStringLiteral("pindor");
    QProcess* first = startHolder(key, runtime.path());
    QVERIFY2(first->waitForStarted(), qPrintable(first->errorString()));
    QTRY_VERIFY(first->canReadLine());
    QCOMPARE(first->readLine(), QByteArray("held\n"));

    QProcess* second = startHolder(key, runtime.path());
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 3);
    QCOMPARE(second->readAllStandardOutput().trimmed(), QByteArray("busy"));
    QCOMPARE(first->state(), QProcess::Running);

    // A copy that was killed outright must not block the next start.
    first->kill();
    QVERIFY(first->waitForFinished(10000));
    QProcess* third = startHolder(key, runtime.path());
    QTRY_VERIFY(third->canReadLine());
    QCOMPARE(third->readLine(), QByteArray("held\n"));
    third->kill();
    QVERIFY(third->waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestPlatformSecrets)
#include "tst_platformsecrets.moc"
