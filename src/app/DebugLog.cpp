#include "app/DebugLog.h"

#include "app/Globals.h"
#include "app/PrivateFile.h"
#include "app/ProgramFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

// One lock for the whole process: naming, opening, writing and closing are one step.
// Never freed, like the log itself: a thread may still write during the exit.
QMutex& logMutex()
{
    static auto* mutex = new QMutex;
    return *mutex;
}

DebugLog* s_active = nullptr;

void dispatch(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (s_active)
        s_active->handle(type, context, message);
}

// The handler is never removed, so the log it calls must outlive every thread
// that can still write a line: it is never freed.
DebugLog& processLog()
{
    static auto* log = [] {
        const ProgramFolders& folders = ProgramFolders::current();
        auto* made = new DebugLog(folders.logBase());
        made->setMarkerFolder(folders.configFolder());
        return made;
    }();
    return *log;
}

} // namespace

DebugLog::DebugLog(QString programPath, Clock clock)
    : m_programPath(std::move(programPath)), m_clock(std::move(clock))
{
}

void DebugLog::readMarkers()
{
    const QString folder =
        m_markerFolder.isEmpty() ? QFileInfo(m_programPath).absolutePath() : m_markerFolder;
    m_debuggerOutput = QFileInfo::exists(folder + QStringLiteral("/dbgview"));
    m_writeFile = QFileInfo::exists(folder + QStringLiteral("/debug"));
}

void DebugLog::install()
{
    s_active = this;
    const QtMessageHandler previous = qInstallMessageHandler(&dispatch);
    if (previous != &dispatch)
        m_previous = previous;
}

void DebugLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (m_debuggerOutput && m_previous)
        m_previous(type, context, message);
    if (m_writeFile)
        writeLine(message.toUtf8(), tagFor(type));
}

QString DebugLog::fileName() const
{
    return fileNameFor(m_programPath, m_clock());
}

QString DebugLog::fileNameFor(const QString& programPath, const QDateTime& when)
{
    // Linux programs have no ".exe"; the date then simply follows the name.
    QString base = programPath;
    if (base.endsWith(QLatin1String(".exe")))
        base.chop(4);
    return base + when.toString(QStringLiteral(".yyMMdd")) + QStringLiteral(".log");
}

const char* DebugLog::tagFor(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return "[warn-] ";
    case QtCriticalMsg:
    case QtFatalMsg:
        return "[Fatal]";
    case QtDebugMsg:
    case QtInfoMsg:
        break;
    }
    return "[debug] ";
}

void DebugLog::writeLine(const QByteArray& message, const char* tag)
{
    QMutexLocker locker(&logMutex());
    const QDateTime now = m_clock();
    G_LOGFILE = fileNameFor(m_programPath, now);
    QFile file(G_LOGFILE);
    // The log names the account and every item applied for.
    if (!PrivateFile::open(file, QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")).toUtf8());
    file.write(tag);
    file.write(message);
    file.write("\r\n");
    file.close();
}

void installLog()
{
    static bool installed = false;
    if (installed)
        return;
    processLog().readMarkers();
    processLog().install();
    installed = true;
}

void logHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    processLog().handle(type, context, message);
}

QString logFileName()
{
    return processLog().fileName();
}

bool logMarkerOn()
{
    return processLog().writesFile() || processLog().writesDebugger();
}

void writeLogLine(const QByteArray& message, const char* tag)
{
    processLog().writeLine(message, tag);
}
