// The main window's construction: panes, menus, the five module views with
// their buttons, the output dock, the status bar and the command-line file;
// and the view switch that moves the shared panes into the chosen view.
#include "win.h"

#include "einpassen.h"
#include "mybutton.h"
#include "textedit.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

Win* fenster = nullptr;

// A widget shared by the views, such as protokoll_label, still sits in the grid of the view last
// shown: its parent is that view's group box, whose layout is that grid, so it is taken out there
// before addWidget places it here. A new widget without a parent is simply added.
void in_grid(QGridLayout* grid, QWidget* w, int zeile, int spalte, int zeilen, int spalten) {
    if (QWidget* alt = w->parentWidget())
        if (QLayout* l = alt->layout()) l->removeWidget(w);
    grid->addWidget(w, zeile, spalte, zeilen, spalten);
}

// The panes must exist before the first ansicht_zeigen moves them into the Ostrivo view. The
// command-line file is loaded last, into panes that are already built and placed.
Win::Win(const QStringList& argumente) {
    resize(800, 600);
    beim_zeigen_einpassen(this);
    hilfe_resourcen();
    menues_bauen();

    steuer_edit = new TextEdit;
    steuer_edit->setObjectName("steuer_edit");
    eingabe_edit = new TextEdit;
    eingabe_edit->setObjectName("eingabe_edit");
    eingabe_edit->label->setObjectName("eingabe_label");
    ausgabe_edit = new TextEdit;
    ausgabe_edit->setObjectName("ausgabe_edit");
    // These widgets move between views and can be left without a parent at close. eigen registers
    // them, so the destructor deletes them in that case.
    protokoll_edit = eigen(new QPlainTextEdit);
    protokoll_edit->setObjectName("protokoll_edit");
    kembo_text = eigen(new QPlainTextEdit);
    kembo_text->setObjectName("kembo_text");
    kembo_zeile = eigen(new QLineEdit);
    kembo_zeile->setObjectName("kembo_zeile");
    protokoll_label = eigen(new QLabel("Protokoll"));
    protokoll_label->setObjectName("protokoll_label");
    steuer_layout = new QVBoxLayout;
    steuer_layout->setObjectName("steuer_layout");
    steuer_group = eigen(new QGroupBox("Steuerung"));
    steuer_group->setObjectName("steuer_group");
    steuer_group->setLayout(steuer_layout);
    steuer_layout->addWidget(steuer_edit);
    // steuer_edit is not registered: it lives in steuer_group's layout, so it shares the fate of
    // the registered steuer_group. ausgabe_edit goes to ausgabe_dock, which the window owns.
    eigen(static_cast<QWidget*>(eingabe_edit));
    eigen(static_cast<QWidget*>(eingabe_edit->label));

    eingabe_edit->labelPrefix = " Eingabe = <tt>";
    // This is the same text eingabe_editmodus sets, so the input pane starts out labelled as in
    // edit mode.
    eingabe_edit->label->setText(" Eingabe Editmodus");

    ausgabe_dock = new QDockWidget(tr("Ausgabe"), this);
    ausgabe_dock->setObjectName("ausgabe_dock");

    // The three text panes share one font. changeFont later sets all three to the chosen font in
    // the same way.
    const QFont schrift = pane_schrift();
    steuer_edit->setFont(schrift);
    eingabe_edit->setFont(schrift);
    ausgabe_edit->setFont(schrift);
    ausgabe_edit->setReadOnly(true);

    // The views' grids and splitters must exist before ansicht_zeigen below uses them.
    ansichten_bauen();
    kembo_bauen();
    kembo_engine_bauen();
    hilfe_shortcuts_bauen();

    // The Ostrivo grid holds only row 0 (its module button and help button), so the protocol takes
    // rows 1 and 2.
    ansicht_zeigen("Vumo Ostrivo", osra_knopf, osra_grid, 1, osra_group, " Ostrivo", osra_hsplitter,
                   osra_vsplitter);
    steuer_edit->setFocus();

    ausgabe_dock->setWindowTitle(ausgabe_titel);
    ausgabe_dock->setWidget(ausgabe_edit);
    addDockWidget(Qt::BottomDockWidgetArea, ausgabe_dock);

    statusBar()->setObjectName("statusbar");

    // Index 0 is the program itself, as QCoreApplication::arguments gives it, so a file is loaded
    // only when at least one real argument follows.
    if (argumente.size() > 1) argument_laden(argumente.at(1));
}

// Widgets Qt already deleted through a parent leave their QPointer null and are skipped. Widgets
// that still have a parent are left to that parent, so nothing is deleted twice.
Win::~Win() {
    // Views that are not shown, the help windows and the record editor's
    // widgets before its first showing have no parent to delete them.
    for (QPointer<QWidget>& w : eigene)
        if (w && !w->parentWidget()) delete w.data();
}

void Win::menues_bauen() {
    // Each entry gets an object name and is connected to a Win slot; the returned action is kept
    // only where its state changes later.
    auto eintrag = [this](QMenu* menu, const QString& text, const char* name, void (Win::*slot)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    QMenu* datei = menuBar()->addMenu(tr("&Datei"));
    datei->setObjectName("datei_menu");
    eintrag(datei, "SteuerDatei laden", "steuerdatei_laden_act", &Win::steuerdatei_laden_up);
    speichern_act =
        eintrag(datei, tr("   speichern"), "speichern_act", &Win::steuerdatei_speichern_up);
    // The entry stays off until a control load by menu or drop sets steuer_speicherbar and
    // speichern_pruefen turns it on.
    speichern_act->setEnabled(false);
    speichernals_act = eintrag(datei, tr("   speichern als ..."), "speichernals_act",
                               &Win::steuerdatei_speichernals_up);
    datei->addSeparator();
    eintrag(datei, "EingabeDatei laden", "eingabe_laden_act", &Win::open_eingabe);
    eintrag(datei, "   speichern als ...", "eingabe_speichernals_act", &Win::save_eingabe_als);
    eintrag(datei, "   Editmodus", "editmodus_act", &Win::eingabe_editmodus);
    datei->addSeparator();
    eintrag(datei, "Ausgabe temporaer", "ausgabe_temporaer_act", &Win::ausgabe_temporaer);
    eintrag(datei, "        Datei ...", "ausgabe_datei_act", &Win::ausgabe_datei);
    datei->addSeparator();
    // quit is a QCoreApplication slot, not a Win member, so it cannot go through eintrag's
    // member-pointer parameter.
    QAction* beenden = datei->addAction("Beenden");
    beenden->setObjectName("beenden_act");
    connect(beenden, &QAction::triggered, qApp, &QCoreApplication::quit);

    QMenu* bearbeiten = menuBar()->addMenu(tr("&Bearbeiten"));
    bearbeiten->setObjectName("bearbeiten_menu");
    eintrag(bearbeiten, "Ostrivo", "osra_show_act", &Win::osra_show);
    bearbeiten->addSeparator();
    eintrag(bearbeiten, "Sortieren", "sort_show_act", &Win::sort_show);
    bearbeiten->addSeparator();
    eintrag(bearbeiten, "Selektieren", "selektieren_show_act", &Win::selektieren_show);
    bearbeiten->addSeparator();
    eintrag(bearbeiten, "Konvertieren", "konvertieren_show_act", &Win::konvertieren_show);
    bearbeiten->addSeparator();
    eintrag(bearbeiten, "Statistik", "statistik_show_act", &Win::statistik_show);
    bearbeiten->addSeparator();
    eintrag(bearbeiten, "Kembo", "kembo_show_act", &Win::kembo_show);

    QMenu* ansicht = menuBar()->addMenu(tr("&Ansicht"));
    ansicht->setObjectName("ansicht_menu");
    eintrag(ansicht, "Font", "changeFont_act", &Win::changeFont);

    QMenu* hilfe = menuBar()->addMenu(tr("Hilfe"));
    hilfe->setObjectName("hilfe_menu");
    eintrag(hilfe, "Vumo Hilfe", "vumo_hilfe_act", &Win::vumo_hilfe);
    hilfe->addSeparator();
    eintrag(hilfe, "Ostrivo", "osra_hilfe_act", &Win::osra_hilfe);
    eintrag(hilfe, "sortieren", "sortieren_hilfe_act", &Win::sortieren_hilfe);
    eintrag(hilfe, "selektieren", "selektieren_hilfe_act", &Win::selektieren_hilfe);
    eintrag(hilfe, "konvertieren", "konvertieren_hilfe_act", &Win::konvertieren_hilfe);
    eintrag(hilfe, "Statistik", "statistik_hilfe_act", &Win::statistik_hilfe);
    eintrag(hilfe, "Kembo", "kembo_hilfe_act", &Win::kembo_hilfe);
}

void Win::ansichten_bauen() {
    // Each module button carries its id, and its clicked signal hands that id to verzweige. The
    // id, not the button's place in the grid, picks the module: Charcon has 9 and Reccon has 7.
    auto modul = [this](const char* caption, int id, const char* name) {
        auto* b = new MyButton(caption, id);
        b->setObjectName(name);
        connect(b, &MyButton::clicked, this, &Win::verzweige);
        return b;
    };
    auto hilfe_knopf = [this](const char* caption, const char* name, void (Win::*slot)()) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // The view's own widgets; the shared panes join them when it is shown.
    auto ansicht = [this](const QString& prefix, const QString& titel, QGridLayout*& grid,
                          QGroupBox*& group, QSplitter*& h, QSplitter*& v) {
        // The nesting is grid in group box, group box in horizontal splitter, horizontal splitter
        // in vertical splitter. Only the vertical splitter is registered with eigen, because it is
        // the root that is left without a parent while another view is central.
        grid = new QGridLayout;
        grid->setObjectName(prefix + "_grid");
        group = new QGroupBox(titel);
        group->setObjectName(prefix + "_group");
        group->setLayout(grid);
        h = new QSplitter(Qt::Horizontal);
        h->setObjectName(prefix + "_hsplitter");
        h->addWidget(group);
        v = eigen(new QSplitter(Qt::Vertical));
        v->setObjectName(prefix + "_vsplitter");
        v->addWidget(h);
    };

    osra_hilfe_knopf = hilfe_knopf("&Hilfe", "osra_hilfe_knopf", &Win::osra_hilfe);
    osra_knopf = modul("Ostrivo Alt+Return", 2, "osra_knopf");
    ansicht("osra", QString(), osra_grid, osra_group, osra_hsplitter, osra_vsplitter);
    in_grid(osra_grid, osra_knopf, 0, 0);
    in_grid(osra_grid, osra_hilfe_knopf, 0, 1);

    sort_hilfe_knopf = hilfe_knopf("Sortieren &Hilfe", "sort_hilfe_knopf", &Win::sortieren_hilfe);
    recsort_knopf = modul("Recsort", 3, "recsort_knopf");
    titsort_knopf = modul("Titsort", 4, "titsort_knopf");
    ansicht("sort", "Sortieren", sort_grid, sort_group, sort_hsplitter, sort_vsplitter);
    in_grid(sort_grid, recsort_knopf, 0, 0);
    in_grid(sort_grid, titsort_knopf, 0, 1);
    in_grid(sort_grid, sort_hilfe_knopf, 1, 0);

    selektieren_hilfe_knopf =
        hilfe_knopf("Selektieren &Hilfe", "selektieren_hilfe_knopf", &Win::selektieren_hilfe);
    recsel_knopf = modul("Recsel", 5, "recsel_knopf");
    titsel_knopf = modul("Titsel", 6, "titsel_knopf");
    ansicht("selektieren", "Selektieren", selektieren_grid, selektieren_group,
            selektieren_hsplitter, selektieren_vsplitter);
    in_grid(selektieren_grid, recsel_knopf, 0, 0);
    in_grid(selektieren_grid, titsel_knopf, 0, 1);
    in_grid(selektieren_grid, selektieren_hilfe_knopf, 1, 0);

    konvertieren_hilfe_knopf =
        hilfe_knopf("Konvertieren &Hilfe", "konvertieren_hilfe_knopf", &Win::konvertieren_hilfe);
    charcon_knopf = modul("Charcon", 9, "charcon_knopf");
    reccon_knopf = modul("Reccon", 7, "reccon_knopf");
    muscon_knopf = modul("Muscon", 8, "muscon_knopf");
    addsub_knopf = modul("Addsub", 10, "addsub_knopf");
    ansicht("konvertieren", "Konvertieren", konvertieren_grid, konvertieren_group,
            konvertieren_hsplitter, konvertieren_vsplitter);
    in_grid(konvertieren_grid, charcon_knopf, 0, 0);
    in_grid(konvertieren_grid, reccon_knopf, 0, 1);
    in_grid(konvertieren_grid, addsub_knopf, 1, 0);
    in_grid(konvertieren_grid, muscon_knopf, 1, 1);
    in_grid(konvertieren_grid, konvertieren_hilfe_knopf, 2, 0);

    statistik_hilfe_knopf =
        hilfe_knopf("&Statistik Hilfe", "statistik_hilfe_knopf", &Win::statistik_hilfe);
    charsta_knopf = modul("Charsta", 11, "charsta_knopf");
    utfsta_knopf = modul("Utfsta", 12, "utfsta_knopf");
    recsta_knopf = modul("Recsta", 13, "recsta_knopf");
    katsta_knopf = modul("Katsta", 14, "katsta_knopf");
    hexdump_knopf = modul("Hexdump", 16, "hexdump_knopf");
    ansicht("statistik", "Statistik", statistik_grid, statistik_group, statistik_hsplitter,
            statistik_vsplitter);
    in_grid(statistik_grid, charsta_knopf, 0, 0);
    in_grid(statistik_grid, utfsta_knopf, 0, 1);
    in_grid(statistik_grid, recsta_knopf, 1, 0);
    in_grid(statistik_grid, katsta_knopf, 1, 1);
    in_grid(statistik_grid, statistik_hilfe_knopf, 2, 0);
    in_grid(statistik_grid, hexdump_knopf, 2, 1);
}

// The shared protocol label goes into row protokoll_zeile and the protocol pane into the row
// below, each spanning both columns. The control group and the input label and pane are then moved
// from whichever view held them into this view's splitters.
void Win::ansicht_zeigen(const QString& titel, MyButton* erster, QGridLayout* grid,
                         int protokoll_zeile, QGroupBox* group, const QString& group_titel,
                         QSplitter* hsplitter, QSplitter* vsplitter) {
    setWindowTitle(titel);
    // Alt+Return goes to the shown view's first module button, so the same key starts a different
    // module in each view.
    erster->setShortcut(QKeySequence(tr("Alt+Return")));
    in_grid(grid, protokoll_label, protokoll_zeile, 0, 1, 2);
    in_grid(grid, protokoll_edit, protokoll_zeile + 1, 0, 1, 2);
    group->setTitle(group_titel);
    // insertWidget moves a widget the splitter already holds, and takes one from another splitter.
    // For example, after sort_show steuer_group sits in sort_hsplitter, and osra_show puts it back
    // at index 1 of osra_hsplitter.
    hsplitter->insertWidget(0, group);
    hsplitter->insertWidget(1, steuer_group);
    vsplitter->insertWidget(0, hsplitter);
    vsplitter->insertWidget(1, eingabe_edit->label);
    vsplitter->insertWidget(2, eingabe_edit);
    zentral_tauschen(vsplitter);
    ausgabe_dock->setWindowTitle(ausgabe_titel);
}

void Win::zentral_tauschen(QWidget* neu) {
    // setCentralWidget would destroy the view it replaces; views are reused.
    takeCentralWidget();
    setCentralWidget(neu);
}

void Win::osra_show() {
    ansicht_zeigen("Vumo Ostrivo", osra_knopf, osra_grid, 1, osra_group, "Ostrivo", osra_hsplitter,
                   osra_vsplitter);
}

// Recsort and Titsort fill row 0 and the help button row 1, so the protocol takes rows 2 and 3.
void Win::sort_show() {
    ansicht_zeigen("Vumo Sortieren", recsort_knopf, sort_grid, 2, sort_group, "Sortieren",
                   sort_hsplitter, sort_vsplitter);
}

void Win::selektieren_show() {
    ansicht_zeigen("Vumo selektieren", recsel_knopf, selektieren_grid, 2, selektieren_group,
                   "selektieren", selektieren_hsplitter, selektieren_vsplitter);
}

// The four module buttons fill rows 0 and 1 and the help button sits in row 2, so the protocol
// starts at row 3. The statistik view has the same shape.
void Win::konvertieren_show() {
    ansicht_zeigen("Vumo konvertieren", charcon_knopf, konvertieren_grid, 3, konvertieren_group,
                   "konvertieren", konvertieren_hsplitter, konvertieren_vsplitter);
}

void Win::statistik_show() {
    ansicht_zeigen("Vumo statistik", charsta_knopf, statistik_grid, 3, statistik_group, "statistik",
                   statistik_hsplitter, statistik_vsplitter);
}

// Any name not ending in ".osra" goes to the input pane, read within pane_grenze() as open_eingabe
// reads it. A ".osra" name is read into the control pane as the menu's control load reads it, and
// the input pane's fileName, set just before, is cleared again.
void Win::argument_laden(const QString& name) {
    eingabe_edit->fileName = name;
    if (!name.endsWith(".osra")) {
        PaneDatei d = pane_datei_lesen(name, pane_grenze());
        if (d.geoeffnet) eingabe_edit->datei_zeigen(d);
        eingabe_edit->label->setText(" EingabeDatei = <tt>" + name);
        return;
    }
    // steuer_speicherbar stays false here, so "   speichern" remains off after a command-line
    // load; "   speichern als ..." still works.
    steuer_edit->fileName = name;
    steuer_name = name;
    eingabe_edit->fileName.clear();
    PaneDatei d = pane_datei_lesen(name, -1);
    steuer_stand = d.stand;
    if (d.geoeffnet) steuer_edit->datei_zeigen(d);
}

void Win::verzweige1() {
    protokoll_edit->setPlainText("hallo");
}
