// Fitting the main window and the help windows into a small screen: on
// every show, and once more when the frame the window manager adds is known.
#include "einpassen.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QRect eingepasst(const QRect& g, const QMargins& rahmen, const QRect& frei) {
    const QSize platz(frei.width() - rahmen.left() - rahmen.right(),
                      frei.height() - rahmen.top() - rahmen.bottom());
    QRect r(g.topLeft(), g.size().boundedTo(platz).expandedTo(QSize(1, 1)));
    const QRect aussen = r.marginsAdded(rahmen);
    // Right and bottom first, so that a frame wider than the area keeps its
    // title bar and left edge on the screen.
    int dx = std::min(0, frei.right() - aussen.right());
    int dy = std::min(0, frei.bottom() - aussen.bottom());
    dx = std::max(dx, frei.left() - aussen.left());
    dy = std::max(dy, frei.top() - aussen.top());
    return r.translated(dx, dy);
}

namespace {

QMargins rahmen_von(const QWidget* w) {
    return w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
}

class Einpasser : public QObject {
public:
    explicit Einpasser(QWidget* w) : QObject(w) { w->installEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::Show) {
            rahmen = rahmen_von(w);
            // Where the window system places a new window itself, only
            // its size is ours to change.
            einpassen(w, w->testAttribute(Qt::WA_Moved));
            warten = true;
        } else if (e->type() == QEvent::Move && warten && rahmen_von(w) != rahmen) {
            // A reparenting window manager reports the frame only after the
            // first show.
            rahmen = rahmen_von(w);
            warten = false;
            einpassen(w, true);
        } else if (e->type() == QEvent::Hide) {
            warten = false;
        }
        return false;
    }

private:
    void einpassen(QWidget* w, bool auch_ort) const {
        const QScreen* s = w->screen();
        if (!s) return;
        const QRect r = eingepasst(w->geometry(), rahmen, s->availableGeometry());
        if (auch_ort) {
            if (r != w->geometry()) w->setGeometry(r);
        } else if (r.size() != w->size()) {
            w->resize(r.size());
        }
    }

    QMargins rahmen;
    bool warten = false;
};

} // namespace

void beim_zeigen_einpassen(QWidget* w) {
    new Einpasser(w);
}
