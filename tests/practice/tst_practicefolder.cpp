// The practice folder's prepare step: what the practice program finds in its
// configuration, where its saved password can be read, and that nothing of
// the program it was copied from changes.
#include "PracticeFolder.h"
#include "SiteAddresses.h"
#include "SiteCatalogue.h"
#include "SitePages.h"
#include "TestRunner.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QSize kScreen(1280, 800);
// A desktop with a panel of 30 pixels at the top.
const QRect kAvailable(0, 30, 1280, 770);
const SiteAddresses kSite = SiteAddresses::onLoopback(45678);

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under a folder with the hash of its contents.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256));
    }
    return files;
}

// Runs `body` with XDG_DATA_HOME pointing at `folder`, as the practice
// program runs.
template <typename Body> auto withDataFolder(const QString& folder, Body body)
{
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", folder.toUtf8());
    const auto result = body();
    qputenv("XDG_DATA_HOME", previous);
    return result;
}

} // namespace

class TestPracticeFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pointsAtTheCentre();
    void logsInWithTheFirstAccount();
    void passwordNeverInClear();
    void storesTheCentresCategories();
    void positionsFollowTheDesktop();
    void sourceFolderUntouched();
    void keepsTheDataFolder();
    void refusesTheProgramFolderItself();
    void failsWithoutTheProgram();

private:
    bool prepare(const QString& folderRoot = {});
    QString value(const QString& key) const;

    const QTemporaryDir& source() const { return *m_sourceDir; }
    const QTemporaryDir& root() const { return *m_rootDir; }

    std::unique_ptr<QTemporaryDir> m_sourceDir;
    std::unique_ptr<QTemporaryDir> m_rootDir;
    QString m_error;
};

// A program folder to copy from: the delivered page and a stand-in for the
// program binary, whose contents the prepare step does not look at.
void TestPracticeFolder::init()
{
    m_sourceDir = std::make_unique<QTemporaryDir>();
    m_rootDir = std::make_unique<QTemporaryDir>();
    QVERIFY(
        QFile::copy(QStringLiteral(PINDOR_DIST_DIR "/geans.xde"), source().filePath("geans.xde")));
    QFile program(source().filePath("pindor"));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("stand-in for the program");
}

bool TestPracticeFolder::prepare(const QString& folderRoot)
{
    const PracticeFolder folder(folderRoot.isEmpty() ? root().path() : folderRoot);
    return folder.prepare(source().path(), kSite, kScreen, kAvailable, &m_error);
}

QString TestPracticeFolder::value(const QString& key) const
{
    QSettings settings(PracticeFolder(root().path()).configFile(), QSettings::IniFormat);
    return settings.value(key).toString();
}

// The program's own loader reads the addresses, the automatic tab's switch
// and the button finder's switch; the delivered rest stays.
void TestPracticeFolder::pointsAtTheCentre()
{
    QVERIFY2(prepare(), qPrintable(m_error));
    const PracticeFolder folder(root().path());
    ConfigStore config(nullptr, folder.programFolder());
    config.setScreenSize(kScreen.width(), kScreen.height());
    config.loadConfig();
    QCOMPARE(G_MAIN_LURL, QStringLiteral("http://127.0.0.1:45678/member/login.jhtml"));
    QCOMPARE(G_MAIN_SHOUURL,
             QStringLiteral("http://127.0.0.1:45678/list.htm#!/search/?tab=2&page=1"));
    QVERIFY(G_MAIN_MOURL.startsWith(QStringLiteral("http://127.0.0.1:45678/list.htm?catid=100")));
    QVERIFY(G_MAIN_MOURL.contains(QStringLiteral("o_cat_id=%speid%&page=%pageid%")));
    QCOMPARE(G_MAIN_ITEMPREFIXES, kSite.itemPagePrefixes());
    QCOMPARE(G_SHOW_SHOWZHI, 1);
    QCOMPARE(value("main/locate"), QStringLiteral("1"));
    QCOMPARE(G_MAIN_RENEW, 0);
    QCOMPARE(G_SHOW_TITLE.isEmpty(), false);
    QCOMPARE(value("mail/feedback"), QStringLiteral("feedback@pindor.example.org"));
}

void TestPracticeFolder::logsInWithTheFirstAccount()
{
    QVERIFY2(prepare(), qPrintable(m_error));
    const PracticeFolder folder(root().path());
    const SiteAccount first = SiteCatalogue::accounts().first();
    QCOMPARE(value("main/autologin"), QStringLiteral("1"));
    QCOMPARE(ConfigStore::decodeBase64Text(value("main/lguser")), first.name);
    const QString stored = value("main/lgpasswd");
    QVERIFY(!stored.isEmpty());
    // Readable with the practice data folder's key only.
    QCOMPARE(withDataFolder(folder.dataFolder(), [&] { return ConfigStore::passwordFrom(stored); }),
             first.password);
    QVERIFY(QFile::exists(folder.dataFolder() + "/PindorS/secret.key"));
    QCOMPARE(ConfigStore::passwordFrom(stored), QString());
}

void TestPracticeFolder::passwordNeverInClear()
{
    QVERIFY2(prepare(), qPrintable(m_error));
    for (const SiteAccount& account : SiteCatalogue::accounts()) {
        const QByteArray clear = account.password.toUtf8();
        for (const QString& path : snapshot(root().path()).keys()) {
            const QByteArray contents = readAll(path);
            QVERIFY2(!contents.contains(clear), qPrintable(path));
            QVERIFY2(!contents.contains(clear.toBase64()), qPrintable(path));
        }
    }
}

// Stored in the catalogue's form, group by group, and every id one that the
// centre's list page routes to.
void TestPracticeFolder::storesTheCentresCategories()
{
    QVERIFY2(prepare(), qPrintable(m_error));
    QStringList stored;
    ConfigStore::readList(stored, PracticeFolder(root().path()).configFile(),
                          QStringLiteral("species/typename"));
    QCOMPARE(stored.size(), SiteCatalogue::groups().size());
    QCOMPARE(stored.first(), QStringLiteral("数码家电&50002766^蓝牙耳机&50005050,台灯&50001713,"));
    QCOMPARE(stored.last(), QStringLiteral("其他试用&50099999^汽车&50008090,"));

    const QString list = QString::fromUtf8(SitePages::list({}).body);
    for (const QString& entry : stored) {
        QVERIFY(entry.endsWith(QLatin1Char(',')));
        const QStringList parts = entry.split(QLatin1Char('^'));
        QCOMPARE(parts.size(), 2);
        QStringList named = parts.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        named.prepend(parts.at(0));
        for (const QString& category : named) {
            const QString id = category.section(QLatin1Char('&'), 1);
            QVERIFY2(list.contains(QStringLiteral("data-route=\"o_cat_id=%1\"").arg(id)),
                     qPrintable(category));
        }
    }
}

// The buttons' page positions moved to where the window shows the page; the
// group is the whole screen's size, as the program chooses it.
void TestPracticeFolder::positionsFollowTheDesktop()
{
    QVERIFY2(prepare(), qPrintable(m_error));
    const PracticeFolder folder(root().path());
    ConfigStore config(nullptr, folder.programFolder());
    config.setScreenSize(kScreen.width(), kScreen.height());
    config.loadConfig();
    const QPoint origin = kAvailable.topLeft() + PracticeFolder::pageOffset();
    QCOMPARE(QPoint(G_POSITION_MAIN_X, G_POSITION_MAIN_Y), origin + QPoint(600, 356));
    QCOMPARE(QPoint(G_POSITION_TIBTN_X, G_POSITION_TIBTN_Y), origin + QPoint(494, 358));
    QCOMPARE(QPoint(G_POSITION_TICLOSE_X, G_POSITION_TICLOSE_Y), origin + QPoint(760, 180));
    QCOMPARE(G_POSITION_LIST_W.load(), SitePages::CellWidth);
    QCOMPARE(G_POSITION_LIST_H.load(), SitePages::CellHeight);

    // Another resolution's group keeps the delivered values.
    QCOMPARE(value("postion1024768/main_x"), QStringLiteral("684"));
}

void TestPracticeFolder::sourceFolderUntouched()
{
    const auto before = snapshot(source().path());
    QVERIFY2(prepare(), qPrintable(m_error));
    QVERIFY2(prepare(), qPrintable(m_error));
    QCOMPARE(snapshot(source().path()), before);
    const PracticeFolder folder(root().path());
    QCOMPARE(readAll(folder.programFolder() + "/pindor"), readAll(source().filePath("pindor")));
    QCOMPARE(readAll(folder.programFolder() + "/geans.xde"),
             readAll(source().filePath("geans.xde")));
}

// A second prepare, for a centre on another port, rewrites the configuration
// and keeps the key and the records, whose centre addresses follow the centre.
void TestPracticeFolder::keepsTheDataFolder()
{
    QVERIFY2(prepare(), qPrintable(m_error));
    const PracticeFolder folder(root().path());
    const QString records = folder.dataFolder() + "/PindorS";
    {
        RecordDatabase written;
        QVERIFY(written.open(records, folder.programFolder()));
        const QString day = RecordDatabase::dateText(QDate::currentDate());
        const QString account = SiteCatalogue::accounts().first().name;
        QVERIFY(written.addUserRecord("Pindor 真空保温杯", kSite.applicationUrl(1).toString(),
                                      account, day, RecordDatabase::AppliedState));
        QVERIFY(written.addUserRecord("elsewhere", "http://shop.example.com/apply.htm?id=2",
                                      account, day, RecordDatabase::AppliedState));
    }
    const QByteArray key = readAll(records + "/secret.key");

    QVERIFY(PracticeFolder(root().path())
                .prepare(source().path(), SiteAddresses::onLoopback(45679), kScreen, kAvailable,
                         &m_error));
    QCOMPARE(readAll(records + "/secret.key"), key);
    QCOMPARE(value("main/lurl"), QStringLiteral("http://127.0.0.1:45679/member/login.jhtml"));
    QCOMPARE(withDataFolder(folder.dataFolder(),
                            [&] { return ConfigStore::passwordFrom(value("main/lgpasswd")); }),
             SiteCatalogue::accounts().first().password);

    QStringList urls;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(records + "/mlauicens.dll");
        QVERIFY(db.open());
        QSqlQuery query("select murl from tbUser order by mid", db);
        while (query.next())
            urls << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase("check");
    QCOMPARE(urls, QStringList({"http://127.0.0.1:45679/apply.htm?id=1",
                                "http://shop.example.com/apply.htm?id=2"}));
}

// A practice folder whose program folder is the source would overwrite the
// user's own configuration.
void TestPracticeFolder::refusesTheProgramFolderItself()
{
    QDir(source().path()).mkpath("program");
    QFile::copy(source().filePath("pindor"), source().filePath("program/pindor"));
    const QString inner = source().filePath("program");
    const auto before = snapshot(inner);
    const PracticeFolder folder(source().path());
    QVERIFY(!folder.prepare(inner, kSite, kScreen, kAvailable, &m_error));
    QVERIFY(m_error.contains(QStringLiteral("program folder")));
    QCOMPARE(snapshot(inner), before);
}

void TestPracticeFolder::failsWithoutTheProgram()
{
    QVERIFY(QFile::remove(source().filePath("pindor")));
    QVERIFY(!prepare());
    QVERIFY(m_error.contains(QStringLiteral("pindor")));
}

PINDOR_TEST_GUILESS_MAIN(TestPracticeFolder)
#include "tst_practicefolder.moc"
