// What every fuzz target needs before its first input: a Qt application
// object (some Qt parts ask for one) and a data folder of its own, so that
// no input reaches the user's real one.
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

inline void startQt()
{
    // libFuzzer keeps its own arguments; Qt sees only the program name.
    static int argc = 1;
    static char name[] = "pindor_fuzz";
    static char* argv[] = {name, nullptr};
    // Never freed: inputs run until the process ends.
    new QCoreApplication(argc, argv);
    static QTemporaryDir dataFolder;
    qputenv("XDG_DATA_HOME", dataFolder.path().toLocal8Bit());
    // The code logs what it cuts and reads; at thousands of inputs a second
    // only warnings and worse are worth printing.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

// Aborts with a message, so libFuzzer keeps the input that broke a rule.
inline void require(bool condition, const char* rule)
{
    if (!condition) {
        qCritical("broken rule: %s", rule);
        std::abort();
    }
}

} // namespace FuzzSupport
