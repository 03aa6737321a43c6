// Builds the application and the one main window, then runs the event loop.
#include "dialoge.h"
#include "win.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!qt_deutsch_laden())
        std::fputs("vumoqt: qtbase_de.qm fehlt, Qt-Dialoge bleiben englisch\n", stderr);
    Win w;
    fenster = &w;
    w.show();
    return app.exec();
}
