// ADDSUB: the control string names up to four items (addanf=, addend=,
// subanf=, subend=); the copy itself is one seek and a block copy, or for a
// pipe one pass that holds back the last bytes.
#include "addsub.h"

#include "blockausgabe.h"
#include "modulschema.h"
#include "quelle.h"
#include "meldung.h"
#include "platform/dateisystem.h"
#include "speicherwache.h"
#include "up.h"

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <string>
#include <vector>

namespace {

const char* const LABEL = "src\\addsub";

bool starts(const char* c, const char* key) {
    return std::strncmp(c, key, std::strlen(key)) == 0;
}

// Texts are written as texts: up to their first zero byte.
void put_text(const std::string& t, BlockAusgabe& aus) {
    aus.anhaengen(t.data(), std::strlen(t.c_str()));
}

} // namespace

// wert -> quote { byte | escape } quote | { byte | escape } up to ';' or end
int Addsub::get_wert(const char*& cursor, std::unique_ptr<std::string>& out) {
    const char* c = cursor;
    std::string text;
    char esc[4];
    if (*c == '\'' || *c == '"') {
        char q = *c++;
        while (*c != q) {
            if (*c == 0) return meldung(log, LABEL, 116, "quotierung nicht paarig\n");
            if (*c == '\\') {
                if (decode_escape(c, esc, *log) < 0)
                    return meldung(log, LABEL, 123, "quotierung nicht paarig\n");
                text.push_back(esc[0]);
            } else {
                text.push_back(*c++);
            }
        }
        ++c;
    } else {
        while (*c && *c != ';') {
            if (*c == '\\') {
                if (decode_escape(c, esc, *log) < 0)
                    return meldung(log, LABEL, 149, "backslash fehler\n");
                text.push_back(esc[0]);
            } else {
                text.push_back(*c++);
            }
        }
        if (*c == ';') ++c;
    }
    out = std::make_unique<std::string>(std::move(text));
    cursor = c;
    return 0;
}

// steuerstring -> { ';' | "addanf=" wert | "addend=" wert | "subanf=" digits
//                   | "subend=" digits }, with blanks and comments between
int Addsub::get_steuerstring(const char* text) {
    const char* c = text;
    for (;;) {
        if (*c == 0) return 0;
        skip_blanks_and_comments(c);
        if (*c == 0) return 0;
        if (*c == ';') {
            ++c;
        } else if (starts(c, "addanf=")) {
            c += 7;
            if (get_wert(c, addanf) != 0) return meldung(log, LABEL, 76, " fehler\n");
        } else if (starts(c, "addend=")) {
            c += 7;
            if (get_wert(c, addend) != 0) return meldung(log, LABEL, 82, " fehler\n");
        } else if (starts(c, "subanf=")) {
            c += 7;
            if (*c < '0' || *c > '9') return meldung(log, LABEL, 87, " fehler\n");
            subanf = ziffern_lesen(c, INT64_MAX);
        } else if (starts(c, "subend=")) {
            c += 7;
            if (*c < '0' || *c > '9') return meldung(log, LABEL, 96, " fehler\n");
            subend = ziffern_lesen(c, INT64_MAX);
        } else {
            *log << LABEL << 102 << " fehler ." << c << ".\n";
            return 1;
        }
    }
}

int Addsub::addsub(Parameter& P) try {
    const Modulschema schema(P);
    addanf.reset();
    addend.reset();
    subanf = 0;
    subend = 0;
    log = P.protokoll;
    if (!P.ein || !P.aus)
        return meldung(log, LABEL, 30, " Addsub benoetigt Ein- und Ausgabedatei\n");
    if (get_steuerstring(P.steuerstring) != 0) return meldung(log, LABEL, 42, " Fehler \n");

    // A pipe or device has no length to seek to: it is read as a stream.
    if (!ist_regulaer(P.ein)) return strom_kopieren(P);
    if (fseeko(P.ein, 0, SEEK_END) != 0) return meldung(log, LABEL, 49, " len <= 0 \n");
    int64_t laenge = ftello(P.ein);
    int64_t n = laenge - subanf;
    if (laenge < 0 || subanf > laenge || subend > n) return meldung(log, LABEL, 49, " len <= 0 \n");
    n -= subend;
    fseeko(P.ein, static_cast<off_t>(subanf), SEEK_SET);

    BlockAusgabe aus(P.aus, nullptr);
    if (addanf) put_text(*addanf, aus);
    // One seek, then a block copy that stops at the real end of the input;
    // blocks this large go through the sink without a copy.
    Quelle ein(P.ein, BlockAusgabe::DIREKT);
    ein.an_ausgabe_binden(aus);
    int64_t kopiert = 0;
    while (kopiert < n && ein.mehr()) {
        const size_t got =
            static_cast<size_t>(std::min<int64_t>(n - kopiert, ein.datenende() - ein.daten()));
        aus.anhaengen(ein.daten(), got);
        kopiert += static_cast<int64_t>(got);
    }
    return abschliessen(aus, kopiert, ein.fehler());
} catch (...) {
    return speicher_meldung(P.protokoll, LABEL, 151, " malloc fehler\n");
}

// The stream form of the copy: subanf bytes are read over, and the last
// subend bytes read are held back until more input shows they are not the end.
int Addsub::strom_kopieren(Parameter& P) {
    const Modulschema schema(P);
    BlockAusgabe aus(P.aus, nullptr);
    Quelle ein(P.ein, BlockAusgabe::DIREKT);
    ein.an_ausgabe_binden(aus);
    std::string zurueck; // from ab on: at most subend bytes, the latest read
    size_t ab = 0;
    int64_t gelesen = 0, kopiert = 0;
    bool anfang_da = false;
    while (ein.mehr()) {
        const char* b = ein.daten();
        size_t got = static_cast<size_t>(ein.datenende() - b);
        if (gelesen < subanf) {
            size_t weg = static_cast<size_t>(std::min<int64_t>(subanf - gelesen, got));
            b += weg;
            got -= weg;
            gelesen += static_cast<int64_t>(weg);
        }
        gelesen += static_cast<int64_t>(got);
        zurueck.append(b, got);
        if (static_cast<int64_t>(zurueck.size() - ab) <= subend) continue;
        size_t frei = zurueck.size() - ab - static_cast<size_t>(subend);
        if (!anfang_da && addanf) put_text(*addanf, aus);
        anfang_da = true;
        aus.anhaengen(zurueck.data() + ab, frei);
        ab += frei;
        kopiert += static_cast<int64_t>(frei);
        // Moving the held bytes down only now and then keeps the pass linear.
        if (ab > zurueck.size() / 2) {
            zurueck.erase(0, ab);
            ab = 0;
        }
    }
    if (ein.fehler()) return meldung(log, LABEL, 51, " Lesefehler Eingabe\n");
    if (gelesen < subanf || static_cast<int64_t>(zurueck.size() - ab) < subend)
        return meldung(log, LABEL, 49, " len <= 0 \n");
    if (!anfang_da && addanf) put_text(*addanf, aus);
    return abschliessen(aus, kopiert, false);
}

int Addsub::abschliessen(BlockAusgabe& aus, int64_t kopiert, bool lesefehler) {
    if (lesefehler) return meldung(log, LABEL, 51, " Lesefehler Eingabe\n");
    if (addend) put_text(*addend, aus);
    if (!aus.abschluss()) return meldung(log, LABEL, 53, " Schreibfehler Ausgabe\n");
    *log << "ADDSUB hat " << std::setw(10) << kopiert << " Bytes kopiert \n";
    return 0;
}
