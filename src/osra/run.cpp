// The interpreter's entry ("src/osra"): parse the whole program, run the
// prolog, switch to the files named by EIN and AUS, run the main statements
// once per input line or record, report the line count, run the epilog.
#include "osra/interpreter.h"
#include "platform/stapel.h"
#include "up.h"

#include <iostream>
#include <istream>
#include <ostream>

namespace {

void vordefiniert(const char* name, uint32_t typ, double f = 0.0) {
    Var v;
    v.name = name;
    v.typ = typ;
    v.fzahl = f;
    variablen.push_back(std::move(v));
}

} // namespace

Interpreter::Interpreter() = default;
Interpreter::~Interpreter() = default;

void Interpreter::aufraeumen() {
    // Shared ownership frees each vector, list and cell once, whoever shared it.
    std::vector<Var>().swap(variablen);
    std::vector<Anw>().swap(programm);
    funktionen.clear();
    prolog_anw = epilog_anw = nullptr;
    programmspeicher.freigeben();
    frames.clear();
    svg_stream.reset(); // a document still open is not written
    frame_belegt = 0;
    akt_frame = nullptr;
}

int Interpreter::run(Parameter& p) {
    if (!p.aus && !p.aus_stream)
        return meldung(p.protokoll, "src/osra", 92, " keine Ausgabedatei\n");
    stapel_basis = static_cast<const char*>(__builtin_frame_address(0));
    // What the thread has left below this frame is not known exactly, so
    // the run takes three quarters of the whole.
    stapel_budget = static_cast<ptrdiff_t>(stapel_nutzbar() / 4 * 3);
    parameter = &p;
    schritte = 0;
    ein = p.ein;
    ein_stream = p.ein_stream;
    aus = p.aus;
    aus_stream = p.aus_stream;
    protokoll = p.protokoll;

    variablen.clear();
    static const char* const argnamen[] = {"&0", "&1", "&2", "&3", "&4",
                                           "&5", "&6", "&7", "&8", "&9"};
    for (int i = 0; i < 10; ++i) {
        vordefiniert(argnamen[i], V_TEXT);
        variablen.back().text = arg_texte[i];
    }
    for (const char* n : {"&", "$", "$$", "TA"}) vordefiniert(n, V_TEXT);
    vordefiniert("ZNR", V_IZAHL);
    vordefiniert("POS", V_IZAHL);
    for (const char* n : {"TAG", "UHR", "CPUZEIT"}) vordefiniert(n, V_NONE);
    vordefiniert("RECSIZE", V_IZAHL);
    vordefiniert("BREITE", V_FZAHL, 100.0);
    vordefiniert("HOEHE", V_FZAHL, 100.0);
    vordefiniert("RECHTS", V_FZAHL, 50.0);
    vordefiniert("HOCH", V_FZAHL, 50.0);
    vordefiniert("EINHEIT", V_FZAHL, 1.0);
    vordefiniert("PIXEL", V_FZAHL, 100.0 / 27.0);
    vordefiniert("STRICH", V_FZAHL, 0.3);
    vordefiniert("LOGO_X", V_FZAHL, 0.0);
    vordefiniert("LOGO_Y", V_FZAHL, 0.0);
    vordefiniert("LOGO_W", V_FZAHL, 0.0);
    programm.clear();
    programmspeicher.freigeben();

    struct Ende {
        Interpreter& ip;
        ~Ende() { ip.aufraeumen(); }
    } ende{*this};

    if (p.termmodus) return term_modus();

    const char* cursor = p.steuerstring ? p.steuerstring : "";
    if (*cursor == 0) return meldung(protokoll, "src/osra", 259, "Keine Anweisungen gefunden 1\n");
    for (;;) {
        Anw a;
        int32_t st = get_anw(cursor, a);
        if (st == 2) break;
        if (st == 1) return meldung(protokoll, "src/osra", 268, " fehler \n");
        if (st == 0) programm.push_back(a);
    }
    if (programm.empty())
        return meldung(protokoll, "src/osra", 272, "Keine Anweisungen gefunden 2\n");

    uint32_t brk = 0, cont = 0, ret = 0;
    exit_code = 0;
    bool hauptschleife = true;
    if (prolog_anw) {
        if (work_anw(prolog_anw, brk, cont, ret) != 0)
            return meldung(protokoll, "src/osra", 280, " fehler\n");
        // A return in the prolog skips the main loop; its break and continue
        // end with the prolog.
        hauptschleife = ret == 0;
        brk = cont = ret = 0;
        for (Var& v : variablen) {
            if (v.name == "EIN") {
                FILE* f = std::fopen(v.text.c_str(), "rb");
                if (!f) {
                    std::cout << "eingabedatei fehler\n" << std::flush;
                    *protokoll << "src/osra" << 300 << " eingabedatei '" << v.text
                               << "' nicht zu oeffnen\n";
                    return 1;
                }
                p.ein = ein = f;
                ++ein_zugriffe;
            } else if (v.name == "AUS") {
                FILE* f = std::fopen(v.text.c_str(), "wb");
                if (!f) {
                    std::cout << "ausgabedatei fehler\n" << std::flush;
                    *protokoll << "src/osra" << 302 << " ausgabedatei '" << v.text
                               << "' nicht zu oeffnen\n";
                    return 1;
                }
                p.aus = aus = f;
            }
        }
    }

    if (hauptschleife && !ein && !ein_stream) {
        for (Anw& a : programm) {
            if (work_anw(&a, brk, cont, ret) != 0)
                return meldung(protokoll, "src/osra", 362, " fehler\n");
            if (brk | cont | ret) break;
        }
    } else if (hauptschleife) {
        Var& zeile = variablen[10];
        Var& znr = variablen[14];
        Var& pos = variablen[15];
        znr.typ = V_IZAHL;
        znr.izahl = 0;
        // The file position is followed by counting, and asked of the system
        // only after a statement touched the file.
        int64_t naechste = 0;
        uint64_t zugriffe = ein_zugriffe + 1;
        for (;;) {
            if (ein && zugriffe != ein_zugriffe) {
                naechste = static_cast<int64_t>(ftello(ein));
                zugriffe = ein_zugriffe;
            }
            pos.typ = V_IZAHL;
            pos.izahl = ein ? naechste : static_cast<int64_t>(ein_stream->tellg());
            recsize = static_cast<int32_t>(static_cast<uint64_t>(variablen[19].izahl));
            if (recsize <= 0) {
                // Read beside & and swapped in, so & keeps the last line
                // for the epilog; the two buffers keep their capacity.
                if (ein) {
                    int64_t n = 0;
                    if (read_line(ein, zeilen_puffer, n) != 0) break;
                    naechste += n;
                } else {
                    if (!std::getline(*ein_stream, zeilen_puffer)) break;
                    zeilen_puffer.push_back('\n');
                }
                zeile.text.swap(zeilen_puffer);
            } else {
                // Grown as the bytes arrive, so a huge RECSIZE costs no more
                // than the input holds.
                const size_t n = static_cast<size_t>(recsize);
                size_t da = 0;
                zeile.text.clear();
                while (da < n) {
                    size_t stueck = std::min<size_t>(n - da, 1 << 16);
                    zeile.text.resize(da + stueck);
                    size_t r;
                    if (ein) {
                        r = std::fread(&zeile.text[da], 1, stueck, ein);
                        naechste += static_cast<int64_t>(r);
                    } else {
                        ein_stream->read(&zeile.text[da], static_cast<std::streamsize>(stueck));
                        r = static_cast<size_t>(ein_stream->gcount());
                    }
                    da += r;
                    if (r < stueck) break;
                }
                zeile.text.resize(da);
                if (da == 0) break;
                if (da < n) {
                    *protokoll << " letzte Zeile zu kurz\n";
                    break;
                }
            }
            zeile.typ = V_TEXT;
            for (Anw& a : programm) {
                if (work_anw(&a, brk, cont, ret) != 0)
                    return meldung(protokoll, "src/osra", 349, " fehler\n");
                if (brk | cont | ret) break;
            }
            if (brk || ret) break;
            cont = 0;
            znr.izahl = static_cast<int64_t>(static_cast<uint64_t>(znr.izahl) + 1);
        }
        if (znr.izahl > 0) *protokoll << znr.izahl << " Zeilen bearbeitet\n";
    }

    if (epilog_anw) {
        uint32_t b = 0, c = 0, r = 0;
        if (work_anw(epilog_anw, b, c, r) != 0)
            return meldung(protokoll, "src/osra", 372, " fehler\n");
    }
    return exit_code;
}

int32_t Interpreter::term_modus() {
    std::cout << "Term eingeben oder mit STRG+C beenden\n";
    parameter->aus = aus = stdout;
    aus_stream = nullptr;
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
        if (wert(a.term, &v) != 0) return meldung(protokoll, "src/osra", 177, " fehler\n");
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
