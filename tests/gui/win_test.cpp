// The main window as built: menu tree, the module views with their buttons
// and ids, the view switch, the record editor view, the start state and the
// command-line file.
#include "einpassen.h"
#include "gui_support.h"
#include "mybutton.h"
#include "textedit.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QDockWidget>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

// Registers QMargins with the meta-type system so fitting_into_the_free_area_data can add it as a
// column and QFETCH can read it back.
Q_DECLARE_METATYPE(QMargins)

namespace {

// Lists the entries in menu order, with a separator as "-", so one comparison checks texts, order
// and separators together; the "&" of a mnemonic stays in the text.
QStringList eintraege(QMenu* menu) {
    QStringList l;
    for (QAction* a : menu->actions()) l << (a->isSeparator() ? "-" : a->text());
    return l;
}

// findChild searches all descendants by object name and returns null when none matches; the
// callers trigger the result at once.
QAction* aktion(Win* w, const char* name) {
    return w->findChild<QAction*>(name);
}

// Each cell as "row,column[,span] caption[=id]", sorted.
QStringList zellen(QGridLayout* grid) {
    QStringList l;
    for (int i = 0; i < grid->count(); ++i) {
        int r, c, rs, cs;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        QWidget* w = grid->itemAt(i)->widget();
        // The span is written only when it exceeds one column: the protocol label at row 1, column
        // 0, over two columns gives "1,0,2", while a single cell gives just "1,0".
        QString z = QString("%1,%2").arg(r).arg(c) + (cs > 1 ? QString(",%1").arg(cs) : "");
        // MyButton is tried before QPushButton so its id is appended; other push buttons give
        // their caption, labels their text, and any other widget (the protocol editor) its object
        // name.
        if (auto* b = qobject_cast<MyButton*>(w))
            z += " " + b->text() + "=" + QString::number(b->id);
        else if (auto* p = qobject_cast<QPushButton*>(w))
            z += " " + p->text();
        else if (auto* lab = qobject_cast<QLabel*>(w))
            z += " " + lab->text();
        else
            z += " " + w->objectName();
        l << z;
    }
    // Sorting makes the list independent of the order the cells were added in; it sorts as
    // strings, which keeps row order only while rows stay below 10.
    l.sort();
    return l;
}

// Unlike zellen, this keeps the splitter's own order, so a comparison also checks which pane comes
// first.
QStringList kinder(QSplitter* s) {
    QStringList l;
    for (int i = 0; i < s->count(); ++i) l << s->widget(i)->objectName();
    return l;
}

} // namespace

// QtTest runs each private slot as a test and feeds each slot ending in _data into the slot of the
// same name, one run per row.
class WinTest : public QObject {
    Q_OBJECT
private slots:
    void menu_tree();
    void start_state();
    void views_data();
    void views();
    void view_switch_keeps_arrangement_and_protocol();
    void module_buttons_reach_verzweige();
    void alt_return_presses_first_button();
    void kembo_entry_shows_empty_record_editor_view();
    void module_views_show_the_output_mode_after_kembo();
    void help_entries_show_browsers();
    void command_line_data();
    void command_line();
    void fitting_into_the_free_area_data();
    void fitting_into_the_free_area();
    void windows_fit_an_800x600_screen();
    void qt_dialogs_speak_german_in_boxes_wide_enough_for_their_titles();
};

// Checks the menu bar's four titles and each menu's entries in order, that the save action is
// reachable by name and starts disabled, and that no menu entry carries a keyboard shortcut.
void WinTest::menu_tree() {
    Fenster w;
    QStringList titel;
    for (QAction* a : w->menuBar()->actions()) titel << a->text();
    QCOMPARE(titel, QStringList({"&Datei", "&Bearbeiten", "&Ansicht", "Hilfe"}));
    QCOMPARE(eintraege(w->findChild<QMenu*>("datei_menu")),
             QStringList({"SteuerDatei laden", "   speichern", "   speichern als ...", "-",
                          "EingabeDatei laden", "   speichern als ...", "   Editmodus", "-",
                          "Ausgabe temporaer", "        Datei ...", "-", "Beenden"}));
    QCOMPARE(eintraege(w->findChild<QMenu*>("bearbeiten_menu")),
             QStringList({"Ostrivo", "-", "Sortieren", "-", "Selektieren", "-", "Konvertieren", "-",
                          "Statistik", "-", "Kembo"}));
    QCOMPARE(eintraege(w->findChild<QMenu*>("ansicht_menu")), QStringList({"Font"}));
    QCOMPARE(eintraege(w->findChild<QMenu*>("hilfe_menu")),
             QStringList({"Vumo Hilfe", "-", "Ostrivo", "sortieren", "selektieren", "konvertieren",
                          "Statistik", "Kembo"}));
    // The action found by object name must be the very member the window keeps, so both ways reach
    // the same object.
    QCOMPARE(w->findChild<QAction*>("speichern_act"), w->speichern_act);
    QVERIFY(!w->speichern_act->isEnabled());
    // Every action of every menu is checked; the failure message names the entry that has a
    // shortcut.
    for (QMenu* m : w->menuBar()->findChildren<QMenu*>())
        for (QAction* a : m->actions()) QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
}

// The window as built without arguments: its title, central view, dock, the editors and their
// fonts, the empty file names and the initial size.
void WinTest::start_state() {
    Fenster w;
    QCOMPARE(w->windowTitle(), QString("Vumo Ostrivo"));
    // The Ostrivo view is the start view: its vertical splitter is the central widget.
    QCOMPARE(w->centralWidget(), w->osra_vsplitter);
    QCOMPARE(w->osra_group->title(), QString(" Ostrivo"));
    QCOMPARE(w->ausgabe_dock->windowTitle(), QString("Ausgabe temporaer"));
    QCOMPARE(w->ausgabe_dock->widget(), w->ausgabe_edit);
    QCOMPARE(w->dockWidgetArea(w->ausgabe_dock), Qt::BottomDockWidgetArea);
    QCOMPARE(w->eingabe_edit->label->text(), QString(" Eingabe Editmodus"));
    // labelPrefix differs from the label shown, which only names the edit mode while no file is
    // loaded.
    QCOMPARE(w->eingabe_edit->labelPrefix, QString(" Eingabe = <tt>"));
    QVERIFY(w->eingabe_edit->fileName.isEmpty());
    QVERIFY(!w->eingabe_edit->isReadOnly());
    QVERIFY(w->ausgabe_edit->isReadOnly());
    QVERIFY(!w->protokoll_edit->isReadOnly());
    // The protocol editor is left out: only the control, input and output editors are checked for
    // the fixed-pitch font, no wrapping and drops.
    for (TextEdit* t : {w->steuer_edit, w->eingabe_edit, w->ausgabe_edit}) {
        // A fixed-pitch face named by the family really shown (courier or a stand-in).
        QVERIFY(QFontInfo(t->font()).fixedPitch());
        QCOMPARE(t->font().family(), QFontInfo(t->font()).family());
        QCOMPARE(t->font().pointSize(), 11);
        QCOMPARE(t->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(t->acceptDrops());
    }
    // The control editor lives inside the "Steuerung" group, which the views' horizontal splitters
    // share (see views).
    QCOMPARE(w->steuer_group->title(), QString("Steuerung"));
    QCOMPARE(w->steuer_edit->parentWidget(), w->steuer_group);
    QVERIFY(w->steuer_name.isEmpty() && w->ausgabe_name.isEmpty());
    // 800x600, which is also the offscreen screen's whole free area in
    // windows_fit_an_800x600_screen.
    QCOMPARE(w->size(), QSize(800, 600));
}

// Each row covers one module view. It gives the action that shows the view, the expected window
// title and the prefix of the group, grid and splitter object names. It also gives the group's
// title, the object name of the button that must carry Alt+Return and the sorted grid cells as
// zellen writes them.
void WinTest::views_data() {
    QTest::addColumn<QString>("aktion");
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("group_titel");
    QTest::addColumn<QString>("erster");
    QTest::addColumn<QStringList>("zellen");

    // Ostrivo's one button shows "Alt+Return" in its caption and has id 2; the protocol label and
    // editor each span both columns below it.
    QTest::newRow("Ostrivo") << "osra_show_act"
                             << "Vumo Ostrivo"
                             << "osra"
                             << "Ostrivo"
                             << "osra_knopf"
                             << QStringList({"0,0 Ostrivo Alt+Return=2", "0,1 &Hilfe",
                                             "1,0,2 Protokoll", "2,0,2 protokoll_edit"});
    // The help button has a row of its own here, so the protocol rows sit one lower than in
    // Ostrivo, at rows 2 and 3.
    QTest::newRow("Sortieren") << "sort_show_act"
                               << "Vumo Sortieren"
                               << "sort"
                               << "Sortieren"
                               << "recsort_knopf"
                               << QStringList({"0,0 Recsort=3", "0,1 Titsort=4",
                                               "1,0 Sortieren &Hilfe", "2,0,2 Protokoll",
                                               "3,0,2 protokoll_edit"});
    QTest::newRow("Selektieren") << "selektieren_show_act"
                                 << "Vumo selektieren"
                                 << "selektieren"
                                 << "selektieren"
                                 << "recsel_knopf"
                                 << QStringList({"0,0 Recsel=5", "0,1 Titsel=6",
                                                 "1,0 Selektieren &Hilfe", "2,0,2 Protokoll",
                                                 "3,0,2 protokoll_edit"});
    // Ids do not follow the grid: Charcon at 0,0 has 9, while Reccon beside it has 7.
    QTest::newRow("Konvertieren") << "konvertieren_show_act"
                                  << "Vumo konvertieren"
                                  << "konvertieren"
                                  << "konvertieren"
                                  << "charcon_knopf"
                                  << QStringList({"0,0 Charcon=9", "0,1 Reccon=7", "1,0 Addsub=10",
                                                  "1,1 Muscon=8", "2,0 Konvertieren &Hilfe",
                                                  "3,0,2 Protokoll", "4,0,2 protokoll_edit"});
    // The help button shares row 2 with Hexdump, id 16, so the protocol rows start at row 3.
    QTest::newRow("Statistik") << "statistik_show_act"
                               << "Vumo statistik"
                               << "statistik"
                               << "statistik"
                               << "charsta_knopf"
                               << QStringList({"0,0 Charsta=11", "0,1 Utfsta=12", "1,0 Recsta=13",
                                               "1,1 Katsta=14", "2,0 &Statistik Hilfe",
                                               "2,1 Hexdump=16", "3,0,2 Protokoll",
                                               "4,0,2 protokoll_edit"});
}

// Shows one module view, coming from Kembo, and checks its title, group, grid cells, the
// Alt+Return button and the splitter nesting.
void WinTest::views() {
    QFETCH(QString, aktion);
    QFETCH(QString, titel);
    QFETCH(QString, group);
    QFETCH(QString, group_titel);
    QFETCH(QString, erster);
    QFETCH(QStringList, zellen);

    Fenster w;
    // Start from another view so that every shared widget has to move.
    ::aktion(w.win.get(), "kembo_show_act")->trigger();
    ::aktion(w.win.get(), qPrintable(aktion))->trigger();

    QCOMPARE(w->windowTitle(), titel);
    // The group, grid and splitters are found by name only while the view is shown; a hidden
    // view's splitter has no parent (see view_switch_keeps_arrangement_and_protocol).
    auto* box = w->findChild<QGroupBox*>(group + "_group");
    QVERIFY(box);
    QCOMPARE(box->title(), group_titel);
    auto* grid = w->findChild<QGridLayout*>(group + "_grid");
    QCOMPARE(box->layout(), grid);
    QCOMPARE(::zellen(grid), zellen);
    auto* knopf = w->findChild<MyButton*>(erster);
    // erster names the view's first button; alt_return_presses_first_button checks the same key by
    // pressing it.
    QCOMPARE(knopf->shortcut(), QKeySequence("Alt+Return"));

    auto* v = w->findChild<QSplitter*>(group + "_vsplitter");
    QCOMPARE(w->centralWidget(), v);
    // The input label and editor sit below the view's horizontal splitter; as one widget pair for
    // all views, they move into whichever view is shown.
    QCOMPARE(kinder(v), QStringList({group + "_hsplitter", "eingabe_label", "eingabe_edit"}));
    // The control group, shared the same way, sits after the view's own group.
    QCOMPARE(kinder(w->findChild<QSplitter*>(group + "_hsplitter")),
             QStringList({group + "_group", "steuer_group"}));
}

// Switches Sortieren, Selektieren, Sortieren and checks that the grid comes back cell for cell and
// that the protocol editor moves with the view and keeps its text. It also checks that choosing
// the shown view again is a no-op.
void WinTest::view_switch_keeps_arrangement_and_protocol() {
    Fenster w;
    // Text set before any switch; it must survive being moved between groups.
    w->protokoll_edit->setPlainText("bleibt");
    aktion(w.win.get(), "sort_show_act")->trigger();
    // A snapshot taken with the protocol rows in the sort grid, compared after the round trip.
    QStringList vorher = zellen(w->sort_grid);
    aktion(w.win.get(), "selektieren_show_act")->trigger();
    QCOMPARE(w->protokoll_edit->parentWidget(), w->selektieren_group);
    // The view not shown is detached rather than deleted: the member is used again at the next
    // switch.
    QVERIFY(!w->sort_vsplitter->parent());
    aktion(w.win.get(), "sort_show_act")->trigger();
    QCOMPARE(zellen(w->sort_grid), vorher);
    QCOMPARE(w->centralWidget(), w->sort_vsplitter);
    QCOMPARE(w->protokoll_edit->toPlainText(), QString("bleibt"));
    // Of the five Selektieren cells in views_data, the protocol label and editor went back with
    // the switch, leaving Recsel, Titsel and the help button.
    QCOMPARE(w->selektieren_grid->count(), 3); // the shared rows left it
    // Choosing the shown view again changes nothing.
    aktion(w.win.get(), "sort_show_act")->trigger();
    QCOMPARE(w->centralWidget(), w->sort_vsplitter);
    QCOMPARE(zellen(w->sort_grid), vorher);
}

// Each module button, clicked, must emit clicked with its id and reach the hook modul_probe while
// modul_probe_id holds that id.
void WinTest::module_buttons_reach_verzweige() {
    Fenster w;
    // Starts at -1, which no button id equals, so a probe that is never called fails the compare.
    int gesehen = -1;
    for (MyButton* b : w->findChildren<MyButton*>()) {
        QSignalSpy spy(b, &MyButton::clicked);
        w->modul_probe_id = b->id;
        w->modul_probe = [&](Parameter&) {
            gesehen = b->id;
            return 0;
        };
        // Called through QAbstractButton, so its click runs even if MyButton declares one of the
        // same name.
        static_cast<QAbstractButton*>(b)->click();
        QCOMPARE(spy.count(), 1);
        // clicked carries the id as its first argument.
        QCOMPARE(spy.at(0).at(0).toInt(), b->id);
        QCOMPARE(gesehen, b->id);
    }
    // The five views' buttons are found only while shown; the others have no
    // parent, so count through the members.
    QList<int> ids;
    // The fourteen members in this order; the ids come back in the same order.
    for (MyButton* b :
         {w->osra_knopf, w->recsort_knopf, w->titsort_knopf, w->recsel_knopf, w->titsel_knopf,
          w->charcon_knopf, w->reccon_knopf, w->muscon_knopf, w->addsub_knopf, w->charsta_knopf,
          w->utfsta_knopf, w->recsta_knopf, w->katsta_knopf, w->hexdump_knopf}) {
        QSignalSpy spy(b, &MyButton::clicked);
        w->modul_probe_id = b->id;
        w->modul_probe = [&](Parameter&) {
            ids << b->id;
            return 0;
        };
        static_cast<QAbstractButton*>(b)->click();
        QCOMPARE(spy.count(), 1);
    }
    // Charcon's 9 comes before Reccon's 7 and Muscon's 8 because the list follows the members, not
    // the ids; 15 is no button's id here.
    QCOMPARE(ids, QList<int>({2, 3, 4, 5, 6, 9, 7, 8, 10, 11, 12, 13, 14, 16}));
}

// For each view, Alt+Return typed into the control editor must run that view's first button,
// giving the ids 3, 5, 9, 11 and 2 in turn.
void WinTest::alt_return_presses_first_button() {
    Fenster w;
    // Shown and made active, since a window shortcut fires only in the active window.
    w->show();
    QApplication::setActiveWindow(w.win.get());
    QVERIFY(QTest::qWaitForWindowActive(w.win.get()));
    QList<int> ids;
    // The probe records modul_probe_id as set for the current view just before the key press.
    w->modul_probe = [&](Parameter&) {
        ids << w->modul_probe_id;
        return 0;
    };
    // Each view's action paired with the id of its first button from views_data; Ostrivo comes
    // last, so its view too is reached from another.
    const QList<QPair<const char*, int>> ansichten = {{"sort_show_act", 3},
                                                      {"selektieren_show_act", 5},
                                                      {"konvertieren_show_act", 9},
                                                      {"statistik_show_act", 11},
                                                      {"osra_show_act", 2}};
    for (const auto& a : ansichten) {
        aktion(w.win.get(), a.first)->trigger();
        QCoreApplication::processEvents(); // a view's widgets are shown from the queue
        w->modul_probe_id = a.second;
        // The control editor is shared by all five views, so the same target serves each; the
        // shortcut is resolved from the window.
        QTest::keyClick(w->steuer_edit, Qt::Key_Return, Qt::AltModifier);
        // A shortcut animates the click: clicked comes when the button is let go.
        QTRY_COMPARE(ids.size(), ansichten.indexOf(a) + 1);
    }
    // One run per view, none twice.
    QCOMPARE(ids, QList<int>({3, 5, 9, 11, 2}));
}

// Checks the Kembo view's title, central splitter, protocol editor's place, dock title, grid,
// button states, its single config shortcut and the empty record text. Then it checks the way back
// to Ostrivo and in again.
void WinTest::kembo_entry_shows_empty_record_editor_view() {
    Fenster w;
    w->protokoll_edit->setPlainText("p");
    aktion(w.win.get(), "kembo_show_act")->trigger();
    // Triggered twice: the second showing of the shown view must not add widgets or shortcuts, as
    // checked below.
    aktion(w.win.get(), "kembo_show_act")->trigger();
    QCOMPARE(w->windowTitle(), QString("Vumo Kembo"));
    QCOMPARE(w->centralWidget(), w->kembo_vsplitter);
    // In Kembo the protocol editor moves into a group of its own, not into kembo_group.
    QCOMPARE(w->protokoll_edit->parentWidget(), w->kembo_protokoll_group);
    QCOMPARE(w->ausgabe_dock->windowTitle(), QString("Familie"));
    // kembo_zeile spans all three columns of row 1.
    QCOMPARE(zellen(w->kembo_grid),
             QStringList({"0,0 &Open ...", "0,1 &Write ...", "0,2 &Hilfe", "1,0,3 kembo_zeile",
                          "2,0 Get&Nr", "2,1 &Suche", "2,2 &Geschwister", "3,0 Get&Id", "3,1 &Upd",
                          "3,2 &Kinder"}));
    QVERIFY(w->kembo_open_knopf->isEnabled() && w->kembo_hilfe_knopf->isEnabled());
    // Open and Hilfe start enabled; Write and Kinder start disabled.
    QVERIFY(!w->kembo_write_knopf->isEnabled() && !w->kembo_kinder_knopf->isEnabled());
    // Unlike the module views, no input label or editor is moved in: the vertical splitter holds
    // only its horizontal splitter and kembo_text.
    QCOMPARE(kinder(w->kembo_vsplitter), QStringList({"kembo_hsplitter", "kembo_text"}));
    // Exactly one after two triggers, so showing Kembo again creates no second shortcut.
    QCOMPARE(w->kembo_group->findChildren<QShortcut*>("kembo_cfg_shortcut").size(), 1);
    QVERIFY(w->kembo_text->toPlainText().isEmpty());

    aktion(w.win.get(), "osra_show_act")->trigger();
    QCOMPARE(w->centralWidget(), w->osra_vsplitter);
    QCOMPARE(w->protokoll_edit->parentWidget(), w->osra_group);
    // The text set before entering Kembo is back with the editor in the Ostrivo group.
    QCOMPARE(w->protokoll_edit->toPlainText(), QString("p"));
    QVERIFY(!w->kembo_vsplitter->parent());
    // The window is destroyed while the record editor view is shown.
    aktion(w.win.get(), "kembo_show_act")->trigger();
    // Still one after leaving and entering again.
    QCOMPARE(w->kembo_group->findChildren<QShortcut*>("kembo_cfg_shortcut").size(), 1);
}

// The dock went on saying "Familie" in the module views while it held the
// temporary output or a file's. The cancelled file dialog is its own mode
// title (" Ausgabe = " with temporary output).
void WinTest::module_views_show_the_output_mode_after_kembo() {
    Fenster w;
    const char* ansichten[] = {"osra_show_act", "sort_show_act", "selektieren_show_act",
                               "konvertieren_show_act", "statistik_show_act"};
    // One queued answer, used by the first file choice; the check at the end shows it was taken.
    w.dialoge.antworten << "/nirgends/aus.txt";
    // The modes set in turn: temporary output, then a file, then the file choice again with no
    // answer left, giving the bare " Ausgabe = ", then temporary output once more.
    const QList<QPair<const char*, QString>> modi = {
        {"ausgabe_temporaer_act", "Ausgabe temporaer"},
        {"ausgabe_datei_act", " Ausgabe = /nirgends/aus.txt"},
        {"ausgabe_datei_act", " Ausgabe = "},
        {"ausgabe_temporaer_act", "Ausgabe temporaer"}};
    // For each mode, each of the five views is reached from Kembo, whose dock says "Familie", and
    // must show the mode's title again.
    for (const auto& modus : modi) {
        aktion(w.win.get(), modus.first)->trigger();
        for (const char* ansicht : ansichten) {
            aktion(w.win.get(), "kembo_show_act")->trigger();
            QCOMPARE(w->ausgabe_dock->windowTitle(), QString("Familie"));
            aktion(w.win.get(), ansicht)->trigger();
            // The failure message names the view and the title it showed.
            QVERIFY2(w->ausgabe_dock->windowTitle() == modus.second,
                     qPrintable(QString(ansicht) + ": " + w->ausgabe_dock->windowTitle()));
        }
    }
    QVERIFY(w.dialoge.antworten.isEmpty());
}

// Each help action builds its browser on first use and shows it as a 600-wide top-level window
// inside the screen's free area.
void WinTest::help_entries_show_browsers() {
    Fenster w;
    const QList<QPair<const char*, Hilfeseite>> paare = {
        {"vumo_hilfe_act", Hilfeseite::vumo},
        {"osra_hilfe_act", Hilfeseite::osra},
        {"sortieren_hilfe_act", Hilfeseite::sortieren},
        {"selektieren_hilfe_act", Hilfeseite::selektieren},
        {"konvertieren_hilfe_act", Hilfeseite::konvertieren},
        {"statistik_hilfe_act", Hilfeseite::statistik},
        {"kembo_hilfe_act", Hilfeseite::kembo}};
    for (const auto& p : paare) {
        // No browser exists before its own action, so each page is built on demand.
        QVERIFY(!w->hilfe_gebaut(p.second));
        aktion(w.win.get(), p.first)->trigger();
        QTextBrowser* b = w->hilfe_gebaut(p.second);
        QVERIFY2(b && b->isVisible(), p.first);
        QVERIFY(b->isWindow());
        // 600 wide as built; the 800 pixels of height are more than the screen has.
        QCOMPARE(b->width(), 600);
        // The whole frame, title bar included, lies within the available geometry.
        QVERIFY(b->screen()->availableGeometry().contains(b->frameGeometry()));
    }
    // The Sortieren help button is clicked while its view is not shown; it must show the same
    // browser the menu built.
    static_cast<QAbstractButton*>(w->sort_hilfe_knopf)->click();
    QVERIFY(w->hilfe_gebaut(Hilfeseite::sortieren)->isVisible());
}

// Each row is one first argument: the file name and the bytes written, whether the file is created
// at all and the expected control and input texts. It also says whether the input pane or
// steuer_name takes the path.
void WinTest::command_line_data() {
    QTest::addColumn<QString>("name"); // "" : a second argument only
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("anlegen");
    QTest::addColumn<QString>("steuer");
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<bool>("eingabe_name"); // the input pane stands for the file
    QTest::addColumn<bool>("steuer_name");

    // The 11 bytes are "gr", the two UTF-8 bytes of ü, then "n\nab", a NUL and "cd"; the input
    // editor keeps what comes before the NUL.
    QTest::newRow("input file, cut at NUL")
        << "daten.txt" << QByteArray("gr\xc3\xbcn\nab\0cd", 11) << true << ""
        << "gr\u00fcn\nab" << true << false;
    // A name ending in ".osra" loads into the control editor, which then takes the path as its
    // name.
    QTest::newRow("control file") << "prog.osra" << QByteArray("$ & ;\n") << true << "$ & ;\n"
                                  << "" << false << true;
    // The extension is matched with its case, so ".OSRA" counts as input.
    QTest::newRow("upper-case extension is input") << "PROG.OSRA" << QByteArray("x") << true << ""
                                                   << "x" << true << false;
    // The file is not written; the input pane still takes the path and stays empty.
    QTest::newRow("missing input file keeps its name") << "fehlt.txt" << QByteArray() << false << ""
                                                       << "" << true << false;
    // The lone byte 0xfc is no valid UTF-8 and is read as Latin-1's ü.
    QTest::newRow("Latin-1 input file") << "latin.txt" << QByteArray("gr\xfcn") << true << ""
                                        << "gr\u00fcn" << true << false;
}

void WinTest::command_line() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, anlegen);
    QFETCH(QString, steuer);
    QFETCH(QString, eingabe);
    QFETCH(bool, eingabe_name);
    QFETCH(bool, steuer_name);

    QTemporaryDir dir;
    // pfad names the file whether it exists or not.
    QString pfad = anlegen ? datei_schreiben(dir, name, bytes) : dir.filePath(name);
    // A second .osra file follows the first. Every row but the control-file one expects an empty
    // control text, so only the first argument is loaded.
    QString zweite = datei_schreiben(dir, "zweite.osra", "nicht geladen");
    // The list as argv gives it, with the program name first.
    Fenster w({"vumoqt", pfad, zweite});
    QCOMPARE(w->steuer_edit->toPlainText(), steuer);
    QCOMPARE(w->eingabe_edit->toPlainText(), eingabe);
    QCOMPARE(w->eingabe_edit->fileName, eingabe_name ? pfad : QString());
    // With a file, the label shows the path after " EingabeDatei = <tt>".
    QCOMPARE(w->eingabe_edit->label->text(),
             eingabe_name ? " EingabeDatei = <tt>" + pfad : QString(" Eingabe Editmodus"));
    QVERIFY(!w->eingabe_edit->isReadOnly());
    QCOMPARE(w->steuer_name, steuer_name ? pfad : QString());
    QCOMPARE(w->steuer_edit->fileName, steuer_name ? pfad : QString());
    // Loading from the command line leaves nothing to save.
    QVERIFY(!w->speichern_act->isEnabled());
}

// Each row gives the window's client rectangle, its frame margins, the screen's free area and the
// client rectangle expected from eingepasst.
void WinTest::fitting_into_the_free_area_data() {
    QTest::addColumn<QRect>("fenster");
    QTest::addColumn<QMargins>("rahmen");
    QTest::addColumn<QRect>("frei");
    QTest::addColumn<QRect>("erwartet");
    // A frame of 4 pixels at the sides and bottom and 24 at the top.
    const QMargins wm(4, 24, 4, 4);
    QTest::newRow("large screen keeps size and place")
        << QRect(100, 100, 600, 800) << wm << QRect(0, 0, 1280, 1024) << QRect(100, 100, 600, 800);
    // The height of 800 exceeds the 600 free, so only the height is cut: 600x600 at the same
    // place.
    QTest::newRow("help window on 800x600, no frame")
        << QRect(0, 0, 600, 800) << QMargins() << QRect(0, 0, 800, 600) << QRect(0, 0, 600, 600);
    // With the frame inside the screen, the client must start at (4,24) and fit 800−4−4 = 792 wide
    // and 600−24−4 = 572 high.
    QTest::newRow("main window on 800x600 with a frame")
        << QRect(0, 0, 800, 600) << wm << QRect(0, 0, 800, 600) << QRect(4, 24, 792, 572);
    // The free area starts at y 30 and is 570 high, so the client top is 30+24 = 54 and its height
    // 570−28 = 542.
    QTest::newRow("panel at the top")
        << QRect(4, 24, 800, 600) << wm << QRect(0, 30, 800, 570) << QRect(4, 54, 792, 542);
    // The right edge 1000+600 = 1600 passes 1280, so x moves to 1280−600 = 680; y and size stay.
    QTest::newRow("off the right edge: moved back")
        << QRect(1000, 100, 600, 800) << QMargins() << QRect(0, 0, 1280, 1024)
        << QRect(680, 100, 600, 800);
    // The free area runs from x 1280 to 2080: x 1300 fits, the height is cut to 600 and y moves to
    // the area's top, 0.
    QTest::newRow("second screen") << QRect(1300, 10, 600, 800) << QMargins()
                                   << QRect(1280, 0, 800, 600) << QRect(1300, 0, 600, 600);
}

void WinTest::fitting_into_the_free_area() {
    QFETCH(QRect, fenster);
    QFETCH(QMargins, rahmen);
    QFETCH(QRect, frei);
    QFETCH(QRect, erwartet);
    QCOMPARE(eingepasst(fenster, rahmen, frei), erwartet);
}

// On an 800x600 screen the help pages' last 220 pixels and the main
// window's status bar (Kembo's "Nr= Id=") lay beyond the screen's edge.
void WinTest::windows_fit_an_800x600_screen() {
    // Shows the main window and each help browser on the only screen and checks that their frames
    // and the status bar lie inside. A browser moved partly off the screen must come back inside
    // when shown again.
    const QRect frei = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(frei, QRect(0, 0, 800, 600)); // the offscreen platform's one screen
    Fenster w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.win.get()));
    // frameGeometry includes the window's frame.
    QVERIFY(frei.contains(w->frameGeometry()));
    QStatusBar* sb = w->statusBar();
    // The status bar's rectangle in screen coordinates, so its on-screen position is what is
    // checked.
    QVERIFY(frei.contains(QRect(sb->mapToGlobal(QPoint()), sb->size())));
    for (Hilfeseite seite :
         {Hilfeseite::vumo, Hilfeseite::osra, Hilfeseite::sortieren, Hilfeseite::selektieren,
          Hilfeseite::konvertieren, Hilfeseite::statistik, Hilfeseite::kembo}) {
        // The browser is shown directly here, without the menu action.
        QTextBrowser* b = w->hilfe_browser(seite);
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b));
        QVERIFY2(frei.contains(b->frameGeometry()), qPrintable(b->objectName()));
        // The width stays 600; fitting cuts only the height.
        QCOMPARE(b->width(), 600);
        // Shown again after the user dragged it half off the screen: back inside.
        b->hide();
        // At x 500 a 600-wide browser would end at 1100, past the screen's 800.
        b->move(500, 300);
        b->show();
        QVERIFY2(frei.contains(b->frameGeometry()), qPrintable(b->objectName()));
        b->hide();
    }
}

// Qt's own dialogs spoke English, and the window manager cut the titles of
// small boxes ("Modul ... eendet", "CFG fu... embo").
void WinTest::qt_dialogs_speak_german_in_boxes_wide_enough_for_their_titles() {
    // The default locale is set to C so the German texts can come only from qt_deutsch_laden, not
    // from the system's language.
    QLocale::setDefault(QLocale::c());
    QVERIFY(qt_deutsch_laden());
    // Standard buttons take their texts from the loaded translation when built.
    QDialogButtonBox knoepfe(QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::No);
    QCOMPARE(knoepfe.button(QDialogButtonBox::Cancel)->text(), QString("Abbrechen"));
    QCOMPARE(knoepfe.button(QDialogButtonBox::Yes)->text(), QString("&Ja"));
    QCOMPARE(knoepfe.button(QDialogButtonBox::No)->text(), QString("&Nein"));

    // Dialogs that really open, not the fixture's queued answers; schliessen closes each one.
    Dialoge echt;
    int breite = 0;
    QStringList texte;
    // Called right before the blocking dialog call. The 20 ms timer fires inside the dialog's own
    // event loop, records the width and all button texts and rejects the dialog so the call
    // returns. With no modal widget nothing is recorded, and breite stays 0 and fails the width
    // check.
    auto schliessen = [&] {
        QTimer::singleShot(20, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d) return;
            breite = d->width();
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) texte << b->text();
            static_cast<QDialog*>(d)->reject();
        });
    };
    const QString titel = "Modul mit Status beendet";
    schliessen();
    echt.warnung(nullptr, titel, "1", QMessageBox::Yes | QMessageBox::No);
    // titel_breite gives the width the title needs; the box must be at least that wide.
    QVERIFY2(breite >= titel_breite(titel), qPrintable(QString::number(breite)));
    QVERIFY2(texte.contains("&Ja") && texte.contains("&Nein"), qPrintable(texte.join('|')));

    breite = 0;
    texte.clear();
    // Starts true, so false afterwards shows that the rejected input dialog reported a cancel.
    bool ok = true;
    schliessen();
    QString t = echt.text(nullptr, "CFG fuer Kembo", "Erste(Id)_Kat Link_Kat", "000 013", &ok);
    // After the rejection there is no text and ok is false.
    QVERIFY(!ok && t.isEmpty());
    QVERIFY2(breite >= titel_breite("CFG fuer Kembo"), qPrintable(QString::number(breite)));
    QVERIFY2(texte.contains("Abbrechen"), qPrintable(texte.join('|')));
}

// Generates main, which makes the application object and runs every test slot of WinTest.
QTEST_MAIN(WinTest)
#include "win_test.moc"
