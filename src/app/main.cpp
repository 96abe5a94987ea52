#include "app/DebugLog.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    installLog();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pindor"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
