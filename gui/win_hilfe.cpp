// The seven help windows: parentless text browsers, shown from the "Hilfe"
// menu, the views' help buttons and F1 in each view.
#include "win.h"

#include "einpassen.h"

#include <QGroupBox>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

// The pages live in the library's resources; a static library needs them
// registered by hand, and a function outside any namespace must do it.
static void hilfe_resourcen() {
    Q_INIT_RESOURCE(html);
}

void Win::hilfe_bauen() {
    hilfe_resourcen();
    // The source is set once: a closed window keeps the page and the place
    // the reader left it at.
    auto browser = [this](const char* name, const char* seite) {
        auto* b = eigen(new QTextBrowser);
        b->setObjectName(name);
        b->resize(600, 800);
        beim_zeigen_einpassen(b);
        b->setSource(QUrl(tr(seite)));
        return b;
    };
    vumo_browser = browser("vumo_browser", "qrc:/html/vumo.html");
    osra_browser = browser("osra_browser", "qrc:/html/osra.html");
    sortieren_browser = browser("sortieren_browser", "qrc:/html/sortieren.html");
    selektieren_browser = browser("selektieren_browser", "qrc:/html/selektieren.html");
    konvertieren_browser = browser("konvertieren_browser", "qrc:/html/konvertieren.html");
    statistik_browser = browser("statistik_browser", "qrc:/html/statistik.html");
    kembo_browser = browser("kembo_browser", "qrc:/html/kembo.html");
    osra_browser->setOpenExternalLinks(true);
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
    vumo_browser->show();
}
void Win::osra_hilfe() {
    osra_browser->show();
}
void Win::sortieren_hilfe() {
    sortieren_browser->show();
}
void Win::selektieren_hilfe() {
    selektieren_browser->show();
}
void Win::konvertieren_hilfe() {
    konvertieren_browser->show();
}
void Win::statistik_hilfe() {
    statistik_browser->show();
}
void Win::kembo_hilfe() {
    kembo_browser->show();
}

void Win::hilfe(int modul) {
    if (modul == 2) osra_browser->show();
}
