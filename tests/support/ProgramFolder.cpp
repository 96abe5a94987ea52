#include "ProgramFolder.h"

#include "TestSupport.h"
#include "persistence/ConfigStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

ProgramFolder::ProgramFolder()
{
    // QFile::copy takes the permissions along, so the program stays executable.
    for (const char* name : {"pindor", "geans.xde"})
        QFile::copy(QStringLiteral(PINDOR_BIN_DIR "/") + name, path(name));
    QFile::copy(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"), configPath());
    // A read-only delivered file would give a read-only copy, and the writes that follow would
    // fail.
    QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner);
    pointConfigAtClosedPort(configPath());
    addMarker(QStringLiteral("debug"));
}

void ProgramFolder::pointConfigAtClosedPort(const QString& iniFile)
{
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(TestSupport::closedLocalPort());
    ConfigStore::writeValue(iniFile, QStringLiteral("main/lurl"), base + QStringLiteral("/login"));
    ConfigStore::writeValue(iniFile, QStringLiteral("main/shouurl"),
                            base + QStringLiteral("/list.htm"));
    ConfigStore::writeValue(iniFile, QStringLiteral("main/mourl"),
                            base + QStringLiteral("/list.htm?o_cat_id=%speid%&page=%pageid%"));
}

QString ProgramFolder::path(const QString& name) const
{
    return m_program.path() + QLatin1Char('/') + name;
}

QString ProgramFolder::configPath() const
{
    return path(QStringLiteral("cxauto.xdv"));
}

QString ProgramFolder::dataFolder() const
{
    return m_data.path();
}

QString ProgramFolder::programDataFolder() const
{
    return m_data.path() + QStringLiteral("/PindorS");
}

QString ProgramFolder::databasePath() const
{
    return programDataFolder() + QStringLiteral("/mlauicens.dll");
}

void ProgramFolder::set(const QString& key, const QVariant& value) const
{
    QSettings settings(configPath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

void ProgramFolder::setSecret(const QString& key, const QString& secret) const
{
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    set(key, ConfigStore::protectedText(secret));
    qputenv("XDG_DATA_HOME", previous);
}

// The user name is only encoded, as Base64 of its UTF-8 bytes ("abc" is stored as "YWJj"); the
// password is sealed.
void ProgramFolder::setAutoLogin(const QString& user, const QString& password) const
{
    set(QStringLiteral("main/autologin"), 1);
    set(QStringLiteral("main/lguser"), QString::fromLatin1(user.toUtf8().toBase64()));
    setSecret(QStringLiteral("main/lgpasswd"), password);
}

void ProgramFolder::addMarker(const QString& name) const
{
    // Opening for writing creates the file, and would empty one already there.
    QFile marker(path(name));
    marker.open(QIODevice::WriteOnly);
}

QString ProgramFolder::errorFile() const
{
    // Kept in a folder of its own so that allFiles() does not list it.
    return m_outside.path() + QStringLiteral("/stderr.txt");
}

QString ProgramFolder::errorOutput() const
{
    QFile file(errorFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Returns without waiting for the program to be up; a failed start shows only in the returned
// process, which belongs to `owner`.
QProcess* ProgramFolder::start(QObject* owner, const QStringList& arguments) const
{
    auto* process = new QProcess(owner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    if (!m_display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), m_display);
    // Inserted last, so a variable given to setEnvironment() wins over the folders and the display
    // set above.
    for (auto it = m_extraEnv.cbegin(); it != m_extraEnv.cend(); ++it)
        env.insert(it.key(), it.value());
    process->setProcessEnvironment(env);
    if (m_captureErrors)
        process->setStandardErrorFile(errorFile());
    else
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (m_certificates.isEmpty()) {
        process->start(path(QStringLiteral("pindor")), arguments);
        return process;
    }
    // unshare and sh exec in turn, so the process is the program itself.
    const QString script = QStringLiteral(
        "mount --bind \"$1\" /etc/ssl/certs && p=\"$2\" && shift 2 && exec \"$p\" \"$@\"");
    // The second "sh" is the script's $0, the certificate folder $1 and the program $2; after
    // "shift 2" only `arguments` remain in "$@". Private propagation keeps the mount out of the
    // surrounding namespace. If the mount fails, the program is not started at all.
    const QStringList prefix = {QStringLiteral("--mount"),     QStringLiteral("--propagation"),
                                QStringLiteral("private"),     QStringLiteral("sh"),
                                QStringLiteral("-c"),          script,
                                QStringLiteral("sh"),          m_certificates,
                                path(QStringLiteral("pindor"))};
    process->start(QStringLiteral("unshare"), prefix + arguments);
    return process;
}

QString ProgramFolder::log() const
{
    QString all;
    // entryList sorts by name, which sets the order in which the logs are joined; with no log yet
    // the result is empty.
    for (const QString& name : QDir(m_program.path()).entryList({QStringLiteral("pindor.*.log")})) {
        QFile file(path(name));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

QStringList ProgramFolder::allFiles() const
{
    QStringList files;
    for (const QString& root : {m_program.path(), m_data.path()}) {
        // Without QDir::Hidden, dot files and the contents of dot folders would be missed.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}
