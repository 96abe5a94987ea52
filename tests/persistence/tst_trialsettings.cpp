// The settings the sessions read, as the configuration store keeps them: a
// load fills them from the file, and each write through the store changes
// them at once, where a session holding them reads them next.
#include "TestRunner.h"
#include "TestSupport.h"
#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/TrialSettings.h"

#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QStringList kFields = {"loginUrl",         "manualListUrl", "categoryUrlTemplate",
                             "chosenCategories", "dayLimit",      "runMinutes",
                             "autoLogin",        "user",          "password",
                             "includeWords",     "excludeWords",  "itemPrefixes",
                             "listGrid",         "locate",        "fast",
                             "waitWin"};

// One field of `settings`, by its C++ name (one of kFields).
QVariant fieldOf(const TrialSettings& settings, const QString& field)
{
    const QRect& grid = settings.listGrid;
    const QHash<QString, QVariant> fields = {
        {"loginUrl", settings.loginUrl},
        {"manualListUrl", settings.manualListUrl},
        {"categoryUrlTemplate", settings.categoryUrlTemplate},
        {"chosenCategories", settings.chosenCategories},
        {"dayLimit", settings.dayLimit},
        {"runMinutes", settings.runMinutes},
        {"autoLogin", settings.autoLogin},
        {"user", settings.user},
        {"password", settings.password},
        {"includeWords", settings.includeWords},
        {"excludeWords", settings.excludeWords},
        {"itemPrefixes", settings.itemPrefixes},
        {"listGrid", QVariantList{grid.x(), grid.y(), grid.width(), grid.height()}},
        {"locate", settings.locate},
        {"fast", settings.fast},
        {"waitWin", settings.waitWin},
    };
    return fields.value(field);
}

// Writes `key` as the settings dialog and the category picker do: the file
// and the value in memory, through the store.
void writeThroughStore(const QString& key, const QVariant& value)
{
    const QString text = value.toString();
    if (key == QLatin1String("main/lguser")) {
        ConfigStore::store(key, G_MAIN_LGUSER, text, ConfigStore::encodeBase64Text(text));
    } else if (key == QLatin1String("main/lgpasswd")) {
        QVERIFY(ConfigStore::storePassword(key, G_MAIN_LGPASSWD, text, text));
    } else if (key == QLatin1String("deid/id")) {
        ConfigStore::storeList(key, G_DEIDLIST, value.toStringList());
    } else if (key == QLatin1String("zhi_x")) {
        ConfigStore::store(ConfigStore::positionKey(key), G_POSITION_LIST_X, value.toInt());
    } else if (key == QLatin1String("zhi_h")) {
        ConfigStore::store(ConfigStore::positionKey(key), G_POSITION_LIST_H, value.toInt());
    } else if (key == QLatin1String("main/includewords")) {
        ConfigStore::store(key, G_MAIN_INCLUDEWORDS, text);
    } else if (key == QLatin1String("main/excludewords")) {
        ConfigStore::store(key, G_MAIN_EXCLUDEWORDS, text);
    } else {
        const QHash<QString, int*> numbers = {{"main/daylimit", &G_MAIN_DAYLIMIT},
                                              {"main/runminutes", &G_MAIN_RUNMINUTES},
                                              {"main/autologin", &G_MAIN_AUTOLOGIN}};
        const QHash<QString, std::atomic<int>*> atomics = {{"main/locate", &G_MAIN_LOCATE},
                                                           {"main/fast", &G_MAIN_FAST},
                                                           {"main/waitwin", &G_MAIN_WAITWIN}};
        if (numbers.contains(key))
            ConfigStore::store(key, *numbers.value(key), value.toInt());
        else if (atomics.contains(key))
            ConfigStore::store(key, *atomics.value(key), value.toInt());
        else
            QFAIL(qPrintable(QStringLiteral("no writer for ") + key));
    }
}

} // namespace

class TestTrialSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unloadedStoreHoldsTheDefaults();
    void deliveredFileGivesItsValues_data();
    void deliveredFileGivesItsValues();
    void writeThroughTheStoreChangesTheValue_data();
    void writeThroughTheStoreChangesTheValue();
    void loadReplacesWhatTheFileNoLongerHolds();

private:
    // Made before any load in this process: what the globals start with.
    TrialSettings m_unloaded;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ConfigStore> m_config;
};

void TestTrialSettings::initTestCase()
{
    QTemporaryDir empty;
    m_unloaded = ConfigStore(nullptr, empty.path()).trialSettings();
}

void TestTrialSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Saved passwords are sealed with a key of this data folder.
    qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")).toUtf8());
    QVERIFY(!TestSupport::copyDeliveredConfig(m_dir->path()).isEmpty());
    m_config = std::make_unique<ConfigStore>(nullptr, m_dir->path());
    m_config->setScreenSize(1280, 800);
    m_config->loadConfig();
}

void TestTrialSettings::cleanup()
{
    m_config.reset();
    m_dir.reset();
}

// A session given a default value behaves as one in a program that has
// loaded nothing yet.
void TestTrialSettings::unloadedStoreHoldsTheDefaults()
{
    QVERIFY(m_unloaded == TrialSettings());
    QCOMPARE(m_unloaded.waitWin, 6);
    QCOMPARE(m_unloaded.dayLimit, 20);
    QCOMPARE(m_unloaded.runMinutes, 120);
    QVERIFY(m_unloaded.loginUrl.isEmpty());
}

void TestTrialSettings::deliveredFileGivesItsValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("main/lurl") << "loginUrl"
                               << QVariant("https://login.taobao.com/member/login.jhtml");
    QTest::newRow("main/shouurl") << "manualListUrl"
                                  << QVariant(
                                         "https://try.taobao.com/list.htm#!/search/?tab=2&page=1");
    QTest::newRow("main/mourl")
        << "categoryUrlTemplate"
        << QVariant("https://try.taobao.com/list.htm?catid=100&spm=pindor.trial#!/search/"
                    "?o_cat_id=%speid%&page=%pageid%&tab=0&anchor=true");
    QTest::newRow("deid/id*") << "chosenCategories" << QVariant(QStringList());
    QTest::newRow("main/daylimit") << "dayLimit" << QVariant(20);
    QTest::newRow("main/runminutes") << "runMinutes" << QVariant(120);
    QTest::newRow("main/autologin") << "autoLogin" << QVariant(0);
    QTest::newRow("main/lguser") << "user" << QVariant(QString());
    QTest::newRow("main/lgpasswd") << "password" << QVariant(QString());
    QTest::newRow("main/includewords") << "includeWords" << QVariant(QString());
    QTest::newRow("main/excludewords") << "excludeWords" << QVariant(QString());
    QTest::newRow("main/itemprefixes") << "itemPrefixes"
                                       << QVariant(QStringList{"http://detail.tmall.com/item.htm",
                                                               "http://item.taobao.com/item.htm"});
    QTest::newRow("postion1280800/zhi_*")
        << "listGrid" << QVariant(QVariantList{430, 279, 380, 157});
    QTest::newRow("main/locate") << "locate" << QVariant(1);
    QTest::newRow("main/fast") << "fast" << QVariant(0);
    QTest::newRow("main/waitwin") << "waitWin" << QVariant(6);
}

void TestTrialSettings::deliveredFileGivesItsValues()
{
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    QCOMPARE(fieldOf(m_config->trialSettings(), field), expected);
}

void TestTrialSettings::writeThroughTheStoreChangesTheValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    // What the field then holds, where it is not `value` itself.
    QTest::addColumn<QVariant>("read");

    QTest::newRow("day limit") << "main/daylimit" << QVariant(33) << "dayLimit" << QVariant();
    QTest::newRow("run minutes") << "main/runminutes" << QVariant(45) << "runMinutes" << QVariant();
    QTest::newRow("automatic login")
        << "main/autologin" << QVariant(1) << "autoLogin" << QVariant();
    QTest::newRow("user") << "main/lguser" << QVariant("买家") << "user" << QVariant();
    QTest::newRow("password") << "main/lgpasswd" << QVariant("pw-登录") << "password" << QVariant();
    QTest::newRow("include words")
        << "main/includewords" << QVariant("陶瓷 杯") << "includeWords" << QVariant();
    QTest::newRow("exclude words")
        << "main/excludewords" << QVariant("口红") << "excludeWords" << QVariant();
    QTest::newRow("locate") << "main/locate" << QVariant(0) << "locate" << QVariant();
    QTest::newRow("fast") << "main/fast" << QVariant(1) << "fast" << QVariant();
    QTest::newRow("wait") << "main/waitwin" << QVariant(9) << "waitWin" << QVariant();
    QTest::newRow("grid left") << "zhi_x" << QVariant(111) << "listGrid"
                               << QVariant(QVariantList{111, 279, 380, 157});
    QTest::newRow("grid row height")
        << "zhi_h" << QVariant(99) << "listGrid" << QVariant(QVariantList{430, 279, 380, 99});
    QTest::newRow("chosen categories")
        << "deid/id" << QVariant(QStringList{"瑜伽垫&50014001", "登山杖&50014002"})
        << "chosenCategories" << QVariant();
}

// A session keeps a pointer to the store's value: the write is what it reads
// next, the file holds it too, and nothing else changed.
void TestTrialSettings::writeThroughTheStoreChangesTheValue()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QFETCH(QVariant, read);
    const QVariant expected = read.isValid() ? read : value;
    const TrialSettings* held = &m_config->trialSettings();
    const TrialSettings before = *held;
    QVERIFY(fieldOf(before, field) != expected);

    writeThroughStore(key, value);
    QCOMPARE(fieldOf(*held, field), expected);
    QCOMPARE(held, &m_config->trialSettings());

    // Every other field is as it was.
    for (const QString& other : kFields) {
        if (other != field)
            QCOMPARE(fieldOf(*held, other), fieldOf(before, other));
    }

    // The next load reads the same from the file.
    m_config->loadConfig();
    QCOMPARE(fieldOf(*held, field), expected);
}

// A key taken out of the file by hand goes back to its default at the next
// load, which the held value follows as well.
void TestTrialSettings::loadReplacesWhatTheFileNoLongerHolds()
{
    const TrialSettings* held = &m_config->trialSettings();
    const QString file = m_config->configFile();
    ConfigStore::writeValue(file, QStringLiteral("main/daylimit"), 7);
    ConfigStore::writeValue(file, QStringLiteral("deid/id0"), QStringLiteral("台灯&50001713"));
    m_config->loadConfig();
    QCOMPARE(held->dayLimit, 7);
    QCOMPARE(held->chosenCategories, QStringList{QStringLiteral("台灯&50001713")});

    QSettings settings(file, QSettings::IniFormat);
    settings.remove(QStringLiteral("main/daylimit"));
    settings.remove(QStringLiteral("main/locate"));
    settings.remove(QStringLiteral("deid"));
    settings.sync();
    m_config->loadConfig();
    QCOMPARE(held->dayLimit, 20);
    // The delivered file has 1; older files have no such key.
    QCOMPARE(held->locate, 0);
    QVERIFY(held->chosenCategories.isEmpty());
}

PINDOR_TEST_GUILESS_MAIN(TestTrialSettings)
#include "tst_trialsettings.moc"
