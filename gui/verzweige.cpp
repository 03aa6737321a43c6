// The dispatcher: one press of a module button. Builds the control string,
// opens the run's files, fills the Parameter, runs the module of the id,
// closes every file of the run and shows output, protocol and status.
#include "win.h"

#include "dialoge.h"
#include "parameter.h"
#include "platform/dateisystem.h"
#include "textedit.h"

#include "addsub.h"
#include "charcon.h"
#include "charsta.h"
#include "convert.h"
#include "hexdump.h"
#include "osra/interpreter.h"
#include "recsta.h"
#include "select.h"
#include "sort.h"
#include "utfsta.h"

#include <QPlainTextEdit>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The module of one id. Ids: 2 interpreter, 3 RECSORT, 4 TITSORT, 5 RECSEL,
// 6 TITSEL, 7 RECCON, 8 MUSCON, 9 CHARCON, 10 ADDSUB, 11 CHARSTA, 12 UTFSTA,
// 13 RECSTA, 14 KATSTA, 16 HEXDUMP; 0, 1, 15 and every other id run nothing.
// The id is unsigned so that negative ids fall to default.
int modul_starten(unsigned modul, Parameter& p) {
    int status = 0;
    switch (modul) {
    case 2: {
        // The interpreter holds its frames and tables for one run only.
        auto interpreter = std::make_unique<Interpreter>();
        status = interpreter->run(p);
        break;
    }
    case 3: status = Sort().recsort(p); break;
    case 4: status = Sort().titsort(p); break;
    case 5: status = Select().recsel(p); break;
    case 6: status = Select().titsel(p); break;
    case 7: status = Convert().reccon(p); break;
    case 8: status = Convert().muscon(p); break;
    case 9: status = charcon(p); break;
    case 10: status = Addsub().addsub(p); break;
    case 11: status = charsta(p); break;
    case 12: status = utfsta(p); break;
    case 13: status = recsta(p); break;
    case 14: status = katsta(p); break;
    case 16: status = hexdump(p); break;
    default:
        break;
    }
    return status;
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

// Opening the output would empty the input before the module reads it.
bool ist_eingabe(FILE* ein, const QByteArray& ausgabe) {
    struct stat e, a;
    if (fstat(fileno(ein), &e) != 0 || stat(ausgabe.constData(), &a) != 0) return false;
    return e.st_dev == a.st_dev && e.st_ino == a.st_ino;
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
    FILE* f = zum_lesen_oeffnen(name.toStdString(), true);
    if (!f) return QString();
    std::string bytes(size_t(pane_grenze), '\0');
    bytes.resize(std::fread(&bytes[0], 1, bytes.size(), f));
    std::fclose(f);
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

    const QMessageBox::StandardButtons ja_nein = QMessageBox::Yes | QMessageBox::No;
    FILE* ein_eigen = nullptr;
    FILE* aus_eigen = nullptr;
    if (!eingabe_edit->fileName.isEmpty()) {
        // A FIFO is read as a stream; without a writer it opens as ended
        // instead of holding the window.
        ein_eigen = zum_lesen_oeffnen(eingabe_edit->fileName.toUtf8().toStdString(), false);
        if (!ein_eigen) {
            dialoge().warnung(this, "openfehler1 eingabe", eingabe_edit->fileName, ja_nein);
            return;
        }
        p.ein = ein_eigen;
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
        if (!(ein_eigen && ist_eingabe(ein_eigen, aus_name)))
            aus_eigen = zum_schreiben_oeffnen(aus_name.toStdString());
        if (!aus_eigen) {
            if (ein_eigen) std::fclose(ein_eigen);
            dialoge().warnung(this, "openfehler1 ausgabe", ausgabe_name, ja_nein);
            return;
        }
        p.aus = aus_eigen;
    }

    int status =
        modul_probe && modul == modul_probe_id ? modul_probe(p) : modul_starten(unsigned(modul), p);

    const bool aus_gut = dateien_schliessen(p, ein_eigen, aus_eigen);

    if (ausgabe_name.isEmpty())
        ausgabe_edit->setPlainText(bis_nul(temp_aus.str()));
    else
        ausgabe_edit->setPlainText(ausgabe_lesen(aus_name));
    protokoll_edit->setPlainText(bis_nul(protokoll.str()));

    if (!aus_gut) dialoge().warnung(this, "closefehler ausgabe", ausgabe_name, ja_nein);
    if (status != 0)
        dialoge().warnung(this, "Modul mit Status beendet", QString::number(status), ja_nein);
}
