#include "DebugCapture.h"
#include "TestRunner.h"
#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <memory>
#include <utility>
#include <vector>

namespace {

const char kPositionsMode[] = "--positions";

QList<int> currentPositions()
{
    return {G_POSITION_MAIN_X,    G_POSITION_MAIN_Y,    G_POSITION_TIBTN_X, G_POSITION_TIBTN_Y,
            G_POSITION_TICLOSE_X, G_POSITION_TICLOSE_Y, G_POSITION_LIST_X,  G_POSITION_LIST_Y,
            G_POSITION_LIST_W,    G_POSITION_LIST_H};
}

// Every in-memory value, so that two loads can be compared as a whole.
QStringList currentValues()
{
    QStringList values = {QString::number(G_SHOW_SHOWZHI),
                          G_SHOW_QQ,
                          G_SHOW_URL,
                          G_SHOW_TITLE,
                          QString::number(G_SHOW_SHOWDAILI),
                          QString::number(G_MAIN_WAITWIN),
                          QString::number(G_MAIN_SHOWCURSOR),
                          G_MAIL_ADDRESS,
                          G_MAIL_PASSWD,
                          QString::number(G_MAIL_SAVE),
                          QString::number(G_MAIL_CLICKNUM),
                          G_MAIL_CLICKDATE.toString(Qt::ISODate),
                          QString::number(G_MAIN_SHENDIFF),
                          QString::number(G_MAIN_AUTOLOGIN),
                          G_MAIN_LGUSER,
                          G_MAIN_LGPASSWD,
                          G_MAIN_SHOUURL,
                          G_MAIN_LURL,
                          G_MAIN_MOURL,
                          QString::number(G_MAIN_RENEW),
                          QString::number(G_MAIN_DAYLIMIT),
                          QString::number(G_MAIN_RUNMINUTES),
                          ConfigStore::positionGroup(),
                          G_MAIN_INCLUDEWORDS,
                          G_MAIN_EXCLUDEWORDS};
    for (int value : currentPositions())
        values.append(QString::number(value));
    values.append(G_SPECIESLIST);
    values.append(G_DEIDLIST);
    return values;
}

QSize parseSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    return QSize(parts.value(0).toInt(), parts.value(1).toInt());
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Child mode: one load of the positions per size, in order, in a fresh
// process, so the built-in positions remembered in the run are known.
int printPositions(const QString& folder, const QStringList& sizes)
{
    ConfigStore config(nullptr, folder);
    for (const QString& text : sizes) {
        const QSize size = parseSize(text);
        config.setScreenSize(size.width(), size.height());
        config.loadPositions();
    }
    QStringList numbers;
    for (int value : currentPositions())
        numbers.append(QString::number(value));
    QTextStream(stdout) << numbers.join(QLatin1Char(' ')) << '\n';
    return 0;
}

} // namespace

class TestConfigStore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void missingFileIsReported_data();
    void missingFileIsReported();
    void presentFileMakesTheStore();

    void builtInPositions_data();
    void builtInPositions();
    void positionGroupFollowsTheResolution();
    void screenSizeComesFromTheDesktop();

    void readList_data();
    void readList();
    void writtenEntryKeepsItsCommas();
    void chosenCategoriesReplaceTheGroup();
    void storeWritesFileAndMemory();
    void storePasswordKeepsOnlyTheSealedForm();
    void settingsChangedIsAnnounced();

    void base64Text_data();
    void base64Text();
    void oldPlainPassword_data();
    void oldPlainPassword();
    void emptyAndForeignPasswords();

    void emptyTitleIsReadAgain();
    void textValueReadAsWritten_data();
    void textValueReadAsWritten();
    void badInput_data();
    void badInput();
    void deliveredFileMatchesDefaults();
    void locateAndFastKeys_data();
    void locateAndFastKeys();
    void dayLimit_data();
    void dayLimit();
    void filterWords_data();
    void filterWords();

private:
    QString writeConfig(const QByteArray& content);
    QString configPath() const { return m_dir->filePath(G_CONFIGFILE); }
    int runChild(const QStringList& arguments, QByteArray* out, QByteArray* err = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConfigStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The title is kept between loads; every test starts from a fresh run's state.
    G_SHOW_TITLE.clear();
}

QString TestConfigStore::writeConfig(const QByteArray& content)
{
    QFile file(configPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return file.fileName();
}

int TestConfigStore::runChild(const QStringList& arguments, QByteArray* out, QByteArray* err)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), TestRunner::childArguments(arguments));
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        return -1000;
    }
    *out = child.readAllStandardOutput();
    if (err)
        *err = child.readAllStandardError();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2000;
}

void TestConfigStore::missingFileIsReported_data()
{
    QTest::addColumn<bool>("folderInPlace");
    QTest::newRow("no file") << false;
    QTest::newRow("a folder where the file must be") << true;
}

// The store says so and the process goes on: ending the run is the window's part.
void TestConfigStore::missingFileIsReported()
{
    QFETCH(bool, folderInPlace);
    if (folderInPlace)
        QVERIFY(QDir(m_dir->path()).mkdir(G_CONFIGFILE));

    ConfigStore config(nullptr, m_dir->path());
    QVERIFY(!config.isPresent());
    QCOMPARE(G_CONFIG, &config);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestConfigStore::presentFileMakesTheStore()
{
    QVERIFY(!writeConfig("[main]\nlurl=https://login.example/\n").isEmpty());
    G_SPECIESLIST = QStringList{QStringLiteral("old")};
    G_DEIDLIST = QStringList{QStringLiteral("old")};
    G_MAIN_LURL = QStringLiteral("https://old.example/");
    {
        ConfigStore config(nullptr, m_dir->path());
        QCOMPARE(config.configFile(), m_dir->path() + QStringLiteral("/cxauto.xdv"));
        QCOMPARE(G_CONFIG, &config);
        QVERIFY(G_SPECIESLIST.isEmpty());
        QVERIFY(G_DEIDLIST.isEmpty());
        QVERIFY(G_MAIN_LURL.isEmpty());
        config.loadConfig();
        QCOMPARE(G_MAIN_LURL, QStringLiteral("https://login.example/"));
    }
    QCOMPARE(G_CONFIG, nullptr);
}

void TestConfigStore::builtInPositions_data()
{
    QTest::addColumn<QStringList>("sizes");
    QTest::addColumn<QList<int>>("expected");

    const QList<int> walk = {430, 279, 380, 157};
    const QList<int> unlistedAtStart = QList<int>{815, 585, 632, 576, 884, 306} + walk;
    QTest::newRow("1280x800") << QStringList{"1280x800"}
                              << QList<int>{815, 572, 632, 576, 885, 308} + walk;
    QTest::newRow("1440x900") << QStringList{"1440x900"}
                              << QList<int>{894, 568, 710, 634, 966, 353} + walk;
    QTest::newRow("1600x900") << QStringList{"1600x900"}
                              << QList<int>{974, 554, 795, 622, 966, 353} + walk;
    QTest::newRow("1024x768") << QStringList{"1024x768"}
                              << QList<int>{684, 580, 507, 554, 757, 283} + walk;
    QTest::newRow("listed width, other height") << QStringList{"1280x1024"} << unlistedAtStart;
    QTest::newRow("unlisted") << QStringList{"1920x1080"} << unlistedAtStart;
    QTest::newRow("unlisted after 1440x900")
        << QStringList{"1440x900", "1920x1080"} << QList<int>{894, 568, 710, 634, 884, 306} + walk;
    QTest::newRow("listed width after 1024x768")
        << QStringList{"1024x768", "1280x1024"} << QList<int>{684, 580, 507, 554, 884, 306} + walk;
    QTest::newRow("listed after listed")
        << QStringList{"1600x900", "1280x800"} << QList<int>{815, 572, 632, 576, 885, 308} + walk;
}

void TestConfigStore::builtInPositions()
{
    QFETCH(QStringList, sizes);
    QFETCH(QList<int>, expected);
    // Groups of other resolutions must not be taken for the current one.
    QVERIFY(!writeConfig("[postion800600]\nmain_x=1\nzhi_x=2\n[postion1280]\nmain_x=3\n"
                         "[postion800]\nmain_x=4\n")
                 .isEmpty());

    QByteArray out;
    const int code =
        runChild(QStringList{QLatin1String(kPositionsMode), m_dir->path()} + sizes, &out);

    QCOMPARE(code, 0);
    QList<int> positions;
    for (const QByteArray& number : out.trimmed().split(' '))
        positions.append(number.toInt());
    QCOMPARE(positions, expected);
}

void TestConfigStore::positionGroupFollowsTheResolution()
{
    const QString file = writeConfig("[postion1280800]\nmain_x=11\nmain_y=12\nzhi_w=13\n"
                                     "[postion1440900]\ntibtn_x=21\nticlose_y=22\n");
    QVERIFY(!file.isEmpty());
    const QByteArray before = readAll(file);
    ConfigStore config(nullptr, m_dir->path());
    const QList<int> small = {11, 12, 632, 576, 885, 308, 430, 279, 13, 157};

    config.setScreenSize(1280, 800);
    config.loadConfig();
    QCOMPARE(currentPositions(), small);
    QCOMPARE(ConfigStore::positionKey(QStringLiteral("main_x")),
             QStringLiteral("postion1280800/main_x"));

    config.setScreenSize(1440, 900);
    config.loadConfig();
    QCOMPARE(currentPositions(), (QList<int>{894, 568, 21, 634, 966, 22, 430, 279, 380, 157}));
    QCOMPARE(ConfigStore::positionGroup(), QStringLiteral("postion1440900"));

    config.setScreenSize(1280, 800);
    config.loadConfig();
    QCOMPARE(currentPositions(), small);
    QCOMPARE(readAll(file), before);
}

void TestConfigStore::screenSizeComesFromTheDesktop()
{
    QVERIFY(!writeConfig("").isEmpty());
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QSize desktop = screen->virtualGeometry().size();
    ConfigStore config(nullptr, m_dir->path());

    config.setScreenSize(desktop.width() + 7, desktop.height() + 5);
    config.loadPositions();
    QCOMPARE(G_POSITION_WIDTH, desktop.width() + 7);

    config.setScreenSize(0, 0);
    config.loadPositions();
    QCOMPARE(QSize(G_POSITION_WIDTH, G_POSITION_HEIGHT), desktop);
}

void TestConfigStore::readList_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("stops at the first missing key")
        << QByteArray("[species]\ntypename0=a\ntypename1=b\ntypename2=c\ntypename5=f\n")
        << QStringList{"a", "b", "c"};
    QTest::newRow("stops at an empty value")
        << QByteArray("[species]\ntypename0=a\ntypename1=\ntypename2=c\n") << QStringList{"a"};
    QTest::newRow("unquoted commas give several")
        << QByteArray("[species]\ntypename0=a, b\ntypename1=c\n") << QStringList{"a", "b", "c"};
    QTest::newRow("quoted text gives one")
        << QByteArray("[species]\ntypename0=\"a, b\"\n") << QStringList{"a, b"};
    QTest::newRow("empty parts are skipped")
        << QByteArray("[species]\ntypename0=a,,b\n") << QStringList{"a", "b"};
    QTest::newRow("empty first part stops")
        << QByteArray("[species]\ntypename0=,a\n") << QStringList{};
    QTest::newRow("no key at all") << QByteArray("[species]\ntypename1=b\n") << QStringList{};
}

void TestConfigStore::readList()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    const QString file = writeConfig(content);
    QVERIFY(!file.isEmpty());

    QStringList list{QStringLiteral("left from before")};
    ConfigStore::readList(list, file, QStringLiteral("species/typename"));
    QCOMPARE(list, expected);
}

void TestConfigStore::writtenEntryKeepsItsCommas()
{
    const QString file = writeConfig("");
    QVERIFY(!file.isEmpty());
    const QString entry = QStringLiteral("女装&1^裙子&11,上衣&12,");
    ConfigStore::writeValue(file, QStringLiteral("species/typename0"), entry);

    QStringList list;
    ConfigStore::readList(list, file, QStringLiteral("species/typename"));
    QCOMPARE(list, QStringList{entry});
}

void TestConfigStore::chosenCategoriesReplaceTheGroup()
{
    const QString file = writeConfig("[main]\nwaitwin=3\n[deid]\nid0=old0\nid1=old1\nid2=old2\n"
                                     "id3=old3\nid9=old9\n[deidx]\nid0=keep\n");
    QVERIFY(!file.isEmpty());

    ConfigStore config(nullptr, m_dir->path());
    const QStringList chosen = {QStringLiteral("裙子&11"), QStringLiteral("上衣&12")};
    ConfigStore::storeList(QStringLiteral("deid/id"), G_DEIDLIST, chosen);
    QCOMPARE(G_DEIDLIST, chosen);

    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("deid"));
    QCOMPARE(settings.allKeys(), (QStringList{"id0", "id1"}));
    settings.endGroup();
    QCOMPARE(settings.value(QStringLiteral("main/waitwin")).toString(), QStringLiteral("3"));
    QCOMPARE(settings.value(QStringLiteral("deidx/id0")).toString(), QStringLiteral("keep"));

    config.loadConfig();
    QCOMPARE(G_DEIDLIST, chosen);
}

// Each kind of value: the file holds its stored form, memory the value, and
// the next load reads back the same.
void TestConfigStore::storeWritesFileAndMemory()
{
    QVERIFY(!writeConfig("[main]\nwaitwin=3\n").isEmpty());
    ConfigStore config(nullptr, m_dir->path());
    config.setScreenSize(1280, 800);
    config.loadConfig();

    const QString buyer = QStringLiteral("买家");
    const QDate day(2024, 3, 10);
    ConfigStore::store(QStringLiteral("main/waitwin"), G_MAIN_WAITWIN, 9);
    ConfigStore::store(ConfigStore::positionKey(QStringLiteral("zhi_w")), G_POSITION_LIST_W, 377);
    ConfigStore::store(QStringLiteral("main/lguser"), G_MAIN_LGUSER, buyer,
                       ConfigStore::encodeBase64Text(buyer));
    ConfigStore::store(QStringLiteral("mail/clickdate"), G_MAIL_CLICKDATE, day,
                       day.toString(QStringLiteral("yyyy-MM-dd")));

    QCOMPARE(G_MAIN_WAITWIN.load(), 9);
    QCOMPARE(G_POSITION_LIST_W.load(), 377);
    QCOMPARE(G_MAIN_LGUSER, buyer);
    QCOMPARE(G_MAIL_CLICKDATE, day);
    const QSettings file(configPath(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("main/waitwin")).toString(), QStringLiteral("9"));
    QCOMPARE(file.value(QStringLiteral("postion1280800/zhi_w")).toString(), QStringLiteral("377"));
    QCOMPARE(file.value(QStringLiteral("main/lguser")).toString(), QStringLiteral("5Lmw5a62"));
    QCOMPARE(file.value(QStringLiteral("mail/clickdate")).toString(), QStringLiteral("2024-03-10"));

    const QStringList afterStore = currentValues();
    config.loadConfig();
    QCOMPARE(currentValues(), afterStore);
}

void TestConfigStore::storePasswordKeepsOnlyTheSealedForm()
{
    QVERIFY(!writeConfig("[main]\nlgpasswd=old\n").isEmpty());
    ConfigStore config(nullptr, m_dir->path());
    QVERIFY(ConfigStore::storePassword(QStringLiteral("main/lgpasswd"), G_MAIN_LGPASSWD,
                                       QStringLiteral("geheim"), QStringLiteral("geheim")));
    QCOMPARE(G_MAIN_LGPASSWD, QStringLiteral("geheim"));
    const QString inFile = QSettings(configPath(), QSettings::IniFormat)
                               .value(QStringLiteral("main/lgpasswd"))
                               .toString();
    QVERIFY(!inFile.contains(QStringLiteral("geheim")));
    QVERIFY(!QString::fromUtf8(readAll(configPath())).contains(QStringLiteral("geheim")));
    QCOMPARE(ConfigStore::passwordFrom(inFile), QStringLiteral("geheim"));
}

void TestConfigStore::settingsChangedIsAnnounced()
{
    QVERIFY(!writeConfig("[main]\nwaitwin=3\n").isEmpty());
    ConfigStore config(nullptr, m_dir->path());
    QSignalSpy changed(&config, &ConfigStore::sigSettingsChanged);
    ConfigStore::store(QStringLiteral("main/waitwin"), G_MAIN_WAITWIN, 5);
    QCOMPARE(changed.count(), 0);
    config.announceSettingsChanged();
    QCOMPARE(changed.count(), 1);
}

void TestConfigStore::base64Text_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QStringLiteral("ODAwMTAwMjAw") << QStringLiteral("800100200");
    QTest::newRow("stray characters skipped")
        << QStringLiteral("OD*Aw MTA!wMj\u00e4Aw") << QStringLiteral("800100200");
    QTest::newRow("utf-8 text") << QStringLiteral("55So5oi3") << QStringLiteral("用户");
    QTest::newRow("empty") << QString() << QString();
}

void TestConfigStore::base64Text()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(ConfigStore::decodeBase64Text(stored), expected);
    QCOMPARE(ConfigStore::decodeBase64Text(ConfigStore::encodeBase64Text(expected)), expected);

    const QString file = writeConfig("");
    QVERIFY(!file.isEmpty());
    ConfigStore::writeValue(file, QStringLiteral("main/lguser"), stored);
    ConfigStore::writeValue(file, QStringLiteral("mail/address"), stored);
    ConfigStore config(nullptr, m_dir->path());
    config.loadConfig();
    QCOMPARE(G_MAIN_LGUSER, expected);
    QCOMPARE(G_MAIL_ADDRESS, expected);
}

void TestConfigStore::oldPlainPassword_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");
    QTest::newRow("login") << QStringLiteral("main/lgpasswd") << QStringLiteral("s3cret-Pass");
    QTest::newRow("mail") << QStringLiteral("mail/passwd") << QStringLiteral("pässwort 密码");
}

void TestConfigStore::oldPlainPassword()
{
    QFETCH(QString, key);
    QFETCH(QString, password);
    const auto inMemory = [&key] {
        return key == QLatin1String("mail/passwd") ? G_MAIL_PASSWD : G_MAIN_LGPASSWD;
    };
    const QString plainBase64 = QString::fromLatin1(password.toUtf8().toBase64());
    const QString file = writeConfig("");
    QVERIFY(!file.isEmpty());
    ConfigStore::writeValue(file, key, plainBase64);

    auto capture = std::make_unique<DebugCapture>(DebugCapture::AllMessages);
    ConfigStore config(nullptr, m_dir->path());
    config.loadConfig();
    const QString readFromOldFile = inMemory();
    ConfigStore::writeValue(file, key, ConfigStore::protectedText(readFromOldFile));
    config.loadConfig();
    const QStringList messages = DebugCapture::lines();
    capture.reset();

    QCOMPARE(readFromOldFile, password);
    QCOMPARE(inMemory(), password);
    const QString stored = QSettings(file, QSettings::IniFormat).value(key).toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(stored != plainBase64);
    const QByteArray blob = QByteArray::fromBase64(stored.toLatin1());
    QVERIFY(platform::instance().isProtected(std::vector<uint8_t>(blob.begin(), blob.end())));
    const QByteArray content = readAll(file);
    QVERIFY(!content.contains(password.toUtf8()));
    QVERIFY(!content.contains(plainBase64.toLatin1()));
    for (const QString& message : messages)
        QVERIFY2(!message.contains(password), "a password reached the debug output");
}

void TestConfigStore::emptyAndForeignPasswords()
{
    QCOMPARE(ConfigStore::protectedText(QString()), QString());
    QCOMPARE(ConfigStore::passwordFrom(QString()), QString());

    // A blob sealed under another user's key is not a password.
    QTemporaryDir otherUser;
    QVERIFY(otherUser.isValid());
    const QByteArray ownData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", otherUser.path().toUtf8());
    const QString foreign = ConfigStore::protectedText(QStringLiteral("someone else"));
    qputenv("XDG_DATA_HOME", ownData);
    QVERIFY(!foreign.isEmpty());

    QCOMPARE(ConfigStore::passwordFrom(foreign), QString());
    QCOMPARE(ConfigStore::passwordFrom(ConfigStore::protectedText(QStringLiteral("mine"))),
             QStringLiteral("mine"));
}

void TestConfigStore::emptyTitleIsReadAgain()
{
    const QString file = writeConfig("[show]\ntitle=\n");
    QVERIFY(!file.isEmpty());
    ConfigStore config(nullptr, m_dir->path());

    config.loadConfig();
    QCOMPARE(G_SHOW_TITLE, QString());
    config.loadConfig();
    QCOMPARE(G_SHOW_TITLE, QString());

    ConfigStore::writeValue(file, QStringLiteral("show/title"), QStringLiteral("Erster Titel"));
    config.loadConfig();
    QCOMPARE(G_SHOW_TITLE, QStringLiteral("Erster Titel"));

    ConfigStore::writeValue(file, QStringLiteral("show/title"), QStringLiteral("Zweiter Titel"));
    config.loadConfig();
    QCOMPARE(G_SHOW_TITLE, QStringLiteral("Erster Titel"));
}

void TestConfigStore::badInput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("waitwin");
    QTest::addColumn<int>("shendiff");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("mainX");
    QTest::addColumn<QDate>("clickdate");
    QTest::addColumn<QStringList>("species");

    const QString title = QStringLiteral("PindorV5.4.2");
    static const char kStrayBytes[] = "\xff\xfe\x00\x01\x80junk\n[show]\ntitle=T\n[x]\ny=\xc3\x28\n"
                                      "[main]\nshendiff=7\n";
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(static_cast<char>(i));

    QTest::newRow("empty file") << QByteArray() << 6 << 1000 << title << 815 << QDate()
                                << QStringList();
    QTest::newRow("no numbers")
        << QByteArray("[main]\nwaitwin=abc\nshendiff=12x\n[postion1280800]\nmain_x=left\n"
                      "[mail]\nclickdate=someday\n")
        << 0 << 0 << title << 0 << QDate() << QStringList();
    QTest::newRow("huge numbers")
        << QByteArray("[main]\nwaitwin=99999999999999999999\nshendiff=-2147483649\n"
                      "[postion1280800]\nmain_x=4294967299\n[mail]\nclickdate=99999-99-99\n")
        << 0 << 0 << title << 0 << QDate() << QStringList();
    QTest::newRow("broken lines before a good group")
        << QByteArray("noequals\n=5\n[\n[]\n]]]\n[main]\nwaitwin=3\n") << 3 << 1000 << title << 815
        << QDate() << QStringList();
    QTest::newRow("unterminated quote swallows the rest")
        << QByteArray("[show]\ntitle=\"open\n[main]\nwaitwin=3\n") << 6 << 1000
        << QStringLiteral("open\n[main]\nwaitwin=3\n") << 815 << QDate() << QStringList();
    QTest::newRow("stray bytes") << QByteArray(kStrayBytes, sizeof(kStrayBytes) - 1) << 6 << 7
                                 << QStringLiteral("T") << 815 << QDate() << QStringList();
    QTest::newRow("every byte value")
        << everyByte << 6 << 1000 << title << 815 << QDate() << QStringList();
    QTest::newRow("missing groups")
        << QByteArray("[species]\ntypename0=a\n[mail]\nclickdate=2024-05-01\n") << 6 << 1000
        << title << 815 << QDate(2024, 5, 1) << QStringList{"a"};
}

void TestConfigStore::badInput()
{
    QFETCH(QByteArray, content);
    QFETCH(int, waitwin);
    QFETCH(int, shendiff);
    QFETCH(QString, title);
    QFETCH(int, mainX);
    QFETCH(QDate, clickdate);
    QFETCH(QStringList, species);
    QVERIFY(!writeConfig(content).isEmpty());

    ConfigStore config(nullptr, m_dir->path());
    config.setScreenSize(1280, 800);
    config.loadConfig();

    QCOMPARE(G_MAIN_WAITWIN.load(), waitwin);
    QCOMPARE(G_MAIN_SHENDIFF.load(), shendiff);
    QCOMPARE(G_SHOW_TITLE, title);
    QCOMPARE(G_POSITION_MAIN_X.load(), mainX);
    QCOMPARE(G_MAIL_CLICKDATE, clickdate);
    QCOMPARE(G_SPECIESLIST, species);
    QCOMPARE(G_MAIN_LURL, QStringLiteral("https://login.taobao.com/member/login.jhtml"));
}

void TestConfigStore::textValueReadAsWritten_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("value");
    QTest::newRow("unquoted comma") << QByteArray("url=a,b") << QStringLiteral("a,b");
    QTest::newRow("blank after the comma")
        << QByteArray("url=http://x.example/?a=1, b") << QStringLiteral("http://x.example/?a=1, b");
    QTest::newRow("blanks around commas")
        << QByteArray("url=a , b,,c") << QStringLiteral("a , b,,c");
    QTest::newRow("quoted") << QByteArray("url=\"a,b\"") << QStringLiteral("a,b");
    QTest::newRow("no comma") << QByteArray("url=https://pindor.example.org/x")
                              << QStringLiteral("https://pindor.example.org/x");
}

// A text key gives back exactly what the file holds, commas and blanks included.
void TestConfigStore::textValueReadAsWritten()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, value);
    QVERIFY(!writeConfig("[main]\nwaitwin=3\n[show]\n" + line + "\n[mail]\nsave=1\n").isEmpty());
    ConfigStore config(nullptr, m_dir->path());
    config.setScreenSize(1280, 800);
    config.loadConfig();
    QCOMPARE(G_SHOW_URL, value);
}

void TestConfigStore::deliveredFileMatchesDefaults()
{
    const QString delivered = QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv");
    const QStringList keys = {
        "show/showzhi",  "show/qq",         "show/url",      "show/title",     "show/showdaili",
        "main/waitwin",  "main/showcursor", "mail/address",  "mail/passwd",    "mail/save",
        "mail/clicknum", "mail/clickdate",  "main/shendiff", "main/autologin", "main/lguser",
        "main/lgpasswd", "main/shouurl",    "main/lurl",     "main/mourl",     "main/renew",
        "main/daylimit", "main/runminutes"};
    const QStringList present = QSettings(delivered, QSettings::IniFormat).allKeys();
    for (const QString& key : keys)
        QVERIFY2(present.contains(key), qPrintable(key));

    QTemporaryDir emptyFolder;
    QVERIFY(emptyFolder.isValid());
    QFile empty(emptyFolder.filePath(G_CONFIGFILE));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(QFile::copy(delivered, configPath()));

    ConfigStore withoutKeys(nullptr, emptyFolder.path());
    ConfigStore shipped(nullptr, m_dir->path());
    const QStringList sizes = {"1024x768", "1280x800", "1440x900", "1600x900", "1920x1080"};
    for (const QString& size : sizes) {
        const QSize screen = parseSize(size);
        withoutKeys.setScreenSize(screen.width(), screen.height());
        shipped.setScreenSize(screen.width(), screen.height());
        G_SHOW_TITLE.clear();
        withoutKeys.loadConfig();
        const QStringList defaults = currentValues();
        G_SHOW_TITLE.clear();
        shipped.loadConfig();
        QCOMPARE(currentValues(), defaults);
    }
    QCOMPARE(G_SHOW_QQ, QStringLiteral("800100200"));
    QVERIFY(G_MAIN_MOURL.contains(QLatin1String("%speid%")));
    QVERIFY(G_MAIN_MOURL.contains(QLatin1String("%pageid%")));
}

void TestConfigStore::locateAndFastKeys_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("locate");
    QTest::addColumn<int>("fast");

    QFile delivered(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"));
    QVERIFY(delivered.open(QIODevice::ReadOnly));
    QTest::newRow("delivered file") << delivered.readAll() << 1 << 0;
    QTest::newRow("older file without the keys") << QByteArray("[main]\nwaitwin=6\n") << 0 << 0;
    QTest::newRow("both switched") << QByteArray("[main]\nlocate=0\nfast=1\n") << 0 << 1;
    QTest::newRow("no numbers") << QByteArray("[main]\nlocate=yes\nfast=on\n") << 0 << 0;
}

// The two keys are read by every load; a file without them keeps the
// configured positions and the written pacing.
void TestConfigStore::locateAndFastKeys()
{
    QFETCH(QByteArray, content);
    QFETCH(int, locate);
    QFETCH(int, fast);
    QVERIFY(!writeConfig(content).isEmpty());
    G_MAIN_LOCATE = 7;
    G_MAIN_FAST = 7;
    ConfigStore config(nullptr, m_dir->path());
    config.setScreenSize(1280, 800);
    config.loadConfig();
    QCOMPARE(G_MAIN_LOCATE.load(), locate);
    QCOMPARE(G_MAIN_FAST.load(), fast);
}

void TestConfigStore::dayLimit_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("runMinutes");

    QFile delivered(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"));
    QVERIFY(delivered.open(QIODevice::ReadOnly));
    QTest::newRow("delivered file") << delivered.readAll() << 20 << 120;
    QTest::newRow("older file without the key") << QByteArray("[main]\nwaitwin=6\n") << 20 << 120;
    QTest::newRow("set") << QByteArray("[main]\ndaylimit=2\n") << 2 << 120;
    QTest::newRow("zero") << QByteArray("[main]\ndaylimit=0\n") << 20 << 120;
    QTest::newRow("negative") << QByteArray("[main]\ndaylimit=-5\n") << 20 << 120;
    QTest::newRow("no number") << QByteArray("[main]\ndaylimit=many\n") << 20 << 120;
    QTest::newRow("run bound set") << QByteArray("[main]\nrunminutes=45\n") << 20 << 45;
    QTest::newRow("run bound zero") << QByteArray("[main]\nrunminutes=0\n") << 20 << 120;
    QTest::newRow("run bound negative") << QByteArray("[main]\nrunminutes=-1\n") << 20 << 120;
    QTest::newRow("run bound no number") << QByteArray("[main]\nrunminutes=long\n") << 20 << 120;
}

// A limit of none would keep an unattended run on its first account, and a
// run bound of none would let it go on for ever.
void TestConfigStore::dayLimit()
{
    QFETCH(QByteArray, content);
    QFETCH(int, limit);
    QFETCH(int, runMinutes);
    QVERIFY(!writeConfig(content).isEmpty());
    G_MAIN_DAYLIMIT = 7;
    G_MAIN_RUNMINUTES = 7;
    ConfigStore config(nullptr, m_dir->path());
    config.setScreenSize(1280, 800);
    config.loadConfig();
    QCOMPARE(G_MAIN_DAYLIMIT, limit);
    QCOMPARE(G_MAIN_RUNMINUTES, runMinutes);
}

void TestConfigStore::filterWords_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("exclude");

    QFile delivered(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"));
    QVERIFY(delivered.open(QIODevice::ReadOnly));
    QTest::newRow("delivered file") << delivered.readAll() << QString() << QString();
    QTest::newRow("older file without the keys")
        << QByteArray("[main]\nwaitwin=6\n") << QString() << QString();
    QTest::newRow("blanks") << QByteArray("[main]\nincludewords= 陶瓷 玻璃 \nexcludewords=杯\n")
                            << QStringLiteral("陶瓷 玻璃") << QStringLiteral("杯");
    QTest::newRow("commas by hand") << QByteArray("[main]\nincludewords=陶瓷, 玻璃,竹\n")
                                    << QStringLiteral("陶瓷, 玻璃,竹") << QString();
    QTest::newRow("commas as stored")
        << QByteArray("[main]\nexcludewords=\"a,b\"\n") << QString() << QStringLiteral("a,b");
}

// The filter's words are read as the file holds them; what separates them is
// the filter's business.
void TestConfigStore::filterWords()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, include);
    QFETCH(QString, exclude);
    QVERIFY(!writeConfig(content).isEmpty());
    G_MAIN_INCLUDEWORDS = QStringLiteral("left over");
    G_MAIN_EXCLUDEWORDS = QStringLiteral("left over");
    ConfigStore config(nullptr, m_dir->path());
    config.setScreenSize(1280, 800);
    config.loadConfig();
    QCOMPARE(G_MAIN_INCLUDEWORDS, include);
    QCOMPARE(G_MAIN_EXCLUDEWORDS, exclude);
}

namespace {

int runTest(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String(kPositionsMode))
        return printPositions(arguments.at(2), arguments.mid(3));
    TestConfigStore test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

PINDOR_TEST_ENTRY(TestConfigStore, runTest)

#include "tst_configstore.moc"
