// The seven help windows: parentless text browsers, each built at its first
// showing from the "Hilfe" menu, the views' help buttons or F1 in each view.
#include "win.h"

#include "einpassen.h"

#include <QGroupBox>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include <iterator>

// The pages live in the library's resources; a static library needs them
// registered by hand, and a function outside any namespace must do it.
static void resourcen_anmelden() {
    Q_INIT_RESOURCE(html);
}

namespace {

struct Seite {
    const char* name;
    const char* url;
};

// By Hilfeseite.
const Seite seiten[] = {
    {"vumo_browser", "qrc:/html/vumo.html"},
    {"osra_browser", "qrc:/html/osra.html"},
    {"sortieren_browser", "qrc:/html/sortieren.html"},
    {"selektieren_browser", "qrc:/html/selektieren.html"},
    {"konvertieren_browser", "qrc:/html/konvertieren.html"},
    {"statistik_browser", "qrc:/html/statistik.html"},
    {"kembo_browser", "qrc:/html/kembo.html"},
};
static_assert(std::size(seiten) == size_t(Hilfeseite::kembo) + 1);

} // namespace

void Win::hilfe_resourcen() {
    resourcen_anmelden();
}

QTextBrowser* Win::hilfe_browser(Hilfeseite seite) {
    QTextBrowser*& b = browser[size_t(seite)];
    if (b) return b;
    const Seite& s = seiten[size_t(seite)];
    // No parent: a help window stays open, and the program running, after
    // the main window was closed.
    b = eigen(new QTextBrowser);
    b->setObjectName(s.name);
    b->resize(600, 800);
    beim_zeigen_einpassen(b);
    if (seite == Hilfeseite::osra) b->setOpenExternalLinks(true);
    // The source is set once: a closed window keeps the page and the place
    // the reader left it at.
    b->setSource(QUrl(tr(s.url)));
    return b;
}

QTextBrowser* Win::hilfe_gebaut(Hilfeseite seite) const {
    return browser[size_t(seite)];
}

void Win::hilfe_shortcuts_bauen() {
    // Only the shown view's group box is visible, so F1 opens that view's help.
    auto f1 = [this](QWidget* group, const char* name, void (Win::*slot)()) {
        auto* s = new QShortcut(QKeySequence("F1"), group, nullptr, nullptr, Qt::WindowShortcut);
        s->setObjectName(name);
        connect(s, &QShortcut::activated, this, slot);
        return s;
    };
    osra_f1 = f1(osra_group, "osra_f1", &Win::osra_hilfe);
    sort_f1 = f1(sort_group, "sort_f1", &Win::sortieren_hilfe);
    selektieren_f1 = f1(selektieren_group, "selektieren_f1", &Win::selektieren_hilfe);
    konvertieren_f1 = f1(konvertieren_group, "konvertieren_f1", &Win::konvertieren_hilfe);
    statistik_f1 = f1(statistik_group, "statistik_f1", &Win::statistik_hilfe);
    kembo_f1 = f1(kembo_group, "kembo_f1", &Win::kembo_hilfe);
}

void Win::vumo_hilfe() {
    hilfe_browser(Hilfeseite::vumo)->show();
}
void Win::osra_hilfe() {
    hilfe_browser(Hilfeseite::osra)->show();
}
void Win::sortieren_hilfe() {
    hilfe_browser(Hilfeseite::sortieren)->show();
}
void Win::selektieren_hilfe() {
    hilfe_browser(Hilfeseite::selektieren)->show();
}
void Win::konvertieren_hilfe() {
    hilfe_browser(Hilfeseite::konvertieren)->show();
}
void Win::statistik_hilfe() {
    hilfe_browser(Hilfeseite::statistik)->show();
}
void Win::kembo_hilfe() {
    hilfe_browser(Hilfeseite::kembo)->show();
}

void Win::hilfe(int modul) {
    if (modul == 2) hilfe_browser(Hilfeseite::osra)->show();
}
