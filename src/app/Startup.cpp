#include "app/Startup.h"

#include "app/Globals.h"
#include "app/PrivateFile.h"
#include "app/ProgramFolders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTime>

#include <cstdlib>

namespace Startup {

void choosePlatformPlugin()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

QString exeFileName()
{
    const QString path = QCoreApplication::applicationFilePath();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.mid(slash + 1);
}

void createImageFolder()
{
    // The captures show the user's pages: a folder made here is the user's only.
    const QString folder = ProgramFolders::current().imageFolder();
    if (!QFileInfo(folder).exists() && PrivateFile::makeFolder(folder))
        qDebug() << "文件夹创建成功";
}

void seedRandom()
{
    G_RANDOM.seed(static_cast<quint32>(QTime(0, 0).secsTo(QTime::currentTime())));
}

void readScreenSize()
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    G_SCREENWIDTH = desktop.width();
    G_SCREENHEIGHT = desktop.height();
}

void endProcess(int exitCode)
{
    // The event loop never ran; nothing is left to save, and tearing down
    // half-built toolkit objects at exit would only risk a crash.
    std::_Exit(exitCode);
}

} // namespace Startup
