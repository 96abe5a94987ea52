#include "app/ProgramFolders.h"

#include "app/Globals.h"
#include "app/PrivateFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Where an installed program's delivered files lie, seen from its folder
// (bin/pindor and share/pindor/ under one prefix).
const QString kInstalledData = QStringLiteral("/../share/pindor");

QString inFolder(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

} // namespace

const QString ProgramFolders::UserFolderName = QStringLiteral("PindorS");

ProgramFolders ProgramFolders::choose(const QString& programFile, bool writable,
                                      const QProcessEnvironment& environment)
{
    const QFileInfo program(programFile);
    const QString own = program.absolutePath();
    const QString installed = installedDataFolder(own);
    // A configuration beside the program makes it a program folder of its
    // own, as after a build; an installed one keeps its files in share/.
    const bool installedLayout =
        !QFileInfo::exists(inFolder(own, G_CONFIGFILE)) && !installed.isEmpty();
    ProgramFolders folders =
        writable && !installedLayout ? besideProgram(program) : perUser(program, environment);
    folders.m_deliveredFolder = installedLayout ? installed : own;
    return folders;
}

ProgramFolders ProgramFolders::besideProgram(const QFileInfo& program)
{
    ProgramFolders folders;
    folders.m_layout = Layout::ProgramFolder;
    folders.m_programFolder = program.absolutePath();
    folders.m_configFolder = folders.m_programFolder;
    folders.m_decodingPageFolder = folders.m_programFolder;
    folders.m_imageFolder = inFolder(folders.m_programFolder, QStringLiteral("image"));
    folders.m_stateFolder = folders.m_programFolder;
    folders.m_logBase = program.absoluteFilePath();
    return folders;
}

ProgramFolders ProgramFolders::perUser(const QFileInfo& program,
                                       const QProcessEnvironment& environment)
{
    ProgramFolders folders;
    folders.m_layout = Layout::PerUser;
    folders.m_programFolder = program.absolutePath();
    folders.m_configFolder = inFolder(xdgConfigHome(environment), UserFolderName);
    const QString cache = inFolder(xdgCacheHome(environment), UserFolderName);
    folders.m_decodingPageFolder = cache;
    folders.m_imageFolder = inFolder(cache, QStringLiteral("image"));
    folders.m_stateFolder = inFolder(xdgStateHome(environment), UserFolderName);
    folders.m_logBase = inFolder(folders.m_stateFolder, program.fileName());
    return folders;
}

const ProgramFolders& ProgramFolders::current()
{
    static const ProgramFolders folders = [] {
        const QString programFile = QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
        // Windows keeps everything beside the program, wherever it lies.
        const bool writable = true;
#else
        const bool writable = isWritableFolder(QFileInfo(programFile).absolutePath());
#endif
        return choose(programFile, writable, QProcessEnvironment::systemEnvironment());
    }();
    return folders;
}

bool ProgramFolders::isWritableFolder(const QString& folder)
{
    return QFileInfo(folder).isDir() && QFileInfo(folder).isWritable();
}

bool ProgramFolders::prepare() const
{
    if (!isPerUser())
        return true;
    // Each holds what the user did (captures, logs, the saved password).
    bool ready = PrivateFile::makeFolder(m_configFolder) &&
                 PrivateFile::makeFolder(m_decodingPageFolder) &&
                 PrivateFile::makeFolder(m_stateFolder);
    // The user's configuration is theirs from the first start on: never replaced.
    if (ready && !QFileInfo::exists(configFile()))
        ready = copyDelivered(G_CONFIGFILE, m_configFolder, false);
    // The decoding page is the program's own working copy: it follows the delivered one.
    if (ready)
        ready = copyDelivered(G_ANSWERFILE, m_decodingPageFolder, true);
    if (!ready)
        qDebug().noquote() << "per-user folders could not be prepared:" << m_configFolder;
    return ready;
}

bool ProgramFolders::copyDelivered(const QString& name, const QString& toFolder, bool replace) const
{
    const QString source = inFolder(m_deliveredFolder, name);
    const QString target = inFolder(toFolder, name);
    // Nothing delivered leaves nothing to copy; the start-up checks report it.
    if (!QFileInfo::exists(source))
        return true;
    if (replace && QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    // The delivered file is read-only; the copy is written by the program.
    return QFile::copy(source, target) &&
           QFile::setPermissions(target, PrivateFile::FilePermissions);
}

QString ProgramFolders::configFile() const
{
    return inFolder(m_configFolder, G_CONFIGFILE);
}

QString ProgramFolders::mailLogFile() const
{
    return inFolder(m_stateFolder, QStringLiteral("MailLog.txt"));
}

QString ProgramFolders::installedDataFolder(const QString& programFolder)
{
    const QString folder = QDir::cleanPath(programFolder + kInstalledData);
    return QFileInfo::exists(inFolder(folder, G_CONFIGFILE)) ? folder : QString();
}

QString ProgramFolders::xdgConfigHome(const QProcessEnvironment& environment)
{
    return xdgFolder(environment, "XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QString ProgramFolders::xdgCacheHome(const QProcessEnvironment& environment)
{
    return xdgFolder(environment, "XDG_CACHE_HOME", QStringLiteral("/.cache"));
}

QString ProgramFolders::xdgStateHome(const QProcessEnvironment& environment)
{
    return xdgFolder(environment, "XDG_STATE_HOME", QStringLiteral("/.local/state"));
}

QString ProgramFolders::xdgFolder(const QProcessEnvironment& environment, const char* name,
                                  const QString& fallbackUnderHome)
{
    const QString value = environment.value(QLatin1String(name));
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    QString home = environment.value(QStringLiteral("HOME"));
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath();
    return QDir::cleanPath(home + fallbackUnderHome);
}

bool ProgramFolders::logProgramFolderAccess()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const bool writable = QFileInfo(folder).isWritable();
    qDebug() << (writable ? "program folder is writable:" : "program folder is not writable:")
             << folder;
    return writable;
}
