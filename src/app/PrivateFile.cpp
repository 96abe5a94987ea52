/*
 * Applies the owner-only permissions when files are opened and folders made.
 */
#include "app/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool PrivateFile::open(QFile& file, QIODevice::OpenMode mode)
{
    return file.open(mode, FilePermissions) && limitToOwner(file);
}

bool PrivateFile::limitToOwner(QFileDevice& file)
{
    return file.setPermissions(FilePermissions);
}

bool PrivateFile::makeFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    // mkdir() makes one level only, so the parents come first, with default permissions.
    return QDir().mkpath(info.absolutePath()) &&
           QDir().mkdir(info.absoluteFilePath(), FolderPermissions);
}
