#include "app/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool PrivateFile::open(QFile& file, QIODevice::OpenMode mode)
{
    return file.open(mode, FilePermissions)&& restrict(file);
}

bool PrivateFile::restrict(QFileDevice& file)
{
    return file.setPermissions(FilePermissions);
}

bool PrivateFile::restrict(const QString& path)
{
    return QFile::setPermissions(path, FilePermissions);
}

bool PrivateFile::makeFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    return QDir().mkpath(info.absolutePath()) &&
           QDir().mkdir(info.absoluteFilePath(), FolderPermissions);
}
