// The application-wide wait cursor for the span of a long file action: a
// pane or control file load, a save, Kembo's open and write. The window does
// not repaint meanwhile; the cursor is its only sign of life. A module run
// deliberately shows none: the window stays as the user left it.
#pragma once

#include <QApplication>

// Restores the cursor on every way out, an exception's included.
class Wartecursor {
public:
    Wartecursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Wartecursor() { ende(); }
    Wartecursor(const Wartecursor&) = delete;
    Wartecursor& operator=(const Wartecursor&) = delete;

    // Before a box that waits for the user: the action is over.
    void ende() {
        if (aktiv) QApplication::restoreOverrideCursor();
        aktiv = false;
    }

private:
    bool aktiv = true;
};
