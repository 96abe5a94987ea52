// A manual application as a user makes it: the program started as a process
// in a program folder of its own, pointed at the local trial centre, driven by
// the real X pointer and keyboard.
#include "TrialSite.h"
#include "XTestPointer.h"
#include "persistence/CConfig.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

constexpr int kWait = 40000;
// Where the site draws its buttons, in page coordinates.
const QPoint kApplyTopLeft(520, 330);
const QPoint kApplyCentre(600, 356);
const QPoint kSubmitCentre(494, 358);
const QPoint kCloseCentre(760, 180);
const QPoint kFirstCellCentre(385, 253);
const QColor kButtonColour(0xff, 0x44, 0x00);
// The title bar's close button, at the right end of the full-screen window.
const QPoint kQuitButton(1251, 10);

const QString kUser = QStringLiteral("alice");
const QString kPassword = QStringLiteral("pa\"ss\\密码'");

// The top left of the first run of `width` pixels of `colour` on the screen.
QPoint findRun(const QImage& image, const QColor& colour, int width)
{
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixelColor(x, y) == colour ? run + 1 : 0;
            if (run == width)
                return QPoint(x - width + 1, y);
        }
    }
    return QPoint(-1, -1);
}

// A program folder with the built program, its delivered files, a data and
// a runtime folder of its own, and the debug log switched on.
class ProgramFolder
{
public:
    ProgramFolder()
    {
        for (const char* name : {"pindor", "geans.xde"})
            QFile::copy(QStringLiteral(PINDOR_BIN_DIR "/") + name, path(name));
        QFile::copy(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"), configPath());
        QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner);
        QFile marker(path("debug"));
        marker.open(QIODevice::WriteOnly);
    }

    QString path(const QString& name) const { return m_program.path() + '/' + name; }
    QString configPath() const { return path("cxauto.xdv"); }
    QString databasePath() const { return m_data.path() + "/PindorS/mlauicens.dll"; }

    void set(const QString& key, const QVariant& value) const
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue(key, value);
    }

    // The saved password as the program stores it, sealed with this data
    // folder's key.
    void savePassword(const QString& password) const
    {
        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        set("main/lgpasswd", CConfig::protectedText(password));
        qputenv("XDG_DATA_HOME", previous);
    }

    QProcess* start(QObject* owner) const
    {
        auto* process = new QProcess(owner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", m_data.path());
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(path("pindor"), {});
        return process;
    }

    QString log() const
    {
        QString all;
        for (const QString& name : QDir(m_program.path()).entryList({"pindor.*.log"})) {
            QFile file(path(name));
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

    // Every file under the program and the data folder.
    QStringList allFiles() const
    {
        QStringList files;
        for (const QString& root : {m_program.path(), m_data.path()}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        return files;
    }

private:
    QTemporaryDir m_program;
    QTemporaryDir m_data;
    QTemporaryDir m_runtime;
};

void stop(QProcess* program)
{
    if (program->state() != QProcess::NotRunning) {
        program->kill();
        program->waitForFinished();
    }
}

} // namespace

class TestManualTrial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void appliesWithF2_data();
    void appliesWithF2();

private:
    void pointAtSite(const ProgramFolder& folder) const;
    QPoint onScreen(const QPoint& pagePoint) const { return m_pageOrigin + pagePoint; }

    TrialSite m_site;
    XTestPointer m_pointer;
    QPoint m_pageOrigin;
};

void TestManualTrial::pointAtSite(const ProgramFolder& folder) const
{
    m_site.pointConfigAt(folder.configPath());
    folder.set("main/itemprefixes", m_site.itemPagePrefixes().first());
}

// The screen position of the page's top left, read off an application page
// that the program shows as its home page.
void TestManualTrial::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
    QVERIFY(m_site.start());
    ProgramFolder folder;
    pointAtSite(folder);
    folder.set("main/lurl", m_site.applicationUrl(1).toString());
    QProcess* program = folder.start(this);
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("答案是: 红色")), kWait);

    QPoint button(-1, -1);
    QTRY_VERIFY_WITH_TIMEOUT(
        (button = findRun(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), kButtonColour,
                          160)) != QPoint(-1, -1),
        kWait);
    m_pageOrigin = button - kApplyTopLeft;
    stop(program);
}

void TestManualTrial::cleanup()
{
    m_pointer.releaseAll();
    m_site.clearRecords();
}

void TestManualTrial::appliesWithF2_data()
{
    QTest::addColumn<int>("clickMode");
    QTest::newRow("real pointer") << 1;
    QTest::newRow("window events") << 0;
}

void TestManualTrial::appliesWithF2()
{
    QFETCH(int, clickMode);
    ProgramFolder folder;
    pointAtSite(folder);
    folder.set("main/autologin", 1);
    folder.set("main/lguser", QString::fromLatin1(kUser.toUtf8().toBase64()));
    folder.savePassword(kPassword);
    folder.set("main/showcursor", clickMode);
    const QString group = QStringLiteral("postion%1%2/").arg(1280).arg(800);
    const QPoint apply = onScreen(kApplyCentre);
    const QPoint submit = onScreen(kSubmitCentre);
    const QPoint close = onScreen(kCloseCentre);
    folder.set(group + "main_x", apply.x());
    folder.set(group + "main_y", apply.y());
    folder.set(group + "tibtn_x", submit.x());
    folder.set(group + "tibtn_y", submit.y());
    folder.set(group + "ticlose_x", close.x());
    folder.set(group + "ticlose_y", close.y());

    QProcess* program = folder.start(this);
    // Logged in by itself, then on the list.
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("首页面地址:")), kWait);
    QCOMPARE(m_site.logins().size(), 1);
    QCOMPARE(m_site.logins().first().user, kUser);
    QCOMPARE(m_site.logins().first().password, kPassword);

    // The first item of the list, clicked until its application page is in.
    QTRY_VERIFY_WITH_TIMEOUT((m_pointer.click(onScreen(kFirstCellCentre)), QTest::qWait(500),
                              folder.log().contains(QStringLiteral("答案是: 红色"))),
                             kWait);
    QTest::qWait(300);
    m_pointer.tapKey("F2");

    QTRY_COMPARE_WITH_TIMEOUT(m_site.applications().size(), 1, kWait);
    const SiteApplication applied = m_site.applications().first();
    QCOMPARE(applied.itemId, 1);
    QCOMPARE(applied.account, kUser);
    QCOMPARE(applied.answer, QStringLiteral("红色"));
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("申请成功")), kWait);

    m_pointer.click(kQuitButton);
    QVERIFY(program->waitForFinished(kWait));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "records");
        db.setDatabaseName(folder.databasePath());
        QVERIFY(db.open());
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        QSqlQuery count(db);
        QVERIFY(count.exec("select mscu from tbResult where mdate = '" + today + "'"));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 1);
        QSqlQuery records(db);
        QVERIFY(records.exec("select mname, murl, muser, mdate, mstate from tbUser"));
        QVERIFY(records.next());
        QCOMPARE(records.value(0).toString(), QStringLiteral("Pindor 真空保温杯"));
        QCOMPARE(records.value(1).toString(), m_site.applicationUrl(1).toString());
        QCOMPARE(records.value(2).toString(), kUser);
        QCOMPARE(records.value(3).toString(), today);
        QCOMPARE(records.value(4).toString(), QStringLiteral("申请成功"));
        QVERIFY(!records.next());
    }
    QSqlDatabase::removeDatabase("records");

    // The saved password reached the login form and nothing else.
    const QList<QByteArray> forms = {kPassword.toUtf8(), kPassword.toUtf8().toBase64(),
                                     QUrl::toPercentEncoding(kPassword)};
    for (const QString& file : folder.allFiles()) {
        QFile content(file);
        QVERIFY(content.open(QIODevice::ReadOnly));
        const QByteArray bytes = content.readAll();
        for (const QByteArray& form : forms)
            QVERIFY2(!bytes.contains(form), qPrintable(file + " holds the password"));
    }
}

QTEST_MAIN(TestManualTrial)
#include "tst_manualtrial.moc"
