// The main window: menus, the five module views and the record editor view
// around the control, input, output and protocol panes. Its members are
// defined by concern: win.cpp (construction, menus, views), win_dateien.cpp
// (files, output mode, font), verzweige.cpp (module runs), win_hilfe.cpp
// (help windows) and win_kembo.cpp (record editor view).
#pragma once

#include "platform/dateistand.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QDockWidget;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QSplitter;
class QTextBrowser;
class QVBoxLayout;
class Kembo;
class MyButton;
class TextEdit;
struct Parameter;

// The pages of the seven help windows, in the order of the "Hilfe" menu.
enum class Hilfeseite { vumo, osra, sortieren, selektieren, konvertieren, statistik, kembo };

class Win : public QMainWindow {
    Q_OBJECT
public:
    // Only argumente[1], when present, is used: a ".osra" file goes into the
    // control pane, any other file into the input pane.
    explicit Win(const QStringList& argumente = QCoreApplication::arguments());
    ~Win() override;

    QString steuer_name;
    // The control file as it was loaded or last saved by us: a save over a
    // file someone else changed since asks first.
    Namensstand steuer_stand;
    QDockWidget* ausgabe_dock;
    QPlainTextEdit* kembo_text;
    QLineEdit* kembo_zeile;
    QLabel* protokoll_label;
    QVBoxLayout* steuer_layout;
    QGroupBox* steuer_group;
    TextEdit* steuer_edit;
    TextEdit* eingabe_edit;
    TextEdit* ausgabe_edit;
    QPlainTextEdit* protokoll_edit;
    QAction* speichern_act;
    QAction* speichernals_act;
    // A control load by menu or drop named steuer_name: "   speichern" may
    // write there while the control pane holds no cut copy.
    bool steuer_speicherbar = false;
    Kembo* kembo = nullptr;
    QString ausgabe_name;
    // The output mode's dock title; the module views show it again after
    // Kembo's "Familie".
    QString ausgabe_titel = "Ausgabe temporaer";

    QPushButton* osra_hilfe_knopf;
    MyButton* osra_knopf;
    QGridLayout* osra_grid;
    QGroupBox* osra_group;
    QSplitter* osra_hsplitter;
    QSplitter* osra_vsplitter;

    QPushButton* sort_hilfe_knopf;
    MyButton* recsort_knopf;
    MyButton* titsort_knopf;
    QGridLayout* sort_grid;
    QGroupBox* sort_group;
    QSplitter* sort_hsplitter;
    QSplitter* sort_vsplitter;

    QPushButton* selektieren_hilfe_knopf;
    MyButton* recsel_knopf;
    MyButton* titsel_knopf;
    QGridLayout* selektieren_grid;
    QGroupBox* selektieren_group;
    QSplitter* selektieren_hsplitter;
    QSplitter* selektieren_vsplitter;

    QPushButton* konvertieren_hilfe_knopf;
    MyButton* charcon_knopf;
    MyButton* reccon_knopf;
    MyButton* muscon_knopf;
    MyButton* addsub_knopf;
    QGridLayout* konvertieren_grid;
    QGroupBox* konvertieren_group;
    QSplitter* konvertieren_hsplitter;
    QSplitter* konvertieren_vsplitter;

    QPushButton* statistik_hilfe_knopf;
    MyButton* charsta_knopf;
    MyButton* utfsta_knopf;
    MyButton* recsta_knopf;
    MyButton* katsta_knopf;
    MyButton* hexdump_knopf;
    QGridLayout* statistik_grid;
    QGroupBox* statistik_group;
    QSplitter* statistik_hsplitter;
    QSplitter* statistik_vsplitter;

    QShortcut* osra_f1 = nullptr;
    QShortcut* sort_f1 = nullptr;
    QShortcut* selektieren_f1 = nullptr;
    QShortcut* konvertieren_f1 = nullptr;
    QShortcut* statistik_f1 = nullptr;
    QShortcut* kembo_f1 = nullptr;

    QShortcut* kembo_cfg_shortcut = nullptr;   // Alt+C, made by the first kembo_show
    QShortcut* kembo_vater_shortcut = nullptr; // Alt+V, likewise

    QPushButton* kembo_hilfe_knopf;
    QPushButton* kembo_open_knopf;
    QPushButton* kembo_write_knopf;
    QPushButton* kembo_getnr_knopf;
    QPushButton* kembo_suche_knopf;
    QPushButton* kembo_geschwister_knopf;
    QPushButton* kembo_getid_knopf;
    QPushButton* kembo_upd_knopf;
    QPushButton* kembo_kinder_knopf;
    QGridLayout* kembo_grid;
    QGroupBox* kembo_group;
    QSplitter* kembo_vsplitter;
    QSplitter* kembo_hsplitter;
    QGroupBox* kembo_protokoll_group;
    QVBoxLayout* kembo_protokoll_layout;

    // Test seam of the dispatcher: when modul_probe is set, verzweige runs
    // it in place of the module of the id modul_probe_id.
    int modul_probe_id = -1;
    std::function<int(Parameter&)> modul_probe;
    // Test seam of the control file's save: called in its last check, just
    // before the new content takes the file's place (another program's
    // change during the write).
    std::function<void()> speichern_probe;

    // Enables "   speichern" as steuer_speicherbar and the control pane allow.
    void speichern_pruefen();

    // The page's help window, built when it is first wanted: laying out the
    // seven pages cost every window, and so every start, most of its time.
    QTextBrowser* hilfe_browser(Hilfeseite seite);
    // The page's help window if it was built, else null; it builds nothing.
    QTextBrowser* hilfe_gebaut(Hilfeseite seite) const;

private slots:
    void steuerdatei_laden_up();
    void steuerdatei_speichern_up();
    void steuerdatei_speichernals_up();
    void open_eingabe();
    void save_eingabe_als();
    void ausgabe_temporaer();
    void ausgabe_datei();
    void eingabe_editmodus();
    void osra_show();
    void sort_show();
    void selektieren_show();
    void konvertieren_show();
    void statistik_show();
    void kembo_show();
    void kembo_open();
    void kembo_write();
    void kembo_getnr();
    void kembo_suche();
    void kembo_geschwister();
    void kembo_getid();
    void kembo_upd();
    void kembo_kinder();
    void kembo_cfg_show();
    void kembo_vater();
    void verzweige(int modul);
    void verzweige1();
    void hilfe(int modul);
    void vumo_hilfe();
    void osra_hilfe();
    void sortieren_hilfe();
    void selektieren_hilfe();
    void konvertieren_hilfe();
    void statistik_hilfe();
    void kembo_hilfe();
    void changeFont();

private:
    void menues_bauen();
    void ansichten_bauen();
    void hilfe_resourcen();       // win_hilfe.cpp: the pages' resources
    void hilfe_shortcuts_bauen(); // win_hilfe.cpp: the F1 shortcuts
    void kembo_bauen();           // win_kembo.cpp: the record editor view's widgets
    void kembo_engine_bauen();    // win_kembo.cpp: the record editor engine
    void argument_laden(const QString& name);
    void ansicht_zeigen(const QString& titel, MyButton* erster, QGridLayout* grid,
                        int protokoll_zeile, QGroupBox* group, const QString& group_titel,
                        QSplitter* hsplitter, QSplitter* vsplitter);
    void zentral_tauschen(QWidget* neu);
    // Keeps a widget tree that may end up without a parent, for the destructor.
    template <class T> T* eigen(T* w) {
        eigene.push_back(w);
        return w;
    }
    // GESPEICHERT, or nothing saved: FEHLER (the box told why) or
    // ABGELEHNT (pruefung, asked just before the new content takes the
    // file's place, said no, or the file changed under the save; no box).
    // stand: a file state the caller keeps, which after FEHLER follows what
    // our own failed save left in the file (Ersatzdatei::stand_nachfuehren).
    enum class Speichern { GESPEICHERT, FEHLER, ABGELEHNT };
    Speichern speichern_nach(const QString& name, const QString& text, const char* meldung,
                             std::function<bool()> pruefung = nullptr, Dateistand* stand = nullptr);
    void steuer_speichern(const QString& name);
    bool geschnitten_abweisen(const TextEdit* pane);

    std::vector<QPointer<QWidget>> eigene;
    // By Hilfeseite; null until first wanted.
    std::array<QTextBrowser*, size_t(Hilfeseite::kembo) + 1> browser{};
};

// The one main window, set by main right after it is built.
extern Win* fenster;

// Puts w into the grid at a cell, out of whatever layout held it.
void in_grid(QGridLayout* grid, QWidget* w, int zeile, int spalte, int zeilen = 1, int spalten = 1);
