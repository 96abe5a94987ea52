/*
 * Passes window and process queries to the platform layer, converting between QString and UTF-8 at
 * this border. The foreground process name takes two steps, first the process id and then its file
 * name. The folder check asks Qt instead.
 */
#include "app/CCommon.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

namespace {

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

bool CCommon::raiseWindowByTitle(const QString& title)
{
    // The cut counts UTF-16 units before encoding, so the UTF-8 text can hold more bytes than the
    // limit.
    const QByteArray utf8 = title.left(platform::kTitleUnits).toUtf8();
    return platform::instance().raiseWindowByTitle(utf8.toStdString());
}

QString CCommon::foregroundTitle()
{
    return fromUtf8(platform::instance().foregroundWindowTitle()).left(platform::kTitleUnits);
}

QString CCommon::processName(quint32 processId)
{
    return fromUtf8(platform::instance().processFileName(processId));
}

QString CCommon::foregroundProcessName()
{
    return processName(platform::instance().foregroundProcessId());
}

bool CCommon::setFolderAccess()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const bool writable = QFileInfo(folder).isWritable();
    qDebug() << (writable ? "program folder is writable:" : "program folder is not writable:")
             << folder;
    return writable;
}
