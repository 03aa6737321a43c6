// The record editor view: its widgets, its arrangement by kembo_show, and
// the slots behind its buttons and shortcuts. The engine is not built yet:
// the view shows empty and its buttons do nothing.
#include "win.h"

#include "textedit.h"

#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

void Win::kembo_bauen() {
    auto knopf = [this](const char* caption, const char* name, void (Win::*slot)()) {
        auto* b = eigen(new QPushButton(caption));
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    kembo_hilfe_knopf = knopf("&Hilfe", "kembo_hilfe_knopf", &Win::kembo_hilfe);
    kembo_open_knopf = knopf("&Open ...", "kembo_open_knopf", &Win::kembo_open);
    kembo_write_knopf = knopf("&Write ...", "kembo_write_knopf", &Win::kembo_write);
    kembo_getnr_knopf = knopf("Get&Nr", "kembo_getnr_knopf", &Win::kembo_getnr);
    kembo_suche_knopf = knopf("&Suche", "kembo_suche_knopf", &Win::kembo_suche);
    kembo_geschwister_knopf =
        knopf("&Geschwister", "kembo_geschwister_knopf", &Win::kembo_geschwister);
    kembo_getid_knopf = knopf("Get&Id", "kembo_getid_knopf", &Win::kembo_getid);
    kembo_upd_knopf = knopf("&Upd", "kembo_upd_knopf", &Win::kembo_upd);
    kembo_kinder_knopf = knopf("&Kinder", "kembo_kinder_knopf", &Win::kembo_kinder);

    kembo_group = eigen(new QGroupBox("Kembo"));
    kembo_group->setObjectName("kembo_group");
    kembo_grid = new QGridLayout(kembo_group);
    kembo_grid->setObjectName("kembo_grid");
    kembo_vsplitter = eigen(new QSplitter(Qt::Vertical));
    kembo_vsplitter->setObjectName("kembo_vsplitter");
    kembo_hsplitter = eigen(new QSplitter(Qt::Horizontal));
    kembo_hsplitter->setObjectName("kembo_hsplitter");
    kembo_protokoll_group = eigen(new QGroupBox("Protokoll"));
    kembo_protokoll_group->setObjectName("kembo_protokoll_group");
    kembo_protokoll_layout = new QVBoxLayout(kembo_protokoll_group);
    kembo_protokoll_layout->setObjectName("kembo_protokoll_layout");
}

void Win::kembo_engine_bauen() {}

void Win::kembo_show() {
    setWindowTitle("Vumo Kembo");
    if (QWidget* alt = protokoll_edit->parentWidget())
        if (QLayout* l = alt->layout()) l->removeWidget(protokoll_edit);
    kembo_protokoll_layout->addWidget(protokoll_edit);
    if (!kembo_cfg_shortcut) {
        kembo_cfg_shortcut =
            new QShortcut(QKeySequence("Alt+C"), kembo_group, nullptr, nullptr, Qt::WindowShortcut);
        kembo_cfg_shortcut->setObjectName("kembo_cfg_shortcut");
        connect(kembo_cfg_shortcut, &QShortcut::activated, this, &Win::kembo_cfg_show);
        kembo_vater_shortcut =
            new QShortcut(QKeySequence("Alt+V"), kembo_group, nullptr, nullptr, Qt::WindowShortcut);
        kembo_vater_shortcut->setObjectName("kembo_vater_shortcut");
        connect(kembo_vater_shortcut, &QShortcut::activated, this, &Win::kembo_vater);
    }
    in_grid(kembo_grid, kembo_open_knopf, 0, 0);
    in_grid(kembo_grid, kembo_write_knopf, 0, 1);
    in_grid(kembo_grid, kembo_hilfe_knopf, 0, 2);
    in_grid(kembo_grid, kembo_zeile, 1, 0, 1, 3);
    in_grid(kembo_grid, kembo_getnr_knopf, 2, 0);
    in_grid(kembo_grid, kembo_suche_knopf, 2, 1);
    in_grid(kembo_grid, kembo_geschwister_knopf, 2, 2);
    in_grid(kembo_grid, kembo_getid_knopf, 3, 0);
    in_grid(kembo_grid, kembo_upd_knopf, 3, 1);
    in_grid(kembo_grid, kembo_kinder_knopf, 3, 2);
    for (QPushButton* b :
         {kembo_write_knopf, kembo_getnr_knopf, kembo_suche_knopf, kembo_geschwister_knopf,
          kembo_getid_knopf, kembo_upd_knopf, kembo_kinder_knopf})
        b->setEnabled(false);
    kembo_hsplitter->insertWidget(0, kembo_group);
    kembo_hsplitter->insertWidget(1, kembo_protokoll_group);
    kembo_vsplitter->insertWidget(0, kembo_hsplitter);
    kembo_vsplitter->insertWidget(1, kembo_text);
    zentral_tauschen(kembo_vsplitter);
    ausgabe_dock->setWindowTitle("Familie");
}

void Win::kembo_open() {}
void Win::kembo_write() {}
void Win::kembo_getnr() {}
void Win::kembo_suche() {}
void Win::kembo_geschwister() {}
void Win::kembo_getid() {}
void Win::kembo_upd() {}
void Win::kembo_kinder() {}
void Win::kembo_cfg_show() {}
void Win::kembo_vater() {}
