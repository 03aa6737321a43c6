// Builds the application and the one main window, then runs the event loop.
#include "win.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Win w;
    fenster = &w;
    w.show();
    return app.exec();
}
