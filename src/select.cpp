// Selection expressions and the two tools built on them: RECSEL keeps the
// lines, TITSEL the title records of a file for which an expression holds.
// The input is scanned in large blocks and matched in place.
#include "modulschema.h"
#include "select.h"

#include "blockausgabe.h"
#include "quelle.h"
#include "bytesuche.h"
#include "meldung.h"
#include "speicherwache.h"
#include "up.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>

namespace {

const char* const L = "src\\select";

// A parsed expression nests at most this deep; deeper ones fail instead of
// running the stack out.
const int MAX_TIEFE = 10000;

// One token of the expression text (kinds as in SelNode's tokens: 1 "+",
// 2 "-", 3 "/", 4 "=", 5 "(", 6 ")", 9 bracket element, 10 string operand).
struct SelToken {
    int32_t typ = 0;
    std::string text;
    FieldSpec spec;
};

// The first occurrence of a non-empty s, bounded by length on both sides
// (lines may hold NUL).
const char* bytes_finden(const char* h, size_t n, const std::string& s) {
    size_t m = s.size();
    if (m == 0 || m > n) return nullptr;
    if (m == 1) return static_cast<const char*>(std::memchr(h, s[0], n));
    return static_cast<const char*>(memmem(h, n, s.data(), m));
}

int32_t skip_blanks_and_comments(const char*& cursor, std::ostream& log) {
    if (::skip_blanks_and_comments(cursor) != 0)
        return meldung(log, L, 620, "Fehler in Kommentar \n");
    return 0;
}

bool ist_wortende(char c) {
    switch (c) {
    case 0:
    case ' ':
    case '\'':
    case '"':
    case '(':
    case ')':
    case '[':
    case ']':
    case '+':
    case '-':
    case '/':
    case '=':
        return true;
    default:
        return false;
    }
}

// operand -> quote { byte | escape } quote | { byte | escape }
int32_t get_string(const char*& cursor, std::string& text, std::ostream& log) {
    const char* p = cursor;
    std::string out;
    char dec[4];
    if (*p == '\'' || *p == '"') {
        char q = *p++;
        for (;;) {
            if (*p == 0) return meldung(log, L, 651, "quotierung nicht paarig\n");
            if (*p == q) {
                ++p;
                break;
            }
            if (*p == '\\') {
                int32_t n = decode_escape(p, dec, log);
                if (n < 0) return meldung(log, L, 658, "quotierung nicht paarig\n");
                out.append(dec, static_cast<size_t>(n));
            } else {
                out.push_back(*p++);
            }
        }
    } else {
        while (!ist_wortende(*p)) {
            if (*p == '\\') {
                int32_t n = decode_escape(p, dec, log);
                if (n < 0) return meldung(log, L, 691, "quotierung nicht paarig\n");
                out.append(dec, static_cast<size_t>(n));
            } else {
                out.push_back(*p++);
            }
        }
    }
    // The operand is a C text: an escaped NUL ends it.
    size_t nul = out.find('\0');
    if (nul != std::string::npos) out.resize(nul);
    text = std::move(out);
    cursor = p;
    return 0;
}

// A count of up to 18 digits; one that does not fit 32 bits can never be
// satisfied by a line.
int32_t dezlaenge(const char*& cursor, int64_t& count, std::ostream& log) {
    const char* p = cursor;
    int64_t v = 0;
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        if (++n > 18) return meldung(log, L, 739, "dezlaenge <=0 oder > 18\n");
        v = v * 10 + (*p - '0');
        ++p;
    }
    count = v > INT32_MAX ? INT64_MAX : v;
    cursor = p;
    return 0;
}

std::vector<unsigned char> klasse_aus(const std::string& t) {
    std::vector<unsigned char> k(256, 0);
    size_t i = 0;
    unsigned char setze = 1;
    if (!t.empty() && t[0] == '-') {
        std::fill(k.begin(), k.end(), 1);
        setze = 0;
        i = 1;
    }
    for (size_t j = i; j < t.size(); ++j) {
        unsigned char c = static_cast<unsigned char>(t[j]);
        if (c == '-' && j > 0) {
            if (j + 1 >= t.size()) break;
            unsigned x = static_cast<unsigned char>(t[j - 1]);
            unsigned y = static_cast<unsigned char>(t[j + 1]);
            for (unsigned v = x; v < y; ++v) k[v] = setze;
            continue;
        }
        k[c] = setze;
    }
    return k;
}

// element -> "[" { count | class | "," } "]"
int32_t klammer_element(const char*& cursor, FieldSpec& spec, std::ostream& log) {
    const char* start = cursor;
    const char* p = cursor + 1;
    spec = FieldSpec();
    for (;;) {
        if (skip_blanks_and_comments(p, log)) return 1;
        char c = *p;
        if (c == ']') {
            ++p;
            break;
        }
        if (c >= '0' && c <= '9') {
            if (dezlaenge(p, spec.count, log)) {
                log << L << 389 << " fehler " << start << "\n";
                return 1;
            }
        } else if (c == '\'' || c == '"') {
            std::string t;
            if (get_string(p, t, log)) {
                log << L << 395 << " fehler " << c << "\n";
                return 1;
            }
            spec.klasse = klasse_aus(t);
        } else if (c == ',') {
            ++p;
        } else {
            log << L << 415 << " fehler ";
            if (c) log << c;
            log << "\n";
            return 1;
        }
    }
    cursor = p;
    return 0;
}

// 0 token read, 1 error, 2 end of the text.
int32_t next_token(const char*& cursor, SelToken& tok, std::ostream& log) {
    const char* p = cursor;
    if (skip_blanks_and_comments(p, log)) return 1;
    if (*p == 0) {
        cursor = p;
        return 2;
    }
    tok = SelToken();
    switch (*p) {
    case '+':
        tok.typ = 1;
        break;
    case '-':
        tok.typ = 2;
        break;
    case '/':
        tok.typ = 3;
        break;
    case '=':
        tok.typ = 4;
        break;
    case '(':
        tok.typ = 5;
        break;
    case ')':
        tok.typ = 6;
        break;
    default:
        break;
    }
    if (tok.typ) {
        cursor = p + 1;
        return 0;
    }
    if (*p == '[') {
        tok.typ = 9;
        if (klammer_element(p, tok.spec, log)) return 1;
        cursor = p;
        return 0;
    }
    // A "]" would be an empty operand that never moves on.
    if (*p == ']' || get_string(p, tok.text, log)) return meldung(log, L, 424, " fehler\n");
    tok.typ = 10;
    cursor = p;
    return 0;
}

struct Parser {
    const std::vector<SelToken>& t;
    std::vector<size_t> zu; // index of the ")" closing the "(" at i, or npos
    std::ostream& log;

    static bool ist_verknuepfung(int32_t typ) { return typ == 1 || typ == 2 || typ == 3; }

    // term -> term ("+" | "-") term | term "/" term | ("+" | "-" | "/") term
    //       | pattern "=" [term] | "(" term ")" | operand
    int32_t parse_term(SelNode& node, size_t a, size_t b, int tiefe) {
        if (tiefe > MAX_TIEFE) return meldung(log, L, 452, " fehler\n");
        if (a >= b) {
            node.anw_typ = 0;
            return 0;
        }
        const size_t NONE = std::string::npos;
        size_t plus_minus = NONE, slash = NONE, unaer = NONE, gleich = NONE;
        for (size_t i = a; i < b; ++i) {
            int32_t typ = t[i].typ;
            if (typ == 5) {
                if (zu[i] == NONE || zu[i] >= b) return meldung(log, L, 458, " fehler\n");
                i = zu[i];
            } else if (ist_verknuepfung(typ)) {
                bool u = i == a || ist_verknuepfung(t[i - 1].typ) || t[i - 1].typ == 5;
                if (u) {
                    if (unaer == NONE) unaer = i;
                } else if (typ == 3) {
                    slash = i;
                } else {
                    plus_minus = i;
                }
            } else if (typ == 4 && gleich == NONE) {
                gleich = i;
            }
        }

        if (plus_minus != NONE) {
            node.anw_typ = t[plus_minus].typ == 1 ? 1 : 2;
            node.left = std::make_unique<SelNode>();
            if (parse_term(*node.left, a, plus_minus, tiefe + 1))
                return meldung(log, L, 497, " fehler\n");
            node.right = std::make_unique<SelNode>();
            if (parse_term(*node.right, plus_minus + 1, b, tiefe + 1))
                return meldung(log, L, 498, " fehler\n");
            return 0;
        }
        if (slash != NONE) {
            node.anw_typ = 3;
            node.left = std::make_unique<SelNode>();
            if (parse_term(*node.left, a, slash, tiefe + 1))
                return meldung(log, L, 511, " fehler\n");
            node.right = std::make_unique<SelNode>();
            if (parse_term(*node.right, slash + 1, b, tiefe + 1))
                return meldung(log, L, 512, " fehler\n");
            return 0;
        }
        if (unaer != NONE) {
            node.anw_typ = t[unaer].typ == 1 ? 5 : t[unaer].typ == 2 ? 6 : 7;
            node.right = std::make_unique<SelNode>();
            if (parse_term(*node.right, a + 1, b, tiefe + 1))
                return meldung(log, L, 525, " fehler\n");
            return 0;
        }
        if (gleich != NONE) {
            if (gleich == a) return meldung(log, L, 536, " = ohne linksargument\n");
            node.anw_typ = 4;
            node.left = std::make_unique<SelNode>();
            node.left->anw_typ = 8;
            for (size_t i = a; i < gleich; ++i) {
                SelItem item;
                if (t[i].typ == 10) {
                    item.kind = 0;
                    item.text = t[i].text;
                } else if (t[i].typ == 9) {
                    item.kind = 1;
                    item.spec = t[i].spec;
                } else {
                    return meldung(log, L, 553, " fehler\n");
                }
                node.left->items.push_back(std::move(item));
            }
            node.right = std::make_unique<SelNode>();
            if (gleich + 1 < b && parse_term(*node.right, gleich + 1, b, tiefe + 1))
                return meldung(log, L, 564, " fehler\n");
            return 0;
        }
        if (t[a].typ == 5) {
            if (parse_term(node, a + 1, b - 1, tiefe + 1)) return meldung(log, L, 592, " fehler\n");
            return 0;
        }
        if (t[a].typ == 10) {
            node.anw_typ = 9;
            node.text = t[a].text;
            return 0;
        }
        return meldung(log, L, 599, "rang 8 ungueltiger typ\n");
    }
};

// A title record as the record evaluator sees it: the text of size bytes
// (closing "\n" included) and its lines with their line ends.
struct RecView {
    const char* buf = nullptr;
    int64_t size = 0;
    int32_t nlines = 0;
    const char* const* lines = nullptr;
    const int64_t* lens = nullptr;
};

// No backtracking: every item takes what its rule gives it.
int32_t match_muster(const char* s, size_t n, const std::vector<SelItem>& items, int32_t& flag,
                     std::ostream& log) {
    const unsigned char* c = reinterpret_cast<const unsigned char*>(s);
    const unsigned char* e = c + n;
    size_t m = items.size();
    flag = 0;
    for (size_t k = 0; k < m;) {
        const SelItem& it = items[k];
        if (it.kind == 0) {
            size_t l = it.text.size();
            if (static_cast<size_t>(e - c) < l || std::memcmp(c, it.text.data(), l) != 0) return 0;
            c += l;
            ++k;
            continue;
        }
        if (it.kind != 1) return meldung(log, L, 897, " fehler in muster\n");
        const FieldSpec& f = it.spec;
        if (!f.klasse.empty()) {
            const unsigned char* mit = f.klasse.data();
            if (f.count < 0) {
                if (c == e || !mit[*c]) return 0;
                while (c < e && mit[*c]) ++c;
            } else if (f.count == 0) {
                while (c < e && mit[*c]) ++c;
            } else {
                if (e - c < f.count) return 0;
                for (int64_t i = 0; i < f.count; ++i)
                    if (!mit[c[i]]) return 0;
                c += f.count;
            }
            ++k;
            continue;
        }
        if (f.count >= 1) {
            if (e - c < f.count) return 0;
            c += f.count;
            ++k;
            continue;
        }
        // A gap: it reaches to what the next item asks for.
        if (k + 1 == m) break;
        const SelItem& nx = items[k + 1];
        if (nx.kind == 0) {
            if (!nx.text.empty()) {
                const char* hit = bytes_finden(reinterpret_cast<const char*>(c),
                                               static_cast<size_t>(e - c), nx.text);
                if (!hit) return 0;
                c = reinterpret_cast<const unsigned char*>(hit) + nx.text.size();
            }
            k += 2;
            continue;
        }
        if (nx.kind != 1) return meldung(log, L, 897, " fehler in muster\n");
        if (nx.spec.klasse.empty()) {
            ++k;
            continue;
        }
        const unsigned char* mit = nx.spec.klasse.data();
        while (c < e && !mit[*c]) ++c;
        if (c == e) return 0;
        if (nx.spec.count <= 0) {
            while (c < e && mit[*c]) ++c;
        } else {
            for (int64_t i = 0; i < nx.spec.count && c < e && mit[*c]; ++i) ++c;
        }
        k += 2;
    }
    flag = 1;
    return 0;
}

int32_t zeile_auswerten(const SelNode* node, const char* s, size_t n, int32_t& flag,
                        std::ostream& log) {
    int32_t f = 0;
    switch (node ? node->anw_typ : -1) {
    case 0:
        flag = 1;
        return 0;
    case 9:
        flag = node->text.empty() || bytes_finden(s, n, node->text);
        return 0;
    case 1:
        if (zeile_auswerten(node->left.get(), s, n, f, log))
            return meldung(log, L, 288, " anw_typ fehler\n");
        if (f && zeile_auswerten(node->right.get(), s, n, f, log))
            return meldung(log, L, 292, " anw_typ fehler\n");
        flag = f;
        return 0;
    case 2:
        if (zeile_auswerten(node->left.get(), s, n, f, log))
            return meldung(log, L, 298, " anw_typ fehler\n");
        if (f) {
            if (zeile_auswerten(node->right.get(), s, n, f, log))
                return meldung(log, L, 302, " anw_typ fehler\n");
            f = !f;
        }
        flag = f;
        return 0;
    case 3:
        if (zeile_auswerten(node->left.get(), s, n, f, log))
            return meldung(log, L, 308, " anw_typ fehler\n");
        if (!f && zeile_auswerten(node->right.get(), s, n, f, log))
            return meldung(log, L, 312, " anw_typ fehler\n");
        flag = f;
        return 0;
    case 4:
        if (!node->left || node->left->anw_typ != 8)
            return meldung(log, L, 326, " anw_typ fehler\n");
        if (match_muster(s, n, node->left->items, f, log))
            return meldung(log, L, 328, " anw_typ fehler\n");
        if (f && zeile_auswerten(node->right.get(), s, n, f, log))
            return meldung(log, L, 330, " anw_typ fehler\n");
        flag = f;
        return 0;
    case 5:
    case 7:
        if (zeile_auswerten(node->right.get(), s, n, flag, log))
            return meldung(log, L, 318, " anw_typ fehler\n");
        return 0;
    case 6:
        if (zeile_auswerten(node->right.get(), s, n, f, log))
            return meldung(log, L, 321, " anw_typ fehler\n");
        flag = !f;
        return 0;
    case 8:
        if (match_muster(s, n, node->items, flag, log))
            return meldung(log, L, 336, " anw_typ fehler\n");
        return 0;
    default:
        return meldung(log, L, 340, " anw_typ fehler\n");
    }
}

int32_t satz_auswerten(const SelNode* node, const RecView& r, int32_t& flag, std::ostream& log) {
    int32_t f = 0;
    switch (node ? node->anw_typ : -1) {
    case 0:
        flag = 1;
        return 0;
    case 9:
        flag = node->text.empty() || bytes_finden(r.buf, static_cast<size_t>(r.size), node->text);
        return 0;
    case 1:
        if (satz_auswerten(node->left.get(), r, f, log)) return meldung(log, L, 768, " Fehler\n");
        if (f && satz_auswerten(node->right.get(), r, f, log))
            return meldung(log, L, 772, " Fehler\n");
        flag = f;
        return 0;
    case 2:
        if (satz_auswerten(node->left.get(), r, f, log)) return meldung(log, L, 781, " Fehler\n");
        if (f) {
            if (satz_auswerten(node->right.get(), r, f, log))
                return meldung(log, L, 783, " Fehler\n");
            f = !f;
        }
        flag = f;
        return 0;
    case 3:
        if (satz_auswerten(node->left.get(), r, f, log)) return meldung(log, L, 775, " Fehler\n");
        if (!f && satz_auswerten(node->right.get(), r, f, log))
            return meldung(log, L, 779, " Fehler\n");
        flag = f;
        return 0;
    case 4: {
        if (!node->left || node->left->anw_typ != 8) return meldung(log, L, 786, " Fehler\n");
        const SelNode* term = node->right.get();
        bool immer = term && term->anw_typ == 0;
        flag = 0;
        for (int32_t i = 0; i < r.nlines; ++i) {
            const char* s = r.lines[i];
            size_t n = static_cast<size_t>(r.lens[i]);
            if (match_muster(s, n, node->left->items, f, log))
                return meldung(log, L, 786, " Fehler\n");
            if (f && !immer && zeile_auswerten(term, s, n, f, log))
                return meldung(log, L, 794, " Fehler\n");
            if (f) {
                flag = 1;
                break;
            }
        }
        return 0;
    }
    case 5:
    case 7:
        if (satz_auswerten(node->right.get(), r, flag, log))
            return meldung(log, L, 761, " Fehler\n");
        return 0;
    case 6:
        if (satz_auswerten(node->right.get(), r, f, log)) return meldung(log, L, 764, " Fehler\n");
        flag = !f;
        return 0;
    default:
        return meldung(log, L, 802, " Fehler\n");
    }
}

// The literals that occur in every line or record the tree selects, so that
// the input can be searched for one of them instead of trying every line.
// Only literals without a line end: they cannot straddle lines, and a
// carriage return dropped from a line end cannot hide them. OR and NOT give
// none.
void pflicht_texte(const SelNode* node, std::vector<const std::string*>& out) {
    if (!node) return;
    auto brauchbar = [](const std::string& s) {
        return !s.empty() && std::memchr(s.data(), '\n', s.size()) == nullptr;
    };
    switch (node->anw_typ) {
    case 9:
        if (brauchbar(node->text)) out.push_back(&node->text);
        return;
    case 1:
    case 4:
        pflicht_texte(node->left.get(), out);
        pflicht_texte(node->right.get(), out);
        return;
    case 2:
        pflicht_texte(node->left.get(), out);
        return;
    case 5:
    case 7:
        pflicht_texte(node->right.get(), out);
        return;
    case 8:
        if (!node->items.empty() && node->items[0].kind == 0 && brauchbar(node->items[0].text))
            out.push_back(&node->items[0].text);
        return;
    default:
        return;
    }
}

// Occurrences of the literal in [b, e), counted up to grenze.
int64_t treffer(const Literalsuche& s, const char* b, const char* e, int64_t grenze) {
    int64_t n = 0;
    for (const char* p = b; n < grenze; ++n, ++p) {
        p = s.finde(p, static_cast<size_t>(e - p));
        if (!p) break;
    }
    return n;
}

// The search for the required literal that occurs least often in a sample of
// the input (rarer bytes and then the longer text break ties); false when the
// tree requires none. Byte frequencies alone mislead on real data: in
// "Section=editors" the capital S is rarer than any byte of "editors", yet
// "Section" stands in every record.
bool waehle_suche(const SelNode& root, const char* b, const char* e, Literalsuche& suche) {
    std::vector<const std::string*> texte;
    pflicht_texte(&root, texte);
    if (texte.empty()) return false;
    const char* probe = std::min(e, b + (size_t(1) << 18));
    Bytehaeufigkeit h;
    h.zaehle(b, probe);
    auto rang = [](int64_t n, const Literalsuche& s) {
        return std::make_tuple(n, s.seltenheit(), -static_cast<int64_t>(s.text().size()));
    };
    int64_t beste = 0;
    bool da = false;
    for (const std::string* t : texte) {
        Literalsuche s(*t, h);
        int64_t n = treffer(s, b, probe, da ? beste + 1 : INT64_MAX);
        if (!da || rang(n, s) < rang(beste, suche)) {
            suche = std::move(s);
            beste = n;
            da = true;
        }
    }
    return true;
}

// True when the tree gives the same result on a line without its line ends
// as on the line with them: no pattern, no operand holding a line end.
bool ohne_zeilenende(const SelNode* node) {
    if (!node) return true;
    switch (node->anw_typ) {
    case 0:
        return true;
    case 9:
        return std::memchr(node->text.data(), '\n', node->text.size()) == nullptr;
    case 1:
    case 2:
    case 3:
        return ohne_zeilenende(node->left.get()) && ohne_zeilenende(node->right.get());
    case 5:
    case 6:
    case 7:
        return ohne_zeilenende(node->right.get());
    default:
        return false;
    }
}

bool braucht_zeilen(const SelNode* node) {
    if (!node) return false;
    if (node->anw_typ == 4 || node->anw_typ == 8) return true;
    return braucht_zeilen(node->left.get()) || braucht_zeilen(node->right.get());
}

// A block that stays in the core's own cache while the kernel copies it in
// and the searches run over it; a megabyte made the reads slower.
constexpr size_t BLOCK = size_t(1) << 17;

const char* rueckwaerts_suchen(const char* b, int c, size_t n) {
    return static_cast<const char*>(memrchr(b, c, n));
}

// Line selection over complete lines [b, e); at the end of the input the
// last line may lack its LF.
struct RecselLauf {
    const SelNode& root;
    std::ostream& log;
    BlockAusgabe& aus;
    bool filtern; // search the input for a required literal
    bool roh;     // evaluate the bare line text, without line ends
    std::string zeile;
    int64_t k = 0, n = 0;
    bool gewaehlt = false;
    Literalsuche suche;
    bool allein = false; // the expression is the searched literal alone

    // The line [s, lf) with a hit of the search at hit, or nullptr.
    // 1: the evaluation failed.
    int32_t line(const char* s, const char* lf, const char* hit) {
        const char* ende = lf;
        if (ende > s && ende[-1] == '\r') --ende;
        size_t len = static_cast<size_t>(ende - s);
        int32_t flag = 0;
        if (roh) {
            // A hit inside the bare line already is the answer.
            if (allein && hit && hit + suche.text().size() <= ende)
                flag = 1;
            else if (zeile_auswerten(&root, s, len, flag, log))
                return 1;
            if (flag) {
                aus.anhaengen(s, len);
                aus.anhaengen("\n\n", 2);
            }
        } else {
            zeile.assign(s, len);
            zeile.append("\n\n", 2);
            if (zeile_auswerten(&root, zeile.data(), zeile.size(), flag, log)) return 1;
            if (flag) aus.anhaengen(zeile.data(), zeile.size());
        }
        k += flag;
        return 0;
    }

    int32_t block(const char* b, const char* e) {
        // The literal is chosen on the first block, which is a sample of the input.
        if (filtern && !gewaehlt) {
            filtern = waehle_suche(root, b, e, suche);
            gewaehlt = true;
            allein = filtern && root.anw_typ == 9 && root.text == suche.text();
        }
        n += zaehle_byte(b, e, '\n');
        if (e > b && e[-1] != '\n') ++n;
        const char* cur = b;
        while (cur < e) {
            const char* hit = nullptr;
            if (filtern) {
                hit = suche.finde(cur, static_cast<size_t>(e - cur));
                if (!hit) break;
                const char* vor = rueckwaerts_suchen(cur, '\n', static_cast<size_t>(hit - cur));
                if (vor) cur = vor + 1;
            }
            const char* lf =
                static_cast<const char*>(std::memchr(cur, '\n', static_cast<size_t>(e - cur)));
            if (!lf) lf = e;
            if (line(cur, lf, hit)) return 1;
            cur = lf < e ? lf + 1 : e;
        }
        return 0;
    }
};

// Record selection; a record is handed to the evaluator in place when its
// bytes already are the reader's record text, else as a normalised copy.
struct TitselLauf {
    const SelNode& root;
    std::ostream& log;
    BlockAusgabe& aus;
    bool filtern; // search the input for a required literal
    bool zeilen;
    std::string kopie;
    std::vector<const char*> lines;
    std::vector<int64_t> lens;
    int64_t k = 0, n = 0;
    bool gewaehlt = false;
    Literalsuche suche;

    int32_t record(const char* text, int64_t size) {
        ++n;
        if (filtern && !suche.finde(text, static_cast<size_t>(size))) return 0;
        RecView r;
        r.buf = text;
        r.size = size;
        if (zeilen) {
            lines.clear();
            lens.clear();
            const char* e = text + size - 1;
            for (const char* s = text; s < e;) {
                const char* lf = static_cast<const char*>(std::memchr(s, '\n', size_t(e - s)));
                lines.push_back(s);
                lens.push_back(lf + 1 - s);
                s = lf + 1;
            }
            r.nlines = static_cast<int32_t>(lines.size());
            r.lines = lines.data();
            r.lens = lens.data();
        }
        int32_t flag = 0;
        if (satz_auswerten(&root, r, flag, log)) return 1;
        if (flag) {
            ++k;
            aus.anhaengen(text, static_cast<size_t>(size));
        }
        return 0;
    }
};

// The end of the last "\n\n" in [cur, x), or cur when there is none.
const char* satz_vor(const char* cur, const char* x) {
    const char* q = x;
    for (;;) {
        q = static_cast<const char*>(memrchr(cur, '\n', static_cast<size_t>(q - cur)));
        if (!q) return cur;
        if (q > cur && q[-1] == '\n') return q + 1;
    }
}

// Records from cur on that cannot hold the literal are only counted: one
// pass over the block finds the next hit, and only the record around it
// goes to the evaluation. Stops at a record start and leaves the rest to the
// caller's record loop where that needs a closer look: a carriage return,
// an empty line where a record should begin, a record the block does not
// hold whole. 1: the evaluation failed.
int32_t titsel_sprung(TitselLauf& lauf, const char*& cur, const char* e) {
    while (cur < e && *cur != '\n') {
        Satzhalt h = lauf.suche.finde_satz(cur, e);
        const char* anfang = satz_vor(cur, h.pos);
        lauf.n += h.paare;
        cur = anfang;
        if (h.art != Satzhalt::TREFFER) return 0;
        const char* p =
            static_cast<const char*>(memmem(h.pos, static_cast<size_t>(e - h.pos), "\n\n", 2));
        if (!p || std::memchr(h.pos, '\r', static_cast<size_t>(p - h.pos))) return 0;
        if (lauf.record(cur, p + 2 - cur)) return 1;
        cur = p + 2;
    }
    return 0;
}

// Records from [cur, e): 0 go on (cur moved behind the records used), 1
// evaluation failed, 2 the reading has ended (an empty line where a record
// should begin, or the end of the input), 3 more input is needed.
int32_t titsel_block(TitselLauf& lauf, const char*& cur, const char* e, bool eof) {
    if (lauf.filtern && !lauf.gewaehlt) {
        lauf.filtern = waehle_suche(lauf.root, cur, e, lauf.suche);
        lauf.gewaehlt = true;
    }
    if (lauf.filtern && titsel_sprung(lauf, cur, e)) return 1;
    // What the jump left over may hold carriage returns.
    bool cr = std::memchr(cur, '\r', static_cast<size_t>(e - cur)) != nullptr;
    while (cur < e) {
        if (*cur == '\n') return 2;
        if (*cur == '\r') {
            if (cur + 1 < e) {
                if (cur[1] == '\n') return 2;
            } else if (eof) {
                return 2;
            } else {
                return 3;
            }
        }
        if (!cr) {
            const char* p =
                static_cast<const char*>(memmem(cur, static_cast<size_t>(e - cur), "\n\n", 2));
            if (p) {
                int64_t size = p + 2 - cur;
                if (lauf.record(cur, size)) return 1;
                cur = p + 2;
                continue;
            }
            if (!eof) return 3;
        }
        // Line by line into a copy: carriage returns before line ends go, a
        // record closed by the end of the input gets its empty line.
        lauf.kopie.clear();
        const char* s = cur;
        for (;;) {
            if (s >= e) {
                if (!eof) return 3;
                break;
            }
            const char* lf =
                static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(e - s)));
            if (!lf && !eof) return 3;
            const char* stop = lf ? lf : e;
            const char* inhalt = stop;
            if (inhalt > s && inhalt[-1] == '\r') --inhalt;
            const char* weiter = lf ? lf + 1 : e;
            if (inhalt == s) {
                s = weiter;
                break;
            }
            lauf.kopie.append(s, static_cast<size_t>(inhalt - s));
            lauf.kopie.push_back('\n');
            s = weiter;
        }
        lauf.kopie.push_back('\n');
        if (lauf.record(lauf.kopie.data(), static_cast<int64_t>(lauf.kopie.size()))) return 1;
        cur = s;
    }
    return eof ? 2 : 3;
}

} // namespace

int32_t Select::get_ausdruck(const char* text, SelNode& root, std::ostream& log) {
    std::vector<SelToken> tokens;
    const char* p = text;
    for (;;) {
        SelToken tok;
        int32_t r = next_token(p, tok, log);
        if (r == 2) break;
        if (r == 1) return meldung(log, L, 355, " get_ausdruck fehler\n");
        tokens.push_back(std::move(tok));
    }
    Parser parser{tokens, std::vector<size_t>(tokens.size(), std::string::npos), log};
    std::vector<size_t> offen;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].typ == 5) {
            offen.push_back(i);
        } else if (tokens[i].typ == 6 && !offen.empty()) {
            parser.zu[offen.back()] = i;
            offen.pop_back();
        }
    }
    root = SelNode();
    if (parser.parse_term(root, 0, tokens.size(), 0)) {
        log << L << 361 << " fehler ";
        if (*text) log << *text;
        log << "\n";
        return 1;
    }
    return 0;
}

int32_t Select::eval_zeile(const SelNode& node, std::string_view line, int32_t& flag,
                           std::ostream& log) {
    return zeile_auswerten(&node, line.data(), line.size(), flag, log);
}

int32_t Select::eval_titel(const SelNode& node, const RecordReader& rec, int32_t& flag,
                           std::ostream& log) {
    RecView r;
    r.buf = rec.buf.data();
    r.size = rec.size;
    r.nlines = rec.nlines;
    r.lines = rec.lines.data();
    r.lens = rec.lens.data();
    return satz_auswerten(&node, r, flag, log);
}

int32_t Select::recsel(Parameter& p) {
    const Modulschema schema(p);
    std::ostream& prot = *p.protokoll;
    if (!p.ein || !p.aus) return meldung(prot, L, 219, " keine Ein-/Ausgabe Dateien\n");
    try {
        SelNode root;
        if (get_ausdruck(p.steuerstring, root, prot)) return meldung(prot, L, 226, "Fehler \n");
        BlockAusgabe aus(p.aus, nullptr);
        Quelle ein(p.ein, BLOCK);
        ein.an_ausgabe_binden(aus);
        RecselLauf lauf{root, prot, aus, schnell, ohne_zeilenende(&root), {}, 0, 0, false, {}};
        const char* cur = ein.daten();
        for (;;) {
            ein.mehr(cur);
            if (ein.fehler()) return meldung(prot, L, 234, " Lesefehler Eingabe\n");
            const char* b = ein.daten();
            const char* e = ein.datenende();
            const char* lim = e;
            if (!ein.zu_ende()) {
                const char* lf = rueckwaerts_suchen(b, '\n', static_cast<size_t>(e - b));
                lim = lf ? lf + 1 : b;
            }
            if (lauf.block(b, lim)) return meldung(prot, L, 232, "Fehler \n");
            cur = lim;
            if (ein.zu_ende()) break;
        }
        if (!aus.abschluss()) return meldung(prot, L, 236, " Schreibfehler Ausgabe\n");
        prot << "RECSEL hat " << lauf.k << " von " << lauf.n << " Zeilen selektiert.\n";
        return 0;
    } catch (...) {
        return speicher_meldung(&prot, L, 238, " malloc fehler\n");
    }
}

int32_t Select::titsel(Parameter& p) {
    const Modulschema schema(p);
    std::ostream& prot = *p.protokoll;
    if (!p.ein || !p.aus)
        return meldung(prot, L, 245, " Titsel benötigt Ein- und Ausgabedatei !!! \n");
    try {
        SelNode root;
        if (get_ausdruck(p.steuerstring, root, prot)) return meldung(prot, L, 252, "Fehler \n");
        BlockAusgabe aus(p.aus, nullptr);
        Quelle ein(p.ein, BLOCK);
        ein.an_ausgabe_binden(aus);
        TitselLauf lauf{root, prot, aus,   schnell, braucht_zeilen(&root), {}, {}, {},
                        0,    0,    false, {}};
        const char* cur = ein.daten();
        for (;;) {
            ein.mehr(cur);
            if (ein.fehler()) return meldung(prot, L, 266, " Lesefehler Eingabe\n");
            cur = ein.daten();
            int32_t r = titsel_block(lauf, cur, ein.datenende(), ein.zu_ende());
            if (r == 1) return meldung(prot, L, 264, "Fehler\n");
            if (r == 2) break;
        }
        if (!aus.abschluss()) return meldung(prot, L, 268, " Schreibfehler Ausgabe\n");
        prot << "TITSEL hat " << lauf.k << " von " << lauf.n << " Titeln selektiert.\n";
        return 0;
    } catch (...) {
        return speicher_meldung(&prot, L, 270, " malloc fehler\n");
    }
}
