// The dispatcher: one press of a module button. Builds the control string,
// opens the run's files, fills the Parameter, runs the module of the id,
// closes every file of the run and shows output, protocol and status.
#include "win.h"

#include "dialoge.h"
#include "eigene_datei.h"
#include "parameter.h"
#include "platform/dateisystem.h"
#include "textedit.h"

#include "addsub.h"
#include "charcon.h"
#include "charsta.h"
#include "convert.h"
#include "hexdump.h"
#include "osra/ausfuehren.h"
#include "recsta.h"
#include "select.h"
#include "sort.h"
#include "speicherwache.h"
#include "utfsta.h"

#include <QPlainTextEdit>

#include "platform/dateisystem.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The module of one id, with the label and number its entry reports a
// failed allocation under. Ids: 2 interpreter, 3 RECSORT, 4 TITSORT,
// 5 RECSEL, 6 TITSEL, 7 RECCON, 8 MUSCON, 9 CHARCON, 10 ADDSUB, 11 CHARSTA,
// 12 UTFSTA, 13 RECSTA, 14 KATSTA, 16 HEXDUMP; 0, 1, 15 and every other id
// run nothing.
struct Modul {
    unsigned id;
    const char* label;
    long nr;
    const char* text;
    int (*lauf)(Parameter&);
};

const Modul module[] = {
    // The interpreter holds its frames and tables for one run only.
    {2, "src/osra", 376, " kein Speicher\n", [](Parameter& p) { return osra_ausfuehren(p); }},
    {3, "src\\sort", 187, " malloc fehler \n", [](Parameter& p) { return Sort().recsort(p); }},
    {4, "src\\sort", 297, " malloc fehler \n", [](Parameter& p) { return Sort().titsort(p); }},
    {5, "src\\select", 238, " malloc fehler\n", [](Parameter& p) { return Select().recsel(p); }},
    {6, "src\\select", 270, " malloc fehler\n", [](Parameter& p) { return Select().titsel(p); }},
    {7, "src\\convert", 687, " malloc fehler\n", [](Parameter& p) { return Convert().reccon(p); }},
    {8, "src\\convert", 689, " malloc fehler\n", [](Parameter& p) { return Convert().muscon(p); }},
    {9, "src\\charcon", 218, " malloc fehler\n", charcon},
    {10, "src\\addsub", 151, " malloc fehler\n", [](Parameter& p) { return Addsub().addsub(p); }},
    {11, "src\\charsta", 46, " malloc fehler\n", charsta},
    {12, "src\\utfsta", 50, " malloc fehler\n", utfsta},
    {13, "src\\recsta", 140, " malloc fehler\n", recsta},
    {14, "src\\recsta", 173, " malloc fehler\n", katsta},
    {16, "src\\hexdump", 69, " malloc fehler\n", hexdump},
};

// Runs lauf in place of the module of the id. Whatever the module lets out
// - memory that ran out where no entry caught it, any other library
// exception - ends the run with a message under the module's label and
// status 1: the window and the user's panes stay.
int modul_starten(unsigned id, Parameter& p, const std::function<int(Parameter&)>& lauf) {
    for (const Modul& m : module) {
        if (m.id != id) continue;
        return bewacht_laufen(p.protokoll, m.label, m.nr, m.text,
                              [&] { return lauf ? lauf(p) : m.lauf(p); });
    }
    return lauf ? lauf(p) : 0;
}

// The control pane's text as the modules get it: UTF-8 (the local code page
// here), cut at the first NUL, with a final LF when it has lines but does
// not end in one.
std::string steuerstring_bauen(const QString& text) {
    QByteArray b = text.toUtf8();
    std::string s(b.constData(), strnlen(b.constData(), size_t(b.size())));
    if (s.find('\n') != std::string::npos && s.back() != '\n') s += '\n';
    return s;
}

// Every handle the Parameter holds now and every one the dispatcher opened,
// each once, never the process's standard output. False when closing the
// output file the dispatcher opened failed: its last bytes may not be there.
bool dateien_schliessen(Parameter& p, FILE* ein_eigen, FILE* aus_eigen) {
    FILE* handles[] = {p.ein, p.aus, ein_eigen, aus_eigen};
    const int n = sizeof handles / sizeof handles[0];
    bool aus_gut = true;
    for (int i = 0; i < n; ++i) {
        FILE* f = handles[i];
        if (!f || f == stdout) continue;
        bool schon = false;
        for (int j = 0; j < i; ++j) schon = schon || handles[j] == f;
        if (!schon && std::fclose(f) != 0 && f == aus_eigen) aus_gut = false;
    }
    p.ein = nullptr;
    p.aus = nullptr;
    return aus_gut;
}

QString bis_nul(const std::string& s) {
    return QString::fromUtf8(s.data(), int(strnlen(s.data(), s.size())));
}

// At most the pane's limit of the output file, up to its first NUL. Only a
// regular file is read back: a FIFO or a device has no output to show.
QString ausgabe_lesen(const QByteArray& name) {
    EigeneDatei f(zum_lesen_oeffnen(name.toStdString(), true));
    if (!f) return QString();
    std::string bytes(size_t(pane_grenze()), '\0');
    bytes.resize(std::fread(&bytes[0], 1, bytes.size(), f.get()));
    f.reset();
    return bis_nul(bytes);
}

} // namespace

void Win::verzweige(int modul) {
    std::ostringstream protokoll;
    std::ostringstream temp_aus;
    std::istringstream eingabe;
    Parameter p;
    p.protokoll = &protokoll;

    const std::string steuer = steuerstring_bauen(steuer_edit->toPlainText());
    p.steuerstring = steuer.c_str();

    // The files the run reads: opening the output over one would empty it
    // before the module reads it, and no file the module writes may be one.
    Lesedateien gelesen;
    if (!steuer_name.isEmpty()) gelesen.merken(steuer_name.toUtf8().toStdString());
    p.gelesen = &gelesen;

    const QMessageBox::StandardButtons ja_nein = QMessageBox::Yes | QMessageBox::No;
    // Owned until the run hands them to dateien_schliessen: a refusal or a
    // failed allocation on the way closes them.
    EigeneDatei ein_eigen, aus_eigen;
    if (!eingabe_edit->fileName.isEmpty()) {
        // A FIFO is read as a stream; without a writer it opens as ended
        // instead of holding the window.
        ein_eigen.reset(zum_lesen_oeffnen(eingabe_edit->fileName.toUtf8().toStdString(), false));
        if (!ein_eigen) {
            dialoge().warnung(this, "openfehler1 eingabe", eingabe_edit->fileName, ja_nein);
            return;
        }
        p.ein = ein_eigen.get();
        gelesen.merken(ein_eigen.get());
    } else {
        std::string text = eingabe_edit->toPlainText().toStdString();
        if (!text.empty()) {
            eingabe.str(std::move(text));
            p.ein_stream = &eingabe;
        }
    }

    const QByteArray aus_name = ausgabe_name.toUtf8();
    if (ausgabe_name.isEmpty()) {
        p.aus_stream = &temp_aus;
    } else {
        // Opened with its old bytes: the interpreter learns the files it
        // reads as it parses and runs, and one of them may be this one; it
        // empties the output once it writes there. The other modules know
        // theirs now.
        if (!gelesen.enthaelt(aus_name.toStdString()))
            aus_eigen.reset(zum_schreiben_oeffnen(aus_name.toStdString(), false));
        if (aus_eigen && modul != 2 && !datei_leeren(aus_eigen.get())) aus_eigen.reset();
        if (!aus_eigen) {
            ein_eigen.reset();
            dialoge().warnung(this, "openfehler1 ausgabe", ausgabe_name, ja_nein);
            return;
        }
        p.aus = aus_eigen.get();
        p.aus_ungeleert = modul == 2;
    }

    int status = modul_starten(unsigned(modul), p,
                               modul_probe && modul == modul_probe_id ? modul_probe : nullptr);

    const bool aus_gut = dateien_schliessen(p, ein_eigen.release(), aus_eigen.release());

    if (ausgabe_name.isEmpty())
        ausgabe_edit->setPlainText(bis_nul(temp_aus.str()));
    else
        ausgabe_edit->setPlainText(ausgabe_lesen(aus_name));
    protokoll_edit->setPlainText(bis_nul(protokoll.str()));

    if (!aus_gut) dialoge().warnung(this, "closefehler ausgabe", ausgabe_name, ja_nein);
    if (status != 0)
        dialoge().warnung(this, "Modul mit Status beendet", QString::number(status), ja_nein);
}
