// The interpreter's entry ("src/osra"): parse the whole program, run the
// prolog, switch to the files named by EIN and AUS, run the main statements
// once per input line or record, report the line count, run the epilog.
#include "osra/ausfuehren.h"
#include "osra/ganz_lesen.h"
#include "osra/interpreter.h"
#include "blockausgabe.h"
#include "eigene_datei.h"
#include "platform/dateisystem.h"
#include "modulschema.h"
#include "platform/stapel.h"
#include "speicherwache.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <istream>
#include <ostream>

namespace {

struct Vorbelegung {
    const char* name;
    uint32_t typ;
    double fzahl;
};

// ORDER VORDEFINIERT
const Vorbelegung vorbelegung[VD_ANZAHL] = {
    {"&0", V_TEXT, 0.0},        {"&1", V_TEXT, 0.0},
    {"&2", V_TEXT, 0.0},        {"&3", V_TEXT, 0.0},
    {"&4", V_TEXT, 0.0},        {"&5", V_TEXT, 0.0},
    {"&6", V_TEXT, 0.0},        {"&7", V_TEXT, 0.0},
    {"&8", V_TEXT, 0.0},        {"&9", V_TEXT, 0.0},
    {"&", V_TEXT, 0.0},         {"$", V_TEXT, 0.0},
    {"$$", V_TEXT, 0.0},        {"TA", V_TEXT, 0.0},
    {"ZNR", V_IZAHL, 0.0},      {"POS", V_IZAHL, 0.0},
    {"TAG", V_NONE, 0.0},       {"UHR", V_NONE, 0.0},
    {"CPUZEIT", V_NONE, 0.0},   {"RECSIZE", V_IZAHL, 0.0},
    {"BREITE", V_FZAHL, 100.0}, {"HOEHE", V_FZAHL, 100.0},
    {"RECHTS", V_FZAHL, 50.0},  {"HOCH", V_FZAHL, 50.0},
    {"EINHEIT", V_FZAHL, 1.0},  {"PIXEL", V_FZAHL, 100.0 / 27.0},
    {"STRICH", V_FZAHL, 0.3},   {"LOGO_X", V_FZAHL, 0.0},
    {"LOGO_Y", V_FZAHL, 0.0},   {"LOGO_W", V_FZAHL, 0.0},
};

// The blocks of the input and of the output: a line read, copied and
// written goes through both while they stay in the processor's cache, which
// blocks of a megabyte each leave between the read and the write.
constexpr size_t zeilen_block = size_t(1) << 17;

// The file named by name is read by the run, or is the file that EIN names.
bool ist_eingabedatei(const std::string& name, const Lesedateien& gelesen, const Var* ein_var) {
    if (gelesen.enthaelt(name)) return true;
    return ein_var && gleiche_datei(ein_var->text.c_str(), name);
}

// A name holding a NUL byte would open another file.
bool hat_nul(const std::string& name) {
    return std::memchr(name.data(), 0, name.size()) != nullptr;
}

void vordefiniert(const char* name, uint32_t typ, double f) {
    Var v;
    v.name = name;
    if (typ == V_TEXT) v.als_text();
    if (typ == V_IZAHL) v.als_zahl(0);
    if (typ == V_FZAHL) v.als_gleit(f);
    variablen.push_back(std::move(v));
}

} // namespace

Interpreter::Interpreter() = default;
Interpreter::~Interpreter() = default;

void Interpreter::aufraeumen() {
    // Shared ownership frees each vector, list and cell once, whoever shared it.
    std::vector<Var>().swap(variablen);
    std::vector<Anw>().swap(programm);
    std::vector<std::string>().swap(feld_vorrat);
    funktionen.clear();
    funktionen_index.leeren();
    globale_index.leeren();
    prolog_anw = epilog_anw = nullptr;
    programmspeicher.freigeben();
    senke.reset();
    frames.clear();
    svg_stream.reset(); // a document still open is not written
    gelesen = Lesedateien();
    geschrieben = Lesedateien();
    frame_belegt = 0;
    akt_rahmen = nullptr;
}

int osra_ausfuehren(Parameter& p, Ausfuehrung& wie) {
    // On the caller's stack: nothing is allocated before the run's own
    // guard of the memory rule stands.
    Interpreter ip;
    ip.schnellwege = wie.schnellwege;
    ip.nachschlagen = wie.nachschlagen;
    ip.schritt_grenze = wie.schritt_grenze;
    ip.beim_oeffnen = wie.beim_oeffnen;
    const int status = ip.run(p);
    wie.uhr_gelesen = ip.uhr_gelesen;
    wie.parse_schritte = ip.parse_schritte;
    return status;
}

int osra_ausfuehren(Parameter& p) {
    Ausfuehrung wie;
    return osra_ausfuehren(p, wie);
}

// The run takes a stack of its own: the levels of a nested term, of the
// statements and of the calls cost their frames there, whatever thread the
// caller has, and the guard of the stack (stapel_ok) stops them in time.
// Only the pages a run touches are taken.
//
// Whatever the run lets out besides running out of memory (which is its
// message) is caught on its thread, which nothing may leave, and thrown
// again on the caller's, as if the run had had no thread of its own: the
// caller (the dispatcher) reports it as it reports any module's.
int Interpreter::run(Parameter& p) {
    const Modulschema schema(p);
    struct Auftrag {
        Interpreter& ip;
        Parameter& p;
        int status;
        std::exception_ptr ausnahme;
    } auftrag{*this, p, 1, nullptr};
    mit_stapel(
        lauf_stapel,
        [](void* a) {
            Auftrag& x = *static_cast<Auftrag*>(a);
            try {
                x.status = x.ip.laufen(x.p);
            } catch (...) {
                x.ausnahme = std::current_exception();
            }
        },
        &auftrag);
    if (auftrag.ausnahme) std::rethrow_exception(auftrag.ausnahme);
    return auftrag.status;
}

// An output opened with its old bytes is emptied at its first byte, or at
// the end of a run that succeeded without writing there: a run that fails
// (a program that does not parse, a file it may not read or write, any
// error) leaves an output it never wrote as it was.
int Interpreter::laufen(Parameter& p) try {
    ungeleert.clear();
    if (p.aus_ungeleert && p.aus) ungeleert.push_back(p.aus);
    int st = lauf_ganz(p);
    if (st != 0)
        ungeleert.clear();
    else if (!ausgaben_leeren())
        st = meldung(p.protokoll, "src/osra", 374, " Schreibfehler Ausgabe\n");
    return st;
} catch (...) {
    return speicher_meldung(p.protokoll, "src/osra", 376, " kein Speicher\n");
}

// A program that runs the memory out (a word without a check of its own, a
// table grown too far) ends with its message; what it wrote stays written.
int Interpreter::lauf_ganz(Parameter& p) try {
    if (!p.aus && !p.aus_stream)
        return meldung(p.protokoll, "src/osra", 92, " keine Ausgabedatei\n");
    // What the thread has left below this frame is not known exactly, so
    // the run takes three quarters of the whole.
    stapel_ab(static_cast<const char*>(__builtin_frame_address(0)), stapel_nutzbar() / 4 * 3);
    parameter = &p;
    schritte = 0;
    parse_schritte = 0;
    grenze_jetzt = schritt_grenze;
    ein = p.ein;
    ein_stream = p.ein_stream;
    aus = p.aus;
    aus_stream = p.aus_stream;
    protokoll = p.protokoll;
    gelesen = p.gelesen ? *p.gelesen : Lesedateien();
    gelesen.merken(ein);
    geschrieben = Lesedateien();
    if (ist_regulaer(aus)) geschrieben.merken(aus);

    variablen.clear();
    globale_index.leeren();
    for (const Vorbelegung& v : vorbelegung) vordefiniert(v.name, v.typ, v.fzahl);
    for (int i = 0; i < 10; ++i) variablen[VD_ARG0 + i].text = arg_texte[i];
    programm.clear();
    programmspeicher.freigeben();

    struct Ende {
        Interpreter& ip;
        ~Ende() { ip.aufraeumen(); }
    } ende{*this};

    if (p.termmodus) return term_modus();

    const char* cursor = p.steuerstring ? p.steuerstring : "";
    if (*cursor == 0) return meldung(protokoll, "src/osra", 259, "Keine Anweisungen gefunden 1\n");
    // Each name the parse compares is a name it looked at, also in a parse
    // that fails.
    struct NamenGezaehlt {
        uint64_t& schritte;
        const uint64_t vorher = Name::vergleiche;
        ~NamenGezaehlt() { schritte += Name::vergleiche - vorher; }
    } namen_gezaehlt{parse_schritte};
    for (;;) {
        Anw a;
        int32_t st = get_anw(cursor, a);
        if (st == 2) break;
        if (st == 1) return meldung(protokoll, "src/osra", 268, " fehler \n");
        if (st == 0) programm.push_back(a);
    }
    if (programm.empty())
        return meldung(protokoll, "src/osra", 272, "Keine Anweisungen gefunden 2\n");
    binden();

    uint32_t brk = 0, cont = 0, ret = 0;
    exit_code = 0;
    bool hauptschleife = true;
    eingabe.setzen(ein, ein_stream, zeilen_block);
    senke_oeffnen(aus, aus_stream, zeilen_block);
    if (prolog_anw) {
        if (work_anw(prolog_anw, brk, cont, ret) != 0) {
            senke_leeren();
            return meldung(protokoll, "src/osra", 280, " fehler\n");
        }
        // A return in the prolog skips the main loop; its break and continue
        // end with the prolog.
        hauptschleife = ret == 0;
        brk = cont = ret = 0;
        if (dateien_umstellen(p) != 0) return 1;
    }

    // The main statements: most are expressions, run without the statement
    // switch.
    auto anweisung = [&](Anw& a) {
        return a.anw_typ == A_AUSDRUCK ? ausdruck_anw(&a) : work_anw(&a, brk, cont, ret);
    };
    if (hauptschleife && !ein && !ein_stream) {
        for (Anw& a : programm) {
            if (anweisung(a) != 0) {
                senke_leeren();
                return meldung(protokoll, "src/osra", 362, " fehler\n");
            }
            if (brk | cont | ret) break;
        }
    } else if (hauptschleife) {
        Var& zeile = variablen[VD_ZEILE];
        Var& znr = variablen[VD_ZNR];
        Var& pos = variablen[VD_POS];
        znr.als_zahl(0);
        for (;;) {
            pos.als_zahl(eingabe.position());
            recsize = static_cast<int32_t>(static_cast<uint64_t>(variablen[VD_RECSIZE].izahl));
            Quelle::Status st;
            if (recsize <= 0) {
                // & keeps the last line for the epilog.
                st = eingabe.zeile_ersetzen(zeile.text, zeilen_puffer);
            } else {
                st = eingabe.stueck(zeile.text, static_cast<size_t>(recsize));
                if (st == Quelle::ENDE && !zeile.text.empty()) {
                    *protokoll << " letzte Zeile zu kurz\n";
                    break;
                }
            }
            if (st == Quelle::FEHLER) {
                senke_leeren();
                return meldung(protokoll, "src/osra", 352, " Lesefehler Eingabe\n");
            }
            if (st != Quelle::GELESEN) break;
            // A program that sets POS back reads its input for ever: under a
            // step limit every line counts as one round.
            if (!schritt_ok()) {
                senke_leeren();
                return meldung(protokoll, "src/osra", 349, " fehler\n");
            }
            zeile.als_text();
            for (Anw& a : programm) {
                if (anweisung(a) != 0) {
                    senke_leeren();
                    return meldung(protokoll, "src/osra", 349, " fehler\n");
                }
                if (brk | cont | ret) break;
            }
            if (brk || ret) break;
            cont = 0;
            // Once a write has failed, no line read after it could reach the
            // output: the run ends with the write's message below.
            if (senke && !senke->gut()) break;
            znr.izahl = static_cast<int64_t>(static_cast<uint64_t>(znr.izahl) + 1);
        }
        // What was written must have arrived before the run reports success.
        if (senke_abschliessen() != 0) return 1;
        if (znr.izahl > 0) *protokoll << znr.izahl << " Zeilen bearbeitet\n";
    }

    if (epilog_anw) {
        uint32_t b = 0, c = 0, r = 0;
        if (work_anw(epilog_anw, b, c, r) != 0) {
            senke_leeren();
            return meldung(protokoll, "src/osra", 372, " fehler\n");
        }
    }
    if (senke_abschliessen() != 0) return 1;
    return exit_code;
} catch (...) {
    return speicher_meldung(p.protokoll, "src/osra", 376, " kein Speicher\n");
}

int32_t Lauf::lesen_oeffnen(const std::string& name, bool nur_regulaer, const char* was, long nr,
                            EigeneDatei& f) {
    if (auto naht = als_interpreter(*this).beim_oeffnen) naht(name);
    f.reset(hat_nul(name) ? nullptr : zum_lesen_oeffnen(name, nur_regulaer));
    if (!f || !geschrieben.enthaelt(f.get())) return 0;
    f.reset();
    const std::string text = std::string(was) + " '" + name + "' ist die Ausgabe dieses Laufs\n";
    return meldung(protokoll, "src/osra", nr, text.c_str());
}

bool Lauf::schreiben_erlaubt(const std::string& name, const char* was, long nr) {
    const char* warum = geschrieben.enthaelt(name) ? "' ist die Ausgabe dieses Laufs\n"
                        : gelesen.enthaelt(name)   ? "' wird von diesem Lauf gelesen\n"
                                                   : nullptr;
    if (!warum) return true;
    const std::string text = std::string(was) + " '" + name + warum;
    meldung(protokoll, "src/osra", nr, text.c_str());
    return false;
}

// Everything written so far handed to the file or stream; 1 after the
// message when any write failed.
int32_t Interpreter::senke_abschliessen() {
    if (!senke || senke->abschluss()) return 0;
    senke.reset();
    return meldung(protokoll, "src/osra", 374, " Schreibfehler Ausgabe\n");
}

// After an error: what was written stays written, the error is the message.
void Lauf::senke_leeren() {
    Interpreter& ip = als_interpreter(*this);
    if (ip.senke) ip.senke->abschluss();
}

// The files named by EIN and AUS after the prolog, in the order of the
// variable table.
int32_t Interpreter::dateien_umstellen(Parameter& p) {
    const Var* ein_var = nullptr;
    for (Var& v : variablen)
        if (v.name == "EIN") ein_var = &v;
    for (Var& v : variablen) {
        if (v.name == "EIN") {
            EigeneDatei f;
            const int32_t verweigert = lesen_oeffnen(v.text, false, " eingabedatei", 301, f);
            if (verweigert || !f) {
                senke_leeren();
                std::cout << "eingabedatei fehler\n" << std::flush;
                if (!verweigert)
                    *protokoll << "src/osra" << 300 << " eingabedatei '" << v.text
                               << "' nicht zu oeffnen\n";
                return 1;
            }
            p.ein = ein = f.release();
            gelesen.merken(ein);
            eingabe.setzen(ein, ein_stream, zeilen_block);
        } else if (v.name == "AUS") {
            // The output by any of its names: the run goes on writing it
            // through its one handle, so nothing written there is emptied
            // or written over through a second.
            if (aus && gleiche_datei(aus, v.text)) continue;
            // Opening it for writing would empty the input before it is read.
            if (ist_eingabedatei(v.text, gelesen, ein_var)) {
                senke_leeren();
                std::cout << "ausgabedatei fehler\n" << std::flush;
                *protokoll << "src/osra" << 303 << " ausgabedatei '" << v.text
                           << "' ist die eingabedatei\n";
                return 1;
            }
            // What the prolog wrote belongs to the output it was written to.
            if (senke_abschliessen() != 0) return 1;
            FILE* f = hat_nul(v.text) ? nullptr : zum_schreiben_oeffnen(v.text, false);
            if (!f) {
                std::cout << "ausgabedatei fehler\n" << std::flush;
                *protokoll << "src/osra" << 302 << " ausgabedatei '" << v.text
                           << "' nicht zu oeffnen\n";
                return 1;
            }
            p.aus = aus = f;
            if (ist_regulaer(f)) geschrieben.merken(f);
            ungeleert.push_back(f);
            senke_oeffnen(aus, aus_stream, zeilen_block);
        }
    }
    return 0;
}

int32_t Interpreter::term_modus() {
    std::cout << "Term eingeben oder mit STRG+C beenden\n";
    parameter->aus = aus = stdout;
    aus_stream = nullptr;
    senke_oeffnen(aus, nullptr, BlockAusgabe::BLOCK);
    std::string wort;
    for (;;) {
        std::cout << ">" << std::flush;
        if (!(std::cin >> wort)) return 0; // the input ended
        const char* c = wort.c_str();
        Anw a;
        if (get_anw(c, a) != 0 || a.anw_typ != A_AUSDRUCK) {
            std::cout << "kein term\n";
            continue;
        }
        Term v;
        if (wert(a.term, &v) != 0) {
            senke->leeren();
            return meldung(protokoll, "src/osra", 177, " fehler\n");
        }
        senke->leeren();
        std::string text;
        uint32_t typ = 0;
        int32_t st = rendere(v, text, false, typ);
        if (st == 2) {
            *protokoll << "src/osra" << 225 << "typ " << typ << " nicht unterstuezt\n";
            return 1;
        }
        if (st != 0) {
            *protokoll << "src/osra" << 231 << " fehler bei typ " << typ << "\n";
            return 1;
        }
        std::fflush(stdout);
        std::cout << text << "\n" << std::flush;
    }
}
