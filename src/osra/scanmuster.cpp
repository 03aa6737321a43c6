// scanf patterns ("src/osra"): the compiler of the pattern text into literal
// and placeholder elements, and the matcher that walks them over a text.
#include "osra/scanmuster.h"

#include "osra/interpreter.h"
#include "meldung.h"
#include "up.h"

#include <cstring>
#include <ostream>
#include <string_view>

namespace {

bool buchstabe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool ziffer(char c) {
    return c >= '0' && c <= '9';
}

// These are the bytes that end an unquoted literal; ',' and quotes are not among them, so an
// unquoted literal keeps its commas.
bool literal_ende(char c) {
    return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == ')' || c == '[' || c == '=' ||
           c == ';';
}

// A class between quotes into a fresh 256-entry table; p stands on the
// opening quote and ends behind the closing one.
int32_t klasse_lesen(Interpreter& ip, const char*& p, ScanElement& e) {
    // The class must be closed by the same byte that opened it, either ' or ".
    const char q = *p++;
    std::shared_ptr<unsigned char[]> tab(new unsigned char[256]);
    // A leading '-' negates the class: the table starts all 1 and each listed byte is set to 0.
    const bool negiert = *p == '-';
    if (negiert) ++p;
    std::memset(tab.get(), negiert ? 1 : 0, 256);
    const unsigned char rein = negiert ? 0 : 1;
    // A '-' standing on the first class byte is taken as a byte and not as a range.
    const char* erstes = p;
    for (;;) {
        char c = *p;
        if (c == 0) return meldung(ip.protokoll, "src/osra", 5137, "quotierung nicht paarig\n");
        if (c == q) {
            ++p;
            break;
        }
        if (c == '\\') {
            char buf[8];
            // decode_escape moves p past the whole escape; only the first decoded byte enters the
            // table.
            if (decode_escape(p, buf, *ip.protokoll) < 0)
                return meldung(ip.protokoll, "src/osra", 5156, "quotierung nicht paarig\n");
            tab[static_cast<unsigned char>(buf[0])] = rein;
            continue;
        }
        if (c == '-' && p != erstes) {
            // A '-' with only the end of the text after it cannot form a range.
            if (p[1] == 0) return meldung(ip.protokoll, "src/osra", 5143, "end < anf\n");
            // The bounds are the raw bytes around the '-', also when the
            // lower one ended an escape.
            const unsigned von = static_cast<unsigned char>(p[-1]);
            const unsigned bis = static_cast<unsigned char>(p[1]);
            // For example, a-c marks bytes 97 to 99; when the lower bound is above the upper one,
            // no byte is marked.
            for (unsigned b = von; b <= bis; ++b) tab[b] = rein;
            p += 2;
            continue;
        }
        tab[static_cast<unsigned char>(c)] = rein;
        ++p;
    }
    // A second class in the same placeholder replaces the earlier table.
    e.klasse = std::move(tab);
    return 0;
}

void name_binden(Interpreter& ip, const std::string& name, ScanElement& e) {
    // A negative akt_funktion means top level, so the name binds to an existing global or becomes
    // a new global that holds text.
    if (ip.akt_funktion < 0) {
        const int64_t g = ip.globale_suchen(name);
        if (g >= 0) {
            e.var = static_cast<int32_t>(g);
            return;
        }
        Var v;
        v.name = name;
        v.als_text();
        variablen.push_back(std::move(v));
        e.var = static_cast<int32_t>(variablen.size() - 1);
        return;
    }
    FunctionDef& f = ip.funktionen[static_cast<size_t>(ip.akt_funktion)];
    // The name is looked up among the locals of the function being parsed, and is appended as a
    // new local if it is not found there.
    const int64_t i = f.lokal_suchen(name, ip.parse_schritte);
    if (i >= 0) {
        e.lokal = static_cast<int32_t>(i);
        return;
    }
    f.lokale.push_back(name);
    e.lokal = static_cast<int32_t>(f.lokale.size() - 1);
}

// placeholder -> "[" { "," | class | number | name } "]"
int32_t platzhalter_lesen(Interpreter& ip, const char*& p, ScanElement& e) {
    ++p;
    // The matcher treats art 1 as a placeholder and art 0 as a literal.
    e.art = 1;
    for (;;) {
        skip_blanks_and_comments(p);
        char c = *p;
        if (c == ',') {
            ++p;
        } else if (c == '\'' || c == '"') {
            if (klasse_lesen(ip, p, e) != 0) return 1;
        } else if (ziffer(c)) {
            Token t;
            // An integer literal sets the fixed length, and a float literal leaves the length at
            // 0.
            if (ip.scan_number(p, t) != 0)
                return meldung(ip.protokoll, "src/osra", 5167, " fehler\n");
            e.laenge =
                t.tok_typ == T_IZAHL
                    ? static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t.izahl)))
                    : 0;
        } else if (buchstabe(c)) {
            const char* a = p;
            while (buchstabe(*p) || ziffer(*p) || *p == '_') ++p;
            name_binden(ip, std::string(a, p), e);
        } else {
            // Any other byte ends the list, and that byte must be the closing ']'.
            break;
        }
    }
    if (*p != ']') {
        *ip.protokoll << "src/osra" << 5228 << " fehler bei Unbekannter ." << *p << ".\n";
        return 1;
    }
    ++p;
    return 0;
}

// An unquoted literal: bytes up to a stop byte, escapes decoded.
int32_t literal_lesen(Interpreter& ip, const char*& p, ScanElement& e) {
    // Escapes are decoded here, so e.text holds the bytes to be compared and not the source
    // spelling.
    e.art = 0;
    e.text.clear();
    while (!literal_ende(*p)) {
        if (*p == '\\') {
            char buf[8];
            int32_t n = decode_escape(p, buf, *ip.protokoll);
            if (n < 0) return meldung(ip.protokoll, "src/osra", 5252, "quotierung nicht paarig\n");
            e.text.append(buf, static_cast<size_t>(n));
        } else {
            e.text.push_back(*p++);
        }
    }
    return 0;
}

bool in_klasse(const ScanElement& e, char c) {
    // This may only be called when e.klasse is set.
    return e.klasse[static_cast<unsigned char>(c)] != 0;
}

// Length of the run of class bytes from p, at most grenze.
size_t lauf(const ScanElement& e, const char* p, size_t grenze) {
    size_t k = 0;
    while (k < grenze && in_klasse(e, p[k])) ++k;
    return k;
}

} // namespace

// pattern -> { "," | placeholder | quoted literal | unquoted literal } ende
int32_t init_scan(Interpreter& ip, const char*& cursor, ScanMuster& muster, char ende) {
    // The work is done on a copy, so the caller's cursor moves only when the pattern compiles and
    // then stands on ende.
    const char* p = cursor;
    skip_blanks_and_comments(p);
    if (*p == ende) return meldung(ip.protokoll, "src/osra", 5105, "scanf leer\n");
    for (;;) {
        skip_blanks_and_comments(p);
        char c = *p;
        if (c == ende) {
            cursor = p;
            return 0;
        }
        if (c == ',') {
            ++p;
            continue;
        }
        ScanElement e;
        if (c == '[') {
            if (platzhalter_lesen(ip, p, e) != 0) return 1;
        } else if (c == '\'') {
            if (ip.scan_text(p, e.text) != 0)
                return meldung(ip.protokoll, "src/osra", 5235, "fehler bei scanf operand\n");
        } else {
            const char* vor = p;
            if (literal_lesen(ip, p, e) != 0) return 1;
            // '=', ';' or the end of the text here would stop the walk for
            // ever: nothing else can follow.
            if (p == vor) {
                // A NUL means the text ended before ende was reached.
                if (c == 0)
                    return meldung(ip.protokoll, "src/osra", 5258,
                                   " scanf muster nicht geschlossen\n");
                *ip.protokoll << "src/osra" << 5259 << " scanf muster: unerwartetes zeichen ." << c
                              << ".\n";
                return 1;
            }
        }
        muster.push_back(std::move(e));
    }
}

int32_t scan_abgleich(const ScanMuster& muster, const char* text, size_t n, ScanZiel& ziel) {
    size_t pos = 0;
    const size_t anzahl = muster.size();
    for (size_t i = 0; i < anzahl; ++i) {
        const ScanElement& e = muster[i];
        // rest is how many bytes are still unmatched from pos on.
        const size_t rest = n - pos;
        const char* p = text + pos;
        if (e.art == 0) {
            // A literal must match exactly at pos; no bytes are skipped to find it.
            if (rest < e.text.size() || std::memcmp(p, e.text.data(), e.text.size()) != 0) return 0;
            pos += e.text.size();
            continue;
        }
        if (!ziel.pruefen(e)) return -1;
        size_t k;
        // A class with no fixed length takes the longest run; a negative laenge also requires at
        // least one byte, so with digits on "12ab", k is 2.
        if (e.klasse && e.laenge <= 0) {
            k = lauf(e, p, rest);
            if (k == 0 && e.laenge < 0) return 0;
        } else if (e.klasse) {
            k = static_cast<size_t>(e.laenge);
            if (rest < k || lauf(e, p, k) != k) return 0;
        } else if (e.laenge > 0) {
            k = static_cast<size_t>(e.laenge);
            if (rest < k) return 0;
        } else if (i + 1 == anzahl) {
            // The last placeholder takes everything left.
            k = rest;
        } else {
            const ScanElement& f = muster[i + 1];
            if (f.art == 0) {
                // The placeholder ends at the first occurrence of the literal that follows it; for
                // "key=val" and the literal "=", k is 3, and both elements are used up at once.
                k = std::string_view(p, rest).find(f.text);
                if (k == std::string_view::npos) return 0;
                if (!ziel.zuweisen(e, p, k)) return -1;
                pos += k + f.text.size();
                ++i;
                continue;
            }
            if (!ziel.pruefen(f)) return -1;
            // Two placeholders without a class in a row: nothing tells where
            // the first one ends.
            if (!f.klasse) return 0;
            // The first placeholder gets the bytes before the second one's first class byte; with
            // digits, "ab12c" gives a = 2 and b = 2.
            size_t a = 0;
            while (a < rest && !in_klasse(f, p[a])) ++a;
            if (a == rest) return 0;
            size_t grenze = f.laenge > 0 ? static_cast<size_t>(f.laenge) : rest - a;
            // The second placeholder's length is clamped so it cannot read past the text.
            if (grenze > rest - a) grenze = rest - a;
            size_t b = lauf(f, p + a, grenze);
            if (!ziel.zuweisen(e, p, a) || !ziel.zuweisen(f, p + a, b)) return -1;
            pos += a + b;
            ++i;
            continue;
        }
        if (!ziel.zuweisen(e, p, k)) return -1;
        pos += k;
    }
    // Text left after the last element does not prevent a match.
    return 1;
}
