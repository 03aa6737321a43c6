// The scanner of Ostrivo programs ("src/osra"): cuts the program text into
// tokens and binds them on the spot: operators to their handler, subcode and
// rank from the word table, names to functions, globals or locals.
#include "osra/interpreter.h"
#include "osra/wortliste.h"
#include "up.h"

#include <charconv>
#include <cstring>
#include <ostream>

namespace {

bool ist_buchstabe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool ist_ziffer(char c) {
    return c >= '0' && c <= '9';
}

struct Konstante {
    const char* name;
    uint32_t typ;
    int64_t izahl;
    double fzahl;
};

const Konstante konstanten[] = {
    {"PI", T_FZAHL, 0, 3.141592653589793},  {"EULER", T_FZAHL, 0, 2.718281828459045},
    {"JULDAT", T_IZAHL, 1721060, 0.0},      {"LLONG_MAX", T_IZAHL, INT64_MAX, 0.0},
    {"LLONG_MIN", T_IZAHL, INT64_MIN, 0.0},
};

struct Systemname {
    const char* name;
    int64_t index;
};

const Systemname systemnamen[] = {{"TA", VD_TA},          {"POS", VD_POS}, {"ZNR", VD_ZNR},
                                  {"TAG", VD_TAG},        {"UHR", VD_UHR}, {"CPUZEIT", VD_CPUZEIT},
                                  {"RECSIZE", VD_RECSIZE}};

const char* const schluesselwoerter[] = {"prolog",   "epilog", "function", "break", "return",
                                         "continue", "for",    "if",       "else",  "include"};

bool gleich_wort(const std::string& s, const char* w) {
    return s == w;
}

bool ist_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where an unclosed block comment begins, seen from the cursor.
const char* offener_kommentar(const char* p) {
    for (;;) {
        while (ist_blank(*p)) ++p;
        if (p[0] == '/' && p[1] == '/') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* e = std::strstr(p + 2, "*/");
            if (!e) return p;
            p = e + 2;
        } else {
            return p;
        }
    }
}

// satzzeichen -> ";" | "{" | "}" | "(" | ")" | "[" | "]" | "." | end of text
// The end token leaves the cursor on the terminating NUL.
bool satzzeichen(const char*& p, Token& token) {
    uint32_t typ = 0, rang = 0;
    switch (*p) {
    case 0:
        token.tok_typ = T_ENDE;
        return true;
    case ';':
        typ = T_SEMIKOLON;
        break;
    case '{':
        typ = T_SCHWEIF_AUF;
        break;
    case '}':
        typ = T_SCHWEIF_ZU;
        break;
    case '(':
        typ = T_RUND_AUF;
        rang = 17;
        break;
    case ')':
        typ = T_RUND_ZU;
        rang = 17;
        break;
    case '[':
        typ = T_ECKIG_AUF;
        break;
    case ']':
        typ = T_ECKIG_ZU;
        break;
    case '.':
        typ = T_PUNKT;
        break;
    default:
        return false;
    }
    token.tok_typ = typ;
    token.rang = rang;
    token.text.assign(1, *p);
    ++p;
    return true;
}

// symbol_operator -> the first symbol row of the word table that the text begins with
// (the table lists "==" before "=", so the longer operator wins)
bool symbol_operator(const char*& p, Token& token) {
    if (ist_buchstabe(*p)) return false;
    for (const WortZeile& z : wort_tabelle()) {
        if (ist_buchstabe(z.wort[0])) break; // the words follow the symbols
        size_t n = std::strlen(z.wort);
        if (std::strncmp(p, z.wort, n) != 0) continue;
        token.tok_typ = T_OPERATOR;
        token.rang = z.rang;
        token.handler = z.handler;
        token.izahl = z.subcode;
        token.text.assign(z.wort, n);
        p += n;
        return true;
    }
    return false;
}

// dollar_oder_und -> "$$" | "$" | "&" digit | "&" letter | "&"
// "&" before a letter is a token of its own that no construct accepts, so
// the parser reports it wherever it stands; only the "&" is consumed.
bool dollar_oder_und(const char*& p, Token& token) {
    if (*p != '$' && *p != '&') return false;
    token.tok_typ = T_VARIABLE;
    token.rang = 16;
    if (*p == '$') {
        bool doppelt = p[1] == '$';
        token.izahl = doppelt ? VD_PROTOKOLL : VD_AUSGABE;
        token.text = doppelt ? "$$" : "$";
        p += doppelt ? 2 : 1;
    } else if (ist_ziffer(p[1])) {
        token.izahl = VD_ARG0 + (p[1] - '0');
        token.text.assign(p, 2);
        p += 2;
    } else if (ist_buchstabe(p[1])) {
        token.tok_typ = T_UND_BUCHSTABE;
        token.rang = 13;
        token.text = "&";
        ++p;
    } else {
        token.izahl = VD_ZEILE;
        token.text = "&";
        ++p;
    }
    return true;
}

// wortende -> letter (letter | digit | "_")*
const char* wortende(const char* p) {
    while (ist_buchstabe(*p) || ist_ziffer(*p) || *p == '_') ++p;
    return p;
}

// schluesselwort -> "prolog" | "epilog" | "function" | "break" | "return"
//                 | "continue" | "for" | "if" | "else" | "include"
bool schluesselwort(Token& token) {
    for (const char* k : schluesselwoerter) {
        if (gleich_wort(token.text, k)) {
            token.tok_typ = T_SCHLUESSELWORT;
            return true;
        }
    }
    return false;
}

// konstante -> "PI" | "EULER" | "JULDAT" | "LLONG_MAX" | "LLONG_MIN"
bool konstante(Token& token) {
    for (const Konstante& k : konstanten) {
        if (gleich_wort(token.text, k.name)) {
            token.tok_typ = k.typ;
            token.izahl = k.izahl;
            token.fzahl = k.fzahl;
            token.rang = 16;
            return true;
        }
    }
    return false;
}

// systemname -> "TA" | "POS" | "ZNR" | "TAG" | "UHR" | "CPUZEIT" | "RECSIZE"
bool systemname(Token& token) {
    for (const Systemname& s : systemnamen) {
        if (gleich_wort(token.text, s.name)) {
            token.tok_typ = T_VARIABLE;
            token.rang = 16;
            token.izahl = s.index;
            return true;
        }
    }
    return false;
}

// funktionsname -> the first user function of that name
bool funktionsname(Token& token, Interpreter& ip) {
    const int64_t i = ip.funktion_suchen(token.text);
    if (i < 0) return false;
    token.tok_typ = T_FUNKTION;
    token.rang = 9;
    token.izahl = i;
    return true;
}

// variable_binden -> a local of the function being parsed | a global
//                  | a new local inside a function | a new global at top level
// A name is bound the first time it is scanned, so the variable table holds
// every global before the program runs. f, the function being parsed, is
// null at top level.
void variable_binden(Token& token, Interpreter& ip, FunctionDef* f) {
    const std::string& wort = token.text;
    token.tok_typ = T_VARIABLE;
    token.rang = 16;
    if (f) {
        const int64_t i = f->lokal_suchen(wort, ip.parse_schritte);
        if (i >= 0) {
            token.lokal = 1;
            token.izahl = i;
            return;
        }
    }
    const int64_t g = ip.globale_suchen(wort);
    if (g >= 0) {
        token.izahl = g;
        return;
    }
    if (f) {
        f->lokale.push_back(wort);
        token.lokal = 1;
        token.izahl = static_cast<int64_t>(f->lokale.size() - 1);
        return;
    }
    Var v;
    v.name = wort;
    variablen.push_back(std::move(v));
    token.izahl = static_cast<int64_t>(variablen.size() - 1);
}

// wort_lesen -> word operator | schluesselwort | konstante | systemname
//             | funktionsname | variable_binden
// A word operator that is also the name of a variable is refused: the
// variable's uses would silently turn into calls of the operator.
int32_t wort_lesen(const char*& p, Token& token, Interpreter& ip, std::ostream& prot) {
    const char* e = wortende(p);
    token.text.assign(p, static_cast<size_t>(e - p));
    if (const WortZeile* z = finde_wort(p, token.text.size())) {
        if (ip.globale_suchen(token.text) >= 0) {
            prot << "src/osra" << 1562 << " Operator schon als Var verwendet:" << token.text
                 << ".\n";
            return 1;
        }
        token.tok_typ = T_OPERATOR;
        token.rang = 9;
        token.handler = z->handler;
        token.izahl = z->subcode;
        p = e;
        return 0;
    }
    p = e;
    if (schluesselwort(token) || konstante(token) || systemname(token) || funktionsname(token, ip))
        return 0;
    variable_binden(token, ip,
                    ip.akt_funktion >= 0 ? &ip.funktionen[static_cast<size_t>(ip.akt_funktion)]
                                         : nullptr);
    return 0;
}

} // namespace

// token -> satzzeichen | symbol_operator | dollar_oder_und | scan_number
//        | scan_text | wort_lesen
int32_t Interpreter::get_tok(const char*& cursor, Token& token) {
    ++parse_schritte;
    token = Token();
    const char* p = cursor;
    if (skip_blanks_and_comments(p) != 0) {
        // Scanning goes on where skipping began: a blank there starts no
        // token, so the text from the blanks on is named.
        const char* k = ist_blank(*cursor) ? cursor : offener_kommentar(cursor);
        *protokoll << "src/osra" << 1715 << " ungueltiges zeichen '" << k << "'\n";
        return 1;
    }
    if (satzzeichen(p, token) || symbol_operator(p, token) || dollar_oder_und(p, token)) {
        cursor = p;
        return 0;
    }
    if (ist_ziffer(*p)) {
        if (scan_number(p, token) != 0) return meldung(protokoll, "src/osra", 1380, " fehler\n");
        cursor = p;
        return 0;
    }
    if (*p == '\'' || *p == '"') {
        if (scan_text(p, token.text) != 0) return meldung(protokoll, "src/osra", 1387, " fehler\n");
        token.tok_typ = T_TEXT;
        token.rang = 16;
        cursor = p;
        return 0;
    }
    if (!ist_buchstabe(*p)) {
        *protokoll << "src/osra" << 1715 << " ungueltiges zeichen '" << p << "'\n";
        return 1;
    }
    if (wort_lesen(p, token, *this, *protokoll) != 0) return 1;
    cursor = p;
    return 0;
}

int32_t Interpreter::scan_number(const char*& cursor, Token& token) {
    const char* p = cursor;
    while (*p == ' ') ++p;
    const char* anfang = p;
    auto fehler = [&](long nr) {
        *protokoll << "src/osra" << nr << "Fehler in Zahl " << anfang << "\n";
        return 1;
    };
    token.rang = 16;
    if (p[0] == '0' && p[1] && std::strchr("ibozdx", p[1])) {
        unsigned basis = 10;
        switch (p[1]) {
        case 'i':
        case 'b':
            basis = 2;
            break;
        case 'o':
            basis = 8;
            break;
        case 'x':
            basis = 16;
            break;
        default:
            basis = 10;
            break;
        }
        p += 2;
        uint64_t wert = 0;
        bool zu_gross = false;
        for (;; ++p) {
            char c = *p;
            unsigned d;
            if (c == '_') continue;
            if (ist_ziffer(c))
                d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = static_cast<unsigned>(c - 'A' + 10);
            else
                break;
            if (d >= basis) break;
            // Sixteen hex digits still fit (and wrap to a negative number);
            // a literal with more than 64 bits is refused.
            if (__builtin_mul_overflow(wert, basis, &wert) ||
                __builtin_add_overflow(wert, d, &wert))
                zu_gross = true;
        }
        if (zu_gross) return fehler(1830);
        token.tok_typ = T_IZAHL;
        token.izahl = static_cast<int64_t>(wert);
        cursor = p;
        return 0;
    }
    if (!ist_ziffer(*p)) return fehler(1908);
    std::string ziffern;
    bool punkt = false, exponent = false;
    while (*p) {
        char c = *p;
        if (ist_ziffer(c)) {
            ziffern.push_back(c);
            ++p;
        } else if (c == '_') {
            ++p;
        } else if (c == '.') {
            if (punkt) return fehler(1818);
            punkt = true;
            ziffern.push_back(c);
            ++p;
        } else if (c == 'e' || c == 'E') {
            char n = p[1];
            if (n == '+' || n == '-') {
                if (!ist_ziffer(p[2])) return fehler(1826);
            } else if (!ist_ziffer(n)) {
                return fehler(1826);
            }
            exponent = true;
            ziffern.push_back('e');
            ++p;
            if (*p == '+' || *p == '-') ziffern.push_back(*p++);
            while (ist_ziffer(*p)) ziffern.push_back(*p++);
            break;
        } else {
            break;
        }
    }
    const char* b = ziffern.data();
    const char* ende = b + ziffern.size();
    if (!punkt && !exponent) {
        int64_t v = 0;
        auto r = std::from_chars(b, ende, v);
        if (r.ec != std::errc() || r.ptr != ende) return fehler(1830);
        token.tok_typ = T_IZAHL;
        token.izahl = v;
    } else {
        if (ziffern.back() == '.') ziffern.push_back('0');
        b = ziffern.data();
        ende = b + ziffern.size();
        double v = 0;
        auto r = std::from_chars(b, ende, v);
        if (r.ec != std::errc() || r.ptr != ende) return fehler(1832);
        token.tok_typ = T_FZAHL;
        token.fzahl = v;
    }
    cursor = p;
    return 0;
}

int32_t Interpreter::scan_text(const char*& cursor, std::string& text) {
    const char* p = cursor;
    char quote = *p++;
    text.clear();
    for (;;) {
        char c = *p;
        if (c == 0) {
            *protokoll << "src/osra" << 1920 << "Ende Quotierung " << quote << " fehlt " << cursor
                       << "\n";
            return 1;
        }
        if (c == quote) {
            ++p;
            break;
        }
        if (c == '\\') {
            if (p[1] == '\n') {
                p += 2;
                continue;
            }
            if (p[1] == '\r' && p[2] == '\n') {
                p += 3;
                continue;
            }
            char buf[8];
            int32_t n = decode_escape(p, buf, *protokoll);
            if (n < 0) return meldung(protokoll, "src/osra", 1926, "Backslash fehler\n");
            text.append(buf, static_cast<size_t>(n));
            continue;
        }
        text.push_back(c);
        ++p;
    }
    cursor = p;
    return 0;
}
