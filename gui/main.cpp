// Builds the application and the one main window, then runs the event loop.
#include "dialoge.h"
#include "platform/signale.h"
#include "win.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // A reader that leaves or a full file limit is a module's write error,
    // never the end of the window and its unsaved panes; logout or kill
    // during a save waits until the file is whole.
    signale_einrichten();
    QApplication app(argc, argv);
    if (!qt_deutsch_laden())
        std::fputs("vumoqt: qtbase_de.qm fehlt, Qt-Dialoge bleiben englisch\n", stderr);
    Win w;
    fenster = &w;
    w.show();
    return app.exec();
}
