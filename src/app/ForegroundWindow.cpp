#include "app/ForegroundWindow.h"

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

bool ForegroundWindow::raiseWindowByTitle(const QString& title)
{
    const QByteArray utf8 = title.left(platform::kTitleUnits).toUtf8();
    return platform::instance().raiseWindowByTitle(utf8.toStdString());
}

QString ForegroundWindow::foregroundTitle()
{
    return fromUtf8(platform::instance().foregroundWindowTitle()).left(platform::kTitleUnits);
}

QString ForegroundWindow::processName(quint32 processId)
{
    return fromUtf8(platform::instance().processFileName(processId));
}

QString ForegroundWindow::foregroundProcessName()
{
    return processName(platform::instance().foregroundProcessId());
}
