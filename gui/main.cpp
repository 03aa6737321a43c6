// Builds the application and the one main window, then runs the event loop.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("VumoQt");
    w.show();
    return app.exec();
}
