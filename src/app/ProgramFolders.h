// Where the running program finds and keeps its files. A program folder the
// user can write (the build folder, a portable copy, Windows) holds them all
// beside the program. An installed program cannot write its folder: it reads
// the delivered files from there and works from the user's own folders, as
// the XDG base directories name them.
#pragma once

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>

class ProgramFolders
{
public:
    enum class Layout { ProgramFolder, PerUser };

    // The choice for the program file `programFile`. `writable`: whether this
    // user may write its folder. `environment` gives HOME and the XDG folders.
    static ProgramFolders choose(const QString& programFile, bool writable,
                                 const QProcessEnvironment& environment);
    // The choice for the running program, made on first use.
    static const ProgramFolders& current();
    // Whether this user may make files in `folder` (a read-only mount stops root too).
    static bool isWritableFolder(const QString& folder);
    // Says in the log whether the program folder is writable for this user;
    // it changes no access rights.
    static bool logProgramFolderAccess();

    // Creates what the chosen layout needs: in per-user folders, the user's
    // configuration is copied from the delivered one unless it is there
    // already, and the decoding page is refreshed from the delivered one.
    // False when a folder or a copy could not be made.
    bool prepare() const;

    Layout layout() const { return m_layout; }
    bool isPerUser() const { return m_layout == Layout::PerUser; }

    // The folder of the program file; the page-source plug-in is loaded from here only.
    QString programFolder() const { return m_programFolder; }
    // The delivered cxauto.xdv and geans.xde.
    QString deliveredFolder() const { return m_deliveredFolder; }
    // The configuration in use and the marker files "debug" and "dbgview".
    QString configFolder() const { return m_configFolder; }
    QString configFile() const;
    // The decoding page the answer finder rewrites.
    QString decodingPageFolder() const { return m_decodingPageFolder; }
    QString imageFolder() const { return m_imageFolder; }
    // The daily logs are named after this path, with the date and ".log" added.
    QString logBase() const { return m_logBase; }
    QString mailLogFile() const;
    // Where the record database goes when the per-user data folder cannot
    // hold it: beside the program in a program folder of its own, else the
    // user's state folder (never an installed program's folder, which root
    // could write).
    QString recordFallbackFolder() const { return m_stateFolder; }

    // The per-user folders for `environment`; relative values count as unset.
    static QString xdgConfigHome(const QProcessEnvironment& environment);
    static QString xdgCacheHome(const QProcessEnvironment& environment);
    static QString xdgStateHome(const QProcessEnvironment& environment);

    // The folder name under each per-user base folder.
    static const QString UserFolderName;

private:
    ProgramFolders() = default;
    static ProgramFolders besideProgram(const QFileInfo& program);
    static ProgramFolders perUser(const QFileInfo& program, const QProcessEnvironment& environment);
    static QString installedDataFolder(const QString& programFolder);
    static QString xdgFolder(const QProcessEnvironment& environment, const char* name,
                             const QString& fallbackUnderHome);
    bool copyDelivered(const QString& name, const QString& toFolder, bool replace) const;

    Layout m_layout = Layout::ProgramFolder;
    QString m_programFolder;
    QString m_deliveredFolder;
    QString m_configFolder;
    QString m_decodingPageFolder;
    QString m_imageFolder;
    QString m_logBase;
    QString m_stateFolder;
};
