// Windows larger than the free area of their screen (an 800x600 screen, a
// panel) are fitted into it each time they are shown; where they fit they
// keep their sizes.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// The window geometry g, whose frame adds rahmen, fitted into frei: the
// frame no larger than frei and inside it. A window that fits keeps its size,
// one whose frame lies inside keeps its place.
QRect eingepasst(const QRect& g, const QMargins& rahmen, const QRect& frei);

// Fits the top-level window w into its screen's free area whenever it is
// shown, and again once the window manager has put its frame around it.
void beim_zeigen_einpassen(QWidget* w);
