// Starts as the program does, asks the clicker for work with the real pointer,
// then closes the main window after the given number of milliseconds.
//   pindor_quitwhileclicking sequence <ms>   the apply sequence
//   pindor_quitwhileclicking click <x> <y> <ms>   one click, made after its pause
// Prints "quitting" when it closes the window.
#include "app/DebugLog.h"
#include "app/Globals.h"
#include "app/Startup.h"
#include "automation/CMouseMove.h"
#include "persistence/ConfigValues.h"
#include "ui/CShowWebMw.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    Startup::choosePlatformPlugin();
    QApplication app(argc, argv);
    Startup::createImageFolder();
    installLog();
    G_EXENAME = Startup::exeFileName();
    Startup::readScreenSize();

    CShowWebMw window;
    window.showFullScreen();
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    G_MAIN_SHOWCURSOR = 1;

    const QStringList arguments = app.arguments();
    CMouseMove* clicker = window.clicker();
    int quitAfter = 0;
    if (arguments.value(1) == QLatin1String("click")) {
        const int x = arguments.value(2).toInt();
        const int y = arguments.value(3).toInt();
        quitAfter = arguments.value(4).toInt();
        QMetaObject::invokeMethod(clicker, [clicker, x, y] { clicker->slotClickPostion(x, y); });
    } else {
        quitAfter = arguments.value(2).toInt();
        QMetaObject::invokeMethod(clicker, &CMouseMove::slotShouMoveMess);
    }
    QTimer::singleShot(quitAfter, &window, [&window] {
        std::puts("quitting");
        std::fflush(stdout);
        window.close();
    });
    return app.exec();
}
