// Files and folders that can show the user's account or activity (logs,
// screen captures, records): only the user may read them.
#pragma once

#include <QFileDevice>
#include <QIODevice>
#include <QString>

class QFile;

class PrivateFile
{
public:
    PrivateFile() = delete;

    static constexpr QFileDevice::Permissions FilePermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    static constexpr QFileDevice::Permissions FolderPermissions =
        FilePermissions | QFileDevice::ExeOwner;

    // Opens the file; a new one is made readable by the user only from its
    // first byte, and one that is already there is narrowed to that as well.
    static bool open(QFile& file, QIODevice::OpenMode mode);
    // Narrows an open file (a QSaveFile's temporary file too) to the user only.
    static bool limitToOwner(QFileDevice& file);
    // Makes the folder with its missing parents; the folder itself is the
    // user's only. A folder that is already there keeps its mode.
    static bool makeFolder(const QString& path);
};
