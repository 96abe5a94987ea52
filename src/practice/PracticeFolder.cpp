#include "PracticeFolder.h"

#include "SiteAddresses.h"
#include "SiteCatalogue.h"
#include "SitePages.h"
#include "persistence/ConfigStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The delivered configuration, built into pindor-practice: the user's own
// cxauto.xdv may hold their login and mailbox, so it is never the model.
const QString kDeliveredConfig = QStringLiteral(":/practice/cxauto.xdv");
const QStringList kProgramFiles = {QStringLiteral("pindor"), QStringLiteral("geans.xde")};

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool sameFolder(const QString& a, const QString& b)
{
    const QString left = QFileInfo(a).canonicalFilePath();
    return !left.isEmpty() && left == QFileInfo(b).canonicalFilePath();
}

// The password is sealed with the practice data folder's key, the one the
// practice program will find through its XDG_DATA_HOME.
QString protectedFor(const QString& dataFolder, const QString& password)
{
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    const bool hadPrevious = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder));
    const QString sealed = ConfigStore::protectedText(password);
    if (hadPrevious)
        qputenv("XDG_DATA_HOME", previous);
    else
        qunsetenv("XDG_DATA_HOME");
    return sealed;
}

} // namespace

PracticeFolder::PracticeFolder(const QString& root) : m_root(QDir::cleanPath(root)) {}

QString PracticeFolder::programFolder() const
{
    return m_root + QStringLiteral("/program");
}

QString PracticeFolder::dataFolder() const
{
    return m_root + QStringLiteral("/data");
}

QString PracticeFolder::configFile() const
{
    return ConfigStore::fileIn(programFolder());
}

bool PracticeFolder::prepare(const QString& programSource, const SiteAddresses& site,
                             const QSize& screen, const QRect& available, QString* error) const
{
    if (sameFolder(programSource, programFolder()))
        return fail(error, QStringLiteral("the practice folder is the program folder itself"));
    if (!QDir().mkpath(programFolder()) || !QDir().mkpath(dataFolder()))
        return fail(error, QStringLiteral("cannot create %1").arg(m_root));
    if (!copyProgram(programSource, error) || !writeConfig(site, screen, available, error))
        return false;
    carryRecords(site);
    return true;
}

bool PracticeFolder::copyProgram(const QString& programSource, QString* error) const
{
    for (const QString& name : kProgramFiles) {
        const QString from = programSource + QLatin1Char('/') + name;
        const QString to = programFolder() + QLatin1Char('/') + name;
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return fail(error, QStringLiteral("cannot copy %1 to %2").arg(from, to));
    }
    return true;
}

bool PracticeFolder::writeConfig(const SiteAddresses& site, const QSize& screen,
                                 const QRect& available, QString* error) const
{
    const QString file = configFile();
    QFile::remove(file);
    if (!QFile::copy(kDeliveredConfig, file))
        return fail(error, QStringLiteral("cannot write %1").arg(file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

    site.pointConfigAt(file);
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("main/itemprefixes"), site.itemPagePrefixes());
    settings.setValue(QStringLiteral("show/showzhi"), 1);
    settings.setValue(QStringLiteral("main/locate"), 1);
    const QStringList species = categoryEntries();
    for (int i = 0; i < species.size(); ++i)
        settings.setValue(QStringLiteral("species/typename%1").arg(i), species.at(i));
    writeLogin(settings);
    writePositions(settings, screen, available.topLeft() + pageOffset());
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return fail(error, QStringLiteral("cannot write %1").arg(file));
    return true;
}

// The first practice account logs in by itself; the second is there to log
// in by hand and have its records replayed.
void PracticeFolder::writeLogin(QSettings& settings) const
{
    const SiteAccount& account = SiteCatalogue::accounts().first();
    settings.setValue(QStringLiteral("main/autologin"), 1);
    settings.setValue(QStringLiteral("main/lguser"), ConfigStore::encodeBase64Text(account.name));
    settings.setValue(QStringLiteral("main/lgpasswd"),
                      protectedFor(dataFolder(), account.password));
}

void PracticeFolder::writePositions(QSettings& settings, const QSize& screen,
                                    const QPoint& pageOrigin)
{
    settings.beginGroup(QStringLiteral("postion%1%2").arg(screen.width()).arg(screen.height()));
    const auto write = [&](const QString& name, const QPoint& pagePoint) {
        const QPoint onScreen = pageOrigin + pagePoint;
        settings.setValue(name + QStringLiteral("_x"), onScreen.x());
        settings.setValue(name + QStringLiteral("_y"), onScreen.y());
    };
    write(QStringLiteral("main"), SitePages::ApplyCentre);
    write(QStringLiteral("tibtn"), SitePages::SubmitCentre);
    write(QStringLiteral("ticlose"), SitePages::CloseCentre);
    write(QStringLiteral("zhi"), QPoint(SitePages::GridLeft + SitePages::CellWidth / 2,
                                        SitePages::GridTop + SitePages::CellHeight / 2));
    settings.setValue(QStringLiteral("zhi_w"), SitePages::CellWidth);
    settings.setValue(QStringLiteral("zhi_h"), SitePages::CellHeight);
    settings.endGroup();
}

// Records of earlier practice runs name the centre on the port of their run;
// they follow it to this run's port, so that the sync page can replay them.
void PracticeFolder::carryRecords(const SiteAddresses& site) const
{
    const QString file = dataFolder() + QStringLiteral("/PindorS/mlauicens.dll");
    if (!QFile::exists(file))
        return;
    const QString connection = QStringLiteral("practice-records");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral(
                "update tbUser set murl = ? || substr(murl, instr(murl, '/apply.htm')) "
                "where murl like 'http://127.0.0.1:%/apply.htm?%'"));
            query.addBindValue(site.baseUrl());
            query.exec();
        }
    }
    QSqlDatabase::removeDatabase(connection);
}

QStringList PracticeFolder::categoryEntries()
{
    QStringList entries;
    for (const SiteGroup& group : SiteCatalogue::groups()) {
        QString entry = group.name + QLatin1Char('&') + group.id + QLatin1Char('^');
        for (const SiteCategory& category : group.categories)
            entry += category.name + QLatin1Char('&') + category.id + QLatin1Char(',');
        entries << entry;
    }
    return entries;
}

// Measured on the program under openbox: the title bar, the toolbar, the tab
// bar and the manual tab's button row above the page, and the tab's frame to
// its left. Another style or font moves it by a few pixels, which the buttons'
// size absorbs; the button finder (main/locate) does not need it at all.
QPoint PracticeFolder::pageOffset()
{
    return QPoint(11, 220);
}
