// A window of another program: shows a titled window and stays until killed.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromUtf8(argv[1]) : QString());
    window.setGeometry(200, 150, 300, 200);
    window.show();
    window.activateWindow();
    return app.exec();
}
