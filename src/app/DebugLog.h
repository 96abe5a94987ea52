// Routes the toolkit's debug messages into a daily file beside the program
// and/or to the handler installed before, switched on by the marker files
// "debug" and "dbgview" in the program folder (for an installed program:
// logs in the user's state folder, markers in the configuration folder).
#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

class QByteArray;

class DebugLog
{
public:
    using Clock = std::function<QDateTime()>;

    explicit DebugLog(QString programPath, Clock clock = &QDateTime::currentDateTime);

    // Where the markers are looked for; the program's folder unless set.
    void setMarkerFolder(const QString& folder) { m_markerFolder = folder; }
    // Looks the markers up; later changes to them count from the next start.
    void readMarkers();
    bool writesFile() const { return m_writeFile; }
    bool writesDebugger() const { return m_debuggerOutput; }

    // Makes this log the process's message handler.
    void install();
    void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QString fileName() const;
    static QString fileNameFor(const QString& programPath, const QDateTime& when);
    static const char* tagFor(QtMsgType type);
    // Appends one line under the process-wide lock; a file that cannot be
    // opened loses that line only.
    void writeLine(const QByteArray& message, const char* tag);

private:
    QString m_programPath;
    QString m_markerFolder;
    Clock m_clock;
    bool m_writeFile = false;
    bool m_debuggerOutput = false;
    QtMessageHandler m_previous = nullptr;
};

// The process's log, for the program's entry.
void installLog();
void logHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
QString logFileName();
// A marker switched the log on at start: the user is looking at what happens.
bool logMarkerOn();
void writeLogLine(const QByteArray& message, const char* tag);
