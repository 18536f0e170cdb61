#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("HTZ-710"));
    window.resize(1292, 832);
    window.show();
    return app.exec();
}
