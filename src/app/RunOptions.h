// What the command line asks for: the window as usual, or a run that needs
// nobody and ends the program by itself.
#pragma once

#include <QString>
#include <QStringList>

class RunOptions
{
public:
    enum class Mode { Window, Automatic, Sync, CheckSite };

    // The code a command line the program cannot follow ends with; the
    // parser's own default, 1, is what a run without any login returns.
    static constexpr int kUsageExitCode = 2;
    // A run that cannot start now and may be tried again (EX_TEMPFAIL).
    static constexpr int kTryLaterExitCode = 75;

    // `arguments` as the process got them, the program's path first.
    static RunOptions parse(const QStringList& arguments);

    Mode mode() const { return m_mode; }
    // The account whose latest day a sync replays.
    QString syncSource() const { return m_source; }
    // The program ends at once (help, version, a mistake) with exitCode().
    bool endsAtOnce() const { return m_endsAtOnce; }
    int exitCode() const { return m_exitCode; }
    // For standard output (help, version) or standard error (a mistake).
    QString output() const { return m_output; }
    bool outputIsError() const { return m_exitCode != 0; }
    // Writes output() where it belongs.
    void printOutput() const;

private:
    void fail(const QString& message, const QString& usage);

    Mode m_mode = Mode::Window;
    QString m_source;
    bool m_endsAtOnce = false;
    int m_exitCode = 0;
    QString m_output;
};
