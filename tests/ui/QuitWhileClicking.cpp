// The program's own entry (src/main.cpp) with one addition: once its main
// window shows, it asks the clicker for work with the real pointer, then
// closes that window after the given number of milliseconds.
// The entry takes the command line as the program's own, so the work comes
// in the environment variable PINDOR_QUIT_TEST:
//   "sequence <ms>"        the apply sequence
//   "click <x> <y> <ms>"   one click, made after its pause
// Prints "quitting" when it closes the window.
#include "automation/Clicker.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kLookEveryMs = 50;

MainWindow* shownMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<MainWindow*>(widget);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

void askAndQuit(MainWindow* window)
{
    // The program's path first, as on a command line.
    const QStringList arguments =
        QStringList{QString()} +
        qEnvironmentVariable("PINDOR_QUIT_TEST").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Clicker* clicker = window->clicker();
    int quitAfter = 0;
    if (arguments.value(1) == QLatin1String("click")) {
        const int x = arguments.value(2).toInt();
        const int y = arguments.value(3).toInt();
        quitAfter = arguments.value(4).toInt();
        QMetaObject::invokeMethod(clicker, [clicker, x, y] { clicker->slotClickPosition(x, y); });
    } else {
        quitAfter = arguments.value(2).toInt();
        QMetaObject::invokeMethod(clicker,
                                  [clicker] { clicker->slotApply(Clicker::Request::Manual); });
    }
    QTimer::singleShot(quitAfter, window, [window] {
        std::puts("quitting");
        std::fflush(stdout);
        window->close();
    });
}

// Until the entry has shown its window; a copy that never shows one ends as
// the entry ends it.
void askOnceShown()
{
    if (MainWindow* window = shownMainWindow())
        askAndQuit(window);
    else
        QTimer::singleShot(kLookEveryMs, &askOnceShown);
}

// Runs as the entry makes the application object, before its window exists.
void startLooking()
{
    QTimer::singleShot(0, &askOnceShown);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startLooking)
