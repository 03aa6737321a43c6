// The parser of Ostrivo programs ("src/osra"): statements by recursive
// descent (get_anw), terms collected token by token (scan_term) and built into
// trees by splitting a token range at its weakest operator (get_term).
#include "osra/interpreter.h"
#include "osra/kern.h"
#include "osra/scanmuster.h"
#include "eigene_datei.h"
#include "platform/dateisystem.h"
#include "speicherwache.h"
#include "up.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <unordered_map>

namespace {

bool ist_operator(const Token& t) {
    return t.tok_typ == T_OPERATOR;
}

bool ist_inkrement(const Token& t) {
    return t.tok_typ == T_OPERATOR && t.handler == &wort::inkrement;
}

// Where the statement text begins, for messages that quote it.
const char* textanfang(const char* p) {
    const char* q = p;
    if (skip_blanks_and_comments(q) != 0) return p;
    return q;
}

// Counts the nesting of a sub-statement while it is parsed.
struct Tiefe {
    int32_t& t;
    explicit Tiefe(int32_t& tiefe) : t(tiefe) { ++t; }
    ~Tiefe() { --t; }
};

Token& token_an(std::vector<Token>& tokens, int64_t i) {
    return tokens[static_cast<size_t>(i)];
}

// The depth of both bracket kinds over a run of tokens, each counted on its
// own; a closer without its opener makes the run unbalanced.
struct Klammertiefe {
    int32_t rund = 0, eckig = 0;
    // False once a depth drops below 0.
    bool zaehle(uint32_t k) {
        if (k == T_RUND_AUF) ++rund;
        if (k == T_RUND_ZU) --rund;
        if (k == T_ECKIG_AUF) ++eckig;
        if (k == T_ECKIG_ZU) --eckig;
        return rund >= 0 && eckig >= 0;
    }
    bool geschlossen() const { return rund == 0 && eckig == 0; }
};

// The closer that matches the "(" or "[" at from: the first token after
// which both depths are back at 0.
int32_t passende_klammer(std::ostream* prot, std::vector<Token>& tokens, int64_t from, int64_t to,
                         int64_t& match, uint64_t& schritte) {
    Klammertiefe tiefe;
    for (int64_t i = from; i < to; ++i) {
        ++schritte;
        if (!tiefe.zaehle(token_an(tokens, i).tok_typ))
            return meldung(prot, "src/osra", 1048, " Klammerfehler \n");
        if (tiefe.geschlossen()) {
            match = i;
            return 0;
        }
    }
    return meldung(prot, "src/osra", 1053, " Klammerfehler \n");
}

// The partner of every bracket by one stack over both kinds, -1 for an
// opener left open; empty as soon as a closer meets an opener of the other
// kind or none. In such a list the closer a count finds for an opener is its
// partner and no count drops below 0 before it, so a range can jump over a
// pair instead of counting it through.
void partner_finden(const std::vector<Token>& tokens, std::vector<int64_t>& partner) {
    partner.assign(tokens.size(), -1);
    std::vector<int64_t> offen;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const uint32_t k = tokens[i].tok_typ;
        if (k == T_RUND_AUF || k == T_ECKIG_AUF) {
            offen.push_back(static_cast<int64_t>(i));
        } else if (k == T_RUND_ZU || k == T_ECKIG_ZU) {
            const uint32_t auf = k == T_RUND_ZU ? T_RUND_AUF : T_ECKIG_AUF;
            if (offen.empty() || tokens[static_cast<size_t>(offen.back())].tok_typ != auf) {
                partner.clear();
                return;
            }
            partner[i] = offen.back();
            partner[static_cast<size_t>(offen.back())] = static_cast<int64_t>(i);
            offen.pop_back();
        }
    }
}

// The slot of a split operator's rank in Termlage::kandidat, ascending by
// rank; -1 for a rank no split operator has.
int32_t rangplatz(uint32_t rang) {
    switch (rang) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2;
    case 5:
        return 3;
    case 7:
        return 4;
    case 8:
        return 5;
    case 9:
        return 6;
    case 11:
        return 7;
    default:
        return -1;
    }
}

bool ist_oeffner(uint32_t k) {
    return k == T_RUND_AUF || k == T_ECKIG_AUF;
}
bool ist_schliesser(uint32_t k) {
    return k == T_RUND_ZU || k == T_ECKIG_ZU;
}

// A list not nested bracket by bracket: what a count of both kinds from each
// gap finds, in a few passes over the gaps. A count from an opener at i
// closes at the first gap after i with both depths of i, unless first a
// depth drops below that at i; the next gap of equal depths comes from a
// table of the depths met (right to left), the first drop of each kind from
// the next gap one below (right to left, by depth). A range [i, e) counts
// through without a refusal when no depth drops in it and e has both depths
// of i; its gaps with those depths are then exactly its level, where the
// split candidates stand, each found from the one before it.
void zaehllage_bauen(const std::vector<Token>& tokens, Interpreter::Termlage& l) {
    const size_t n = tokens.size();
    const int32_t n32 = static_cast<int32_t>(n);
    l.rund.assign(n + 1, 0);
    l.eckig.assign(n + 1, 0);
    for (size_t p = 0; p < n; ++p) {
        const uint32_t k = tokens[p].tok_typ;
        l.rund[p + 1] = l.rund[p] + (k == T_RUND_AUF) - (k == T_RUND_ZU);
        l.eckig[p + 1] = l.eckig[p] + (k == T_ECKIG_AUF) - (k == T_ECKIG_ZU);
    }
    // Depths lie in [-n, n]; a table by depth is offset by n + 1.
    const auto platz = [n](int32_t tiefe) { return static_cast<size_t>(tiefe) + n + 1; };
    const auto schluessel = [&l](size_t p) {
        return static_cast<uint64_t>(static_cast<uint32_t>(l.rund[p])) << 32 |
               static_cast<uint32_t>(l.eckig[p]);
    };
    l.gleich_nach.assign(n + 1, -1);
    l.abfall.assign(n + 1, n32);
    {
        std::unordered_map<uint64_t, int32_t> naechste;
        naechste.reserve(n + 1);
        std::vector<int32_t> naechst_rund(2 * n + 3, -1), naechst_eckig(2 * n + 3, -1);
        for (size_t p = n + 1; p-- > 0;) {
            auto [it, neu] = naechste.try_emplace(schluessel(p), static_cast<int32_t>(p));
            if (!neu) {
                l.gleich_nach[p] = it->second;
                it->second = static_cast<int32_t>(p);
            }
            const int32_t a = naechst_rund[platz(l.rund[p] - 1)];
            const int32_t b = naechst_eckig[platz(l.eckig[p] - 1)];
            // The token before that gap made the depth drop.
            if (a >= 0) l.abfall[p] = a - 1;
            if (b >= 0 && b - 1 < l.abfall[p]) l.abfall[p] = b - 1;
            naechst_rund[platz(l.rund[p])] = static_cast<int32_t>(p);
            naechst_eckig[platz(l.eckig[p])] = static_cast<int32_t>(p);
        }
    }
    l.eckig_vor.assign(n + 1, -1);
    {
        std::vector<int32_t> letzt_eckig(2 * n + 3, -1);
        for (size_t p = 0; p <= n; ++p) {
            l.eckig_vor[p] = letzt_eckig[platz(l.eckig[p])];
            letzt_eckig[platz(l.eckig[p])] = static_cast<int32_t>(p);
        }
    }
    // The rank slot of the candidate at each token, -1 where none stands:
    // the first operator of a run other than "++" and "--", the run
    // standing after an operand or closer.
    std::vector<int8_t> rang_an(n, -1);
    for (size_t k = 1; k < n; ++k) {
        if (!ist_operator(tokens[k]) || ist_operator(tokens[k - 1])) continue;
        size_t r = k;
        while (r < n && ist_inkrement(tokens[r])) ++r;
        if (r >= static_cast<size_t>(l.nach_ops[k])) continue;
        const int32_t rp = rangplatz(tokens[r].rang);
        if (rp < 0) return; // a rank the table does not know: walk through
        rang_an[r] = static_cast<int8_t>(rp);
    }
    std::vector<int32_t> gleich_vor(n + 1, -1);
    for (size_t p = 0; p <= n; ++p)
        if (l.gleich_nach[p] >= 0)
            gleich_vor[static_cast<size_t>(l.gleich_nach[p])] = static_cast<int32_t>(p);
    for (auto& k : l.kandidat) k.assign(n + 1, -1);
    for (size_t p = 1; p <= n; ++p) {
        const int32_t q = gleich_vor[p];
        if (q < 0) continue;
        const size_t uq = static_cast<size_t>(q);
        for (int32_t r = 0; r < Interpreter::Termlage::raenge; ++r)
            l.kandidat[r][p] = rang_an[uq] == r ? q : l.kandidat[r][uq];
    }
    l.gezaehlt = true;
}

// One pass over the list: the runs of operators, the level of brackets of
// every token and, per level, the split candidates seen so far. A candidate
// is what find_split takes in any range that holds its level: the first
// operator of a run other than "++" and "--", the run standing after an
// operand or closer and before an operand or opener.
void lage_bauen(const std::vector<Token>& tokens, const std::vector<int64_t>& partner,
                Interpreter::Termlage& l) {
    const size_t n = tokens.size();
    l.ganz = false;
    l.gezaehlt = false;
    for (auto& k : l.kandidat) k.clear();
    l.offen.clear();
    l.umschliessend.clear();
    if (n >= static_cast<size_t>(INT32_MAX)) {
        l.nach_ops.clear();
        return;
    }
    const int32_t n32 = static_cast<int32_t>(n);
    l.nach_ops.resize(n);
    l.vor_ops.resize(n);
    l.zuweisung.resize(n);
    for (size_t i = n; i-- > 0;)
        l.nach_ops[i] = ist_operator(tokens[i]) ? (i + 1 < n ? l.nach_ops[i + 1] : n32)
                                                : static_cast<int32_t>(i);
    for (size_t i = 0; i < n; ++i) {
        const bool op = ist_operator(tokens[i]);
        const bool im_lauf = op && i > 0 && ist_operator(tokens[i - 1]);
        l.vor_ops[i] = op ? (i > 0 ? l.vor_ops[i - 1] : -1) : static_cast<int32_t>(i);
        l.zuweisung[i] = !op                   ? -1
                         : tokens[i].rang == 0 ? static_cast<int32_t>(i)
                         : im_lauf             ? l.zuweisung[i - 1]
                                               : -1;
    }
    if (partner.size() != n) return zaehllage_bauen(tokens, l);
    for (auto& k : l.kandidat) k.assign(n, -1);
    l.offen.resize(n + 1);
    l.umschliessend.resize(n);
    std::vector<std::array<int32_t, Interpreter::Termlage::raenge>> stufen(1);
    stufen.back().fill(-1);
    std::vector<int32_t> oeffner;
    for (size_t k = 0; k < n; ++k) {
        const uint32_t typ = tokens[k].tok_typ;
        l.offen[k] = static_cast<int32_t>(oeffner.size());
        const int64_t zu = oeffner.empty() ? -1 : partner[static_cast<size_t>(oeffner.back())];
        l.umschliessend[k] = zu >= 0 ? static_cast<int32_t>(zu) : n32;
        if (ist_schliesser(typ) && !oeffner.empty()) {
            oeffner.pop_back();
            stufen.pop_back();
        }
        for (int32_t r = 0; r < Interpreter::Termlage::raenge; ++r)
            l.kandidat[r][k] = stufen.back()[static_cast<size_t>(r)];
        const bool laufanfang = ist_operator(tokens[k]) && k > 0 && !ist_operator(tokens[k - 1]);
        if (laufanfang && !ist_oeffner(tokens[k - 1].tok_typ)) {
            size_t r = k;
            while (r < n && ist_inkrement(tokens[r])) ++r;
            const size_t t = static_cast<size_t>(l.nach_ops[k]);
            if (r < t && t < n && !ist_schliesser(tokens[t].tok_typ)) {
                const int32_t platz = rangplatz(tokens[r].rang);
                if (platz < 0) return; // a rank the table does not know: walk through
                stufen.back()[static_cast<size_t>(platz)] = static_cast<int32_t>(r);
            }
        }
        if (ist_oeffner(typ)) {
            oeffner.push_back(static_cast<int32_t>(k));
            stufen.emplace_back().fill(-1);
        }
    }
    l.offen[n] = static_cast<int32_t>(oeffner.size());
    l.ganz = true;
}

// operand -> integer | float | text | pattern | function | operator | variable
[[gnu::noinline]] int32_t operand(Term& term, const Token& t, std::ostream* prot) {
    switch (t.tok_typ) {
    case T_IZAHL:
        term.term_typ = IZAHL;
        term.izahl = t.izahl;
        return 0;
    case T_FZAHL:
        term.term_typ = FZAHL;
        term.fzahl = t.fzahl;
        return 0;
    case T_TEXT:
        term.term_typ = TEXT;
        term.text = t.text;
        return 0;
    case T_SCANMUSTER:
        term.term_typ = SCANMUSTER;
        term.obj = t.scanmuster;
        return 0;
    case T_FUNKTION:
        term.term_typ = FUNKTION;
        term.izahl = t.izahl;
        return 0;
    case T_OPERATOR:
        term.term_typ = OPERATION;
        term.handler = t.handler;
        term.izahl = t.izahl;
        term.text = t.text;
        return 0;
    case T_VARIABLE:
        term.term_typ = VARIABLE;
        term.izahl = t.izahl;
        term.lokal = t.lokal;
        term.text = t.text;
        return 0;
    default:
        return meldung(prot, "src/osra", 1077, " fehler\n");
    }
}

// A token range [von, bis) and the message its failing parse adds.
struct Teil {
    int64_t von, bis;
    long nr;
};

// The node of an operator token, its operands still absent.
[[gnu::noinline]] void knotenkopf(Term& term, const Token& t) {
    term.term_typ = OPERATION;
    term.handler = t.handler;
    term.izahl = t.izahl;
    term.text = t.text;
}

[[gnu::noinline, gnu::cold]] int32_t teil_fehler(std::ostream* prot, long nr) {
    return meldung(prot, "src/osra", nr, " fehler\n");
}

// One operand of an operation node: absent when its range is empty or
// yields NONE, so a prefix or postfix operator has one operand. In line, so
// that a level of nesting costs the frame of get_term alone.
[[gnu::always_inline]] inline int32_t teil(Interpreter& ip, Term*& arg, std::vector<Token>& tokens,
                                           int64_t von, int64_t bis, long nr) {
    if (von >= bis) return 0;
    Term* a = programmspeicher.neuer_term();
    if (ip.get_term(*a, tokens, von, bis) != 0) return teil_fehler(ip.protokoll, nr);
    if (a->term_typ != NONE) arg = a;
    return 0;
}

// operation -> [term] op [term]
int32_t operationsknoten(Interpreter& ip, Term& term, std::vector<Token>& tokens, int64_t op,
                         Teil links, Teil rechts) {
    knotenkopf(term, token_an(tokens, op));
    if (teil(ip, term.larg, tokens, links.von, links.bis, links.nr) != 0) return 1;
    return teil(ip, term.rarg, tokens, rechts.von, rechts.bis, rechts.nr);
}

// nachgestellt -> term op* "=" op* | term op
// Walking back over the trailing operators, an assignment met before the
// operand is the node (a = -, a = ++); else the last operator is postfix.
int32_t nachgestellt(Interpreter& ip, Term& term, std::vector<Token>& tokens, int64_t from,
                     int64_t to) {
    if (const Interpreter::Termlage* lg = ip.lage_von(tokens)) {
        // The run ends the range and begins after its first token, an operand.
        const int64_t j = lg->zuweisung[static_cast<size_t>(to - 1)];
        if (j > from)
            return operationsknoten(ip, term, tokens, j, {from, j, 1132}, {j + 1, to, 1137});
        return operationsknoten(ip, term, tokens, to - 1, {from, to - 1, 1148}, {0, 0, 1148});
    }
    for (int64_t j = to - 1; j > from && ist_operator(token_an(tokens, j)); --j) {
        ++ip.parse_schritte;
        if (token_an(tokens, j).rang == 0)
            return operationsknoten(ip, term, tokens, j, {from, j, 1132}, {j + 1, to, 1137});
    }
    return operationsknoten(ip, term, tokens, to - 1, {from, to - 1, 1148}, {0, 0, 1148});
}

// index_knoten -> term "[" term "]"
int32_t index_knoten(Interpreter& ip, Term& term, std::vector<Token>& tokens, int64_t from,
                     int64_t to) {
    int64_t k = -1;
    const Interpreter::Termlage* lg = ip.lage_von(tokens);
    if (const int64_t* partner = ip.partner_von(tokens)) {
        if (partner[to - 1] >= from) k = partner[to - 1];
    } else if (lg && lg->gezaehlt) {
        // The count back from the closer ends at the last gap before it
        // with the square depth after it: there stands its "[".
        ++ip.parse_schritte;
        const int64_t q = lg->eckig_vor[static_cast<size_t>(to)];
        if (q >= from) k = q;
    } else {
        int32_t eckig = 0;
        for (int64_t i = to - 1; i >= from; --i) {
            ++ip.parse_schritte;
            if (token_an(tokens, i).tok_typ == T_ECKIG_ZU) ++eckig;
            if (token_an(tokens, i).tok_typ == T_ECKIG_AUF && --eckig == 0) {
                k = i;
                break;
            }
        }
    }
    std::ostream* prot = ip.protokoll;
    if (k <= from) {
        *prot << "src/osra" << 1168 << " Fehler in Term ab Token '" << token_an(tokens, from).text
              << "'\n";
        return 1;
    }
    Term* basis = programmspeicher.neuer_term();
    Term* index = programmspeicher.neuer_term();
    if (ip.get_term(*basis, tokens, from, k) != 0)
        return meldung(prot, "src/osra", 1172, " fehler \n");
    if (basis->term_typ == NONE) return meldung(prot, "src/osra", 1174, " fehler \n");
    if (ip.get_term(*index, tokens, k + 1, to - 1) != 0)
        return meldung(prot, "src/osra", 1176, " fehler \n");
    if (index->term_typ == NONE) return meldung(prot, "src/osra", 1178, " fehler \n");
    term.term_typ = OPERATION;
    term.handler = &wort::indizierung;
    term.izahl = 0;
    term.larg = basis;
    term.rarg = index;
    term.lokal = token_an(tokens, k - 1).lokal;
    return 0;
}

// aufruf_knoten -> function "(" list ")"
int32_t aufruf_knoten(Interpreter& ip, Term& term, std::vector<Token>& tokens, int64_t from,
                      int64_t to) {
    if (to - from < 3 || token_an(tokens, from + 1).tok_typ != T_RUND_AUF ||
        token_an(tokens, to - 1).tok_typ != T_RUND_ZU)
        return meldung(ip.protokoll, "src/osra", 1190, " fehler\n");
    Term args;
    if (ip.get_termlist(args, tokens, from + 2, to - 1) != 0) return 1;
    term.term_typ = AUFRUF;
    term.izahl = token_an(tokens, from).izahl;
    term.obj = args.obj;
    return 0;
}

// A range of no known form: the message and then each token, one a line,
// for the writer of the program to find the place.
int32_t unzerlegbar(std::ostream* prot, std::vector<Token>& tokens, int64_t from, int64_t to) {
    *prot << "src/osra" << 1201 << " get_term fehler\n";
    for (int64_t i = from; i < to; ++i) {
        Token& t = token_an(tokens, i);
        std::string zeile;
        text_anhaengen(zeile, i);
        zeile += ": ";
        switch (t.tok_typ) {
        case T_IZAHL:
            text_anhaengen(zeile, t.izahl);
            break;
        case T_FZAHL:
            text_anhaengen(zeile, t.fzahl);
            break;
        case T_TEXT:
        case T_VARIABLE:
            zeile += t.text;
            break;
        default:
            zeile += "tok_typ ";
            text_anhaengen(zeile, static_cast<int64_t>(t.tok_typ));
        }
        *prot << zeile << "\n";
    }
    return 1;
}

// The forms after the operand, the operators and the list, in their order.
[[gnu::noinline]] int32_t sonderform(Interpreter& ip, Term& term, std::vector<Token>& tokens,
                                     int64_t from, int64_t to) {
    if (ist_operator(token_an(tokens, to - 1))) return nachgestellt(ip, term, tokens, from, to);
    if (token_an(tokens, to - 1).tok_typ == T_ECKIG_ZU)
        return index_knoten(ip, term, tokens, from, to);
    if (token_an(tokens, from).tok_typ == T_FUNKTION)
        return aufruf_knoten(ip, term, tokens, from, to);
    return unzerlegbar(ip.protokoll, tokens, from, to);
}

// What get_term builds of a range once its enclosing brackets are dropped:
// the range left, and the operator of an operation.
enum Form : int32_t { F_LEER, F_FEHLER, F_OPERAND, F_LISTE, F_ZWEI, F_PRAEFIX, F_SONST };
struct Zerlegung {
    int64_t von, bis, op;
    Form form;
};

// Out of get_term, so its locals are gone before the operands are built.
[[gnu::noinline]] Zerlegung zerlegen(Interpreter& ip, std::vector<Token>& tokens, int64_t from,
                                     int64_t to) {
    for (;;) {
        if (from >= to) return {from, to, -1, F_LEER};
        const uint32_t erst = token_an(tokens, from).tok_typ;
        if (erst != T_RUND_AUF && erst != T_ECKIG_AUF) break;
        int64_t match = -1;
        if (ip.klammer_bis(tokens, from, to, match) != 0) return {from, to, -1, F_FEHLER};
        if (match != to - 1) break;
        ++from;
        --to;
    }
    if (to - from == 1) return {from, to, from, F_OPERAND};
    int64_t split = -1;
    if (ip.find_split(tokens, from, to, split) != 0) {
        *ip.protokoll << "src/osra" << 1082 << " fehler " << token_an(tokens, from).tok_typ << "\n";
        return {from, to, -1, F_FEHLER};
    }
    if (split >= 0)
        return {from, to, split, token_an(tokens, split).handler == nullptr ? F_LISTE : F_ZWEI};
    if (ist_operator(token_an(tokens, from))) return {from, to, from, F_PRAEFIX};
    return {from, to, -1, F_SONST};
}

} // namespace

// A place where exactly one statement must stand (branch, loop body, prolog,
// epilog, function body): the end of the text or a registering statement
// there would leave nothing to run.
int32_t Interpreter::pflicht_anw(const char*& cursor, Anw& anw) {
    Tiefe tiefe(parse_tiefe);
    int32_t st = get_anw(cursor, anw);
    if (st == 1) return 1;
    if (st == 2) return meldung(protokoll, "src/osra", 716, " Anweisung fehlt am Textende\n");
    if (st == 3)
        return meldung(protokoll, "src/osra", 717,
                       " hier muss eine ausfuehrbare Anweisung stehen\n");
    return 0;
}

// anw -> ";" | "{" anw* "}" | "if" "(" term ")" anw ["else" anw]
//      | "for" "(" term ";" term ";" term ")" anw | "prolog" anw | "epilog" anw
//      | "function" name (";" | "(" params ")" anw) | "include" text ";"
//      | "continue" ";" | "break" ";" | "return" term end | term end
int32_t Interpreter::get_anw(const char*& cursor, Anw& anw) {
    if (!stapel_ok()) return 1;
    const char* p = cursor;
    Token tok;
    if (get_tok(p, tok) != 0) return meldung(protokoll, "src/osra", 719, " fehler\n");
    if (tok.tok_typ == T_ENDE) return 2;
    anw = Anw();
    uint32_t ende = 0;

    if (tok.tok_typ == T_SEMIKOLON) {
        anw.anw_typ = A_LEER;
    } else if (tok.tok_typ == T_SCHLUESSELWORT && tok.text == "if") {
        if (get_tok(p, tok) != 0 || tok.tok_typ != T_RUND_AUF)
            return meldung(protokoll, "src/osra", 728, " fehler\n");
        anw.anw_typ = A_IF;
        anw.term = programmspeicher.neuer_term();
        if (scan_term(p, *anw.term, ende) != 0)
            return meldung(protokoll, "src/osra", 732, " fehler\n");
        if (ende != T_RUND_ZU) return meldung(protokoll, "src/osra", 736, " keine rund zu\n");
        anw.anw1 = programmspeicher.neue_anw();
        if (pflicht_anw(p, *anw.anw1) != 0) return meldung(protokoll, "src/osra", 741, " fehler\n");
        const char* q = p;
        if (get_tok(q, tok) != 0) return meldung(protokoll, "src/osra", 748, " fehler\n");
        if (tok.tok_typ == T_SCHLUESSELWORT && tok.text == "else") {
            p = q;
            anw.anw2 = programmspeicher.neue_anw();
            if (pflicht_anw(p, *anw.anw2) != 0)
                return meldung(protokoll, "src/osra", 754, " fehler\n");
        }
    } else if (tok.tok_typ == T_SCHLUESSELWORT && tok.text == "for") {
        if (get_tok(p, tok) != 0 || tok.tok_typ != T_RUND_AUF)
            return meldung(protokoll, "src/osra", 767, " fehler\n");
        anw.anw_typ = A_FOR;
        anw.init = programmspeicher.neuer_term();
        anw.term = programmspeicher.neuer_term();
        anw.schritt = programmspeicher.neuer_term();
        if (scan_term(p, *anw.init, ende) != 0)
            return meldung(protokoll, "src/osra", 773, " fehler\n");
        if (ende != T_SEMIKOLON) return meldung(protokoll, "src/osra", 775, " kein semikolon\n");
        if (scan_term(p, *anw.term, ende) != 0)
            return meldung(protokoll, "src/osra", 777, " kein semikolon\n");
        if (ende != T_SEMIKOLON) return meldung(protokoll, "src/osra", 779, " kein semikolon\n");
        if (scan_term(p, *anw.schritt, ende) != 0)
            return meldung(protokoll, "src/osra", 781, " fehler\n");
        if (ende != T_RUND_ZU)
            return meldung(protokoll, "src/osra", 783, " keine rundklammer zu\n");
        anw.anw1 = programmspeicher.neue_anw();
        if (pflicht_anw(p, *anw.anw1) != 0) return meldung(protokoll, "src/osra", 791, " fehler\n");
    } else if (tok.tok_typ == T_SCHLUESSELWORT && tok.text == "prolog") {
        if (prolog_anw) return meldung(protokoll, "src/osra", 797, " fehler: 2. prolog_anw\n");
        Anw* a = programmspeicher.neue_anw();
        if (pflicht_anw(p, *a) != 0) return meldung(protokoll, "src/osra", 801, " fehler\n");
        prolog_anw = a;
        cursor = p;
        return 3;
    } else if (tok.tok_typ == T_SCHLUESSELWORT && tok.text == "epilog") {
        if (epilog_anw) return meldung(protokoll, "src/osra", 809, " fehler\n");
        Anw* a = programmspeicher.neue_anw();
        if (pflicht_anw(p, *a) != 0) return meldung(protokoll, "src/osra", 813, " fehler\n");
        epilog_anw = a;
        cursor = p;
        return 3;
    } else if (tok.tok_typ == T_SCHLUESSELWORT && tok.text == "function") {
        if (akt_funktion >= 0)
            return meldung(protokoll, "src/osra", 826,
                           " function in einem Funktionsrumpf nicht erlaubt\n");
        if (function_anw(p) != 0) return 1;
        anw.anw_typ = A_FUNKTION;
        cursor = p;
        return 3;
    } else if (tok.tok_typ == T_SCHLUESSELWORT && tok.text == "include") {
        if (parse_tiefe > 0 || akt_funktion >= 0)
            return meldung(protokoll, "src/osra", 885,
                           " include nur ausserhalb von Anweisungen erlaubt\n");
        if (include_anw(p) != 0) return 1;
        cursor = p;
        return 3;
    } else if (tok.tok_typ == T_SCHWEIF_ZU) {
        return meldung(protokoll, "src/osra", 915, " unerwartetes Zeichen '}' \n");
    } else if (tok.tok_typ == T_SCHWEIF_AUF) {
        const char* start = textanfang(cursor);
        anw.anw_typ = A_BLOCK;
        Tiefe tiefe(block_tiefe);
        for (;;) {
            const char* q = p;
            if (get_tok(q, tok) != 0) return meldung(protokoll, "src/osra", 926, " fehler\n");
            if (tok.tok_typ == T_ENDE)
                return meldung(protokoll, "src/osra", 928, " schweifklammer_zu fehlt\n");
            if (tok.tok_typ == T_SEMIKOLON) {
                p = q;
                continue;
            }
            if (tok.tok_typ == T_SCHWEIF_ZU) {
                p = q;
                break;
            }
            Anw* a = programmspeicher.neue_anw();
            int32_t st;
            {
                Tiefe t2(parse_tiefe);
                zitat_bis = nullptr;
                st = get_anw(p, *a);
            }
            if (st == 1) {
                // A block inside has quoted the text from its own start on:
                // this one quotes up to there, so a nest of blocks writes its
                // text once and not once per level.
                const size_t n =
                    zitat_bis ? static_cast<size_t>(zitat_bis - start) : std::strlen(start);
                zitat_bis = start;
                *protokoll << "src/osra" << 936 << " fehler ";
                protokoll->write(start, static_cast<std::streamsize>(n));
                *protokoll << "\n";
                return 1;
            }
            if (st == 2) return meldung(protokoll, "src/osra", 928, " schweifklammer_zu fehlt\n");
            if (st == 0) anw.block.push_back(a);
        }
    } else if (tok.tok_typ == T_SCHLUESSELWORT && (tok.text == "continue" || tok.text == "break")) {
        bool weiter = tok.text == "continue";
        if (get_tok(p, tok) != 0 || tok.tok_typ != T_SEMIKOLON)
            return meldung(protokoll, "src/osra", weiter ? 947 : 953, " fehler\n");
        anw.anw_typ = weiter ? A_CONTINUE : A_BREAK;
    } else if (tok.tok_typ == T_SCHLUESSELWORT && tok.text == "return") {
        anw.anw_typ = A_RETURN;
        Term* t = programmspeicher.neuer_term();
        if (scan_term(p, *t, ende) != 0) return meldung(protokoll, "src/osra", 961, " fehler\n");
        if (ende != T_SEMIKOLON && ende != T_SCHWEIF_ZU && ende != T_ENDE)
            return meldung(protokoll, "src/osra", 965, " kein semikolon\n");
        // Inside a block the "}" closes the block, not only the statement.
        if (ende == T_SCHWEIF_ZU && block_tiefe > 0) p = ende_anfang;
        if (t->term_typ != NONE) anw.term = t;
    } else {
        p = cursor;
        anw.anw_typ = A_AUSDRUCK;
        anw.term = programmspeicher.neuer_term();
        if (scan_term(p, *anw.term, ende) != 0)
            return meldung(protokoll, "src/osra", 977, " fehler\n");
        if (ende != T_SEMIKOLON && ende != T_SCHWEIF_ZU && ende != T_ENDE) {
            *protokoll << "src/osra" << 981 << " kein semikolon abschluss " << ende << "\n";
            return 1;
        }
        if (ende == T_SCHWEIF_ZU && block_tiefe > 0) p = ende_anfang;
    }
    cursor = p;
    return 0;
}

// "function" name ";"  |  "function" name "(" params ")" anw
int32_t Interpreter::function_anw(const char*& cursor) {
    const char* p = cursor;
    auto namenszeichen = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    if (skip_blanks_and_comments(p) != 0 || !(namenszeichen(*p) && !(*p >= '0' && *p <= '9')))
        return meldung(protokoll, "src/osra", 824, " fehler bei function\n");
    const char* e = p;
    while (namenszeichen(*e)) ++e;
    std::string name(p, static_cast<size_t>(e - p));
    p = e;
    const int64_t gefunden = funktion_suchen(name);
    size_t k = gefunden >= 0 ? static_cast<size_t>(gefunden) : funktionen.size();
    if (k == funktionen.size()) {
        FunctionDef f;
        f.name = name;
        funktionen.push_back(std::move(f));
    }
    akt_funktion = static_cast<int32_t>(k);
    struct Zurueck {
        int32_t& a;
        ~Zurueck() { a = -1; }
    } zurueck{akt_funktion};

    if (skip_blanks_and_comments(p) != 0) return meldung(protokoll, "src/osra", 873, " fehler\n");
    if (*p == ';') {
        cursor = p + 1;
        return 0;
    }
    if (*p != '(') return meldung(protokoll, "src/osra", 873, " fehler\n");
    ++p;
    funktionen[k].lokale.assign(1, std::string());
    funktionen[k].lokale_index.leeren();
    funktionen[k].nparam = 0;
    for (;;) {
        if (skip_blanks_and_comments(p) != 0 || *p == 0)
            return meldung(protokoll, "src/osra", 871, " Parameterliste nicht geschlossen\n");
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p == ')') {
            ++p;
            break;
        }
        if (!namenszeichen(*p)) {
            *protokoll << "src/osra" << 872 << " ungueltiges Zeichen in Parameterliste '" << p
                       << "'\n";
            return 1;
        }
        const char* n = p;
        while (namenszeichen(*p)) ++p;
        funktionen[k].lokale.emplace_back(std::string(n, static_cast<size_t>(p - n)));
        ++funktionen[k].nparam;
    }
    Anw* rumpf = programmspeicher.neue_anw();
    if (pflicht_anw(p, *rumpf) != 0) return meldung(protokoll, "src/osra", 870, " fehler\n");
    funktionen[k].rumpf = rumpf;
    cursor = p;
    return 0;
}

// "include" text ";": the file's statements join the program at this place.
int32_t Interpreter::include_anw(const char*& cursor) {
    const char* p = cursor;
    Token name, semi;
    if (get_tok(p, name) != 0 || name.tok_typ != T_TEXT)
        return meldung(protokoll, "src/osra", 881, " fehler bei include\n");
    if (get_tok(p, semi) != 0 || semi.tok_typ != T_SEMIKOLON)
        return meldung(protokoll, "src/osra", 883, " fehler bei include\n");
    cursor = p;
    if (include_tiefe >= 32)
        return meldung(protokoll, "src/osra", 887, " include zu tief verschachtelt\n");
    // A FIFO without a writer reads as ended instead of holding the parse;
    // the run's output is refused.
    EigeneDatei f;
    if (lesen_oeffnen(name.text, false, " Include-Datei", 900, f) != 0) return 1;
    if (!f) {
        *protokoll << "src/osra" << 899 << " fehler bei Include-Datei" << p << "\n";
        return 1;
    }
    // A file that cannot be held is not read whole, as one whose read
    // failed: by the size it states before a byte is read, by what came
    // where it states none.
    bool lesefehler =
        zu_gross(static_cast<uint64_t>(std::max<int64_t>(dateigroesse(f.get()), 0)), 1);
    gelesen.merken(f.get());
    std::string puffer;
    if (!lesefehler) {
        Quelle datei(f.get());
        while (!lesefehler && datei.mehr()) {
            const size_t n = static_cast<size_t>(datei.datenende() - datei.daten());
            lesefehler = zu_gross(puffer.size() + n, 1);
            if (!lesefehler) puffer.append(datei.daten(), n);
        }
        lesefehler = lesefehler || datei.fehler();
    }
    f.reset();
    if (lesefehler) {
        *protokoll << "src/osra" << 896 << " fehler " << p << "\n";
        return 1;
    }
    Tiefe tiefe(include_tiefe);
    const char* q = puffer.c_str();
    for (;;) {
        Anw a;
        int32_t st = get_anw(q, a);
        if (st == 2) break;
        if (st == 1) return meldung(protokoll, "src/osra", 908, " fehler \n");
        if (st == 0) programm.push_back(a);
    }
    return 0;
}

// term -> token* up to ";", "}", the end, or a ")" at depth 0 (consumed)
int32_t Interpreter::scan_term(const char*& cursor, Term& term, uint32_t& ende) {
    const char* p = cursor;
    const char* anfang = textanfang(cursor);
    std::vector<Token> tokens;
    int32_t tiefe = 0;
    for (;;) {
        const char* vor = p;
        Token tok;
        if (get_tok(p, tok) != 0) return meldung(protokoll, "src/osra", 1001, " get_tok fehler\n");
        uint32_t k = tok.tok_typ;
        if (k == T_ENDE || k == T_SCHWEIF_ZU || k == T_SEMIKOLON ||
            (k == T_RUND_ZU && tiefe == 0)) {
            ende = k;
            ende_anfang = vor;
            break;
        }
        if (k == T_RUND_AUF) ++tiefe;
        if (k == T_RUND_ZU) --tiefe;
        const bool scanf_wort = k == T_OPERATOR && tok.handler == &wort::scanf;
        tokens.push_back(std::move(tok));
        if (scanf_wort && scanf_muster(p, tokens) != 0) return 1;
    }
    term.leeren();
    if (nachschlagen) {
        partner_finden(tokens, klammer_partner);
        lage_bauen(tokens, klammer_partner, lage);
    } else {
        klammer_partner.clear();
        lage.nach_ops.clear();
    }
    parse_schritte += tokens.size();
    klammer_liste = &tokens;
    struct Vergessen {
        const std::vector<Token>*& liste;
        ~Vergessen() { liste = nullptr; }
    } vergessen{klammer_liste};
    if (!tokens.empty() && get_term(term, tokens, 0, static_cast<int64_t>(tokens.size())) != 0) {
        *protokoll << "src/osra" << 1028 << " fehler " << anfang << "\n";
        return 1;
    }
    cursor = p;
    return 0;
}

// The pattern after "scanf" is compiled here, once, into a pattern token.
int32_t Interpreter::scanf_muster(const char*& p, std::vector<Token>& tokens) {
    skip_blanks_and_comments(p);
    if (*p != '(') return meldung(protokoll, "src/osra", 1015, " init_scan fehler\n");
    ++p;
    Token t;
    t.tok_typ = T_SCANMUSTER;
    t.rang = 16;
    t.scanmuster = std::make_shared<ScanMuster>();
    if (init_scan(*this, p, *t.scanmuster, ')') != 0 || *p != ')')
        return meldung(protokoll, "src/osra", 1018, " init_scan fehler\n");
    ++p;
    tokens.push_back(std::move(t));
    return 0;
}

// term -> "(" term ")" | "[" term "]" | operand | term op term | list
//       | op term | nachgestellt | index_knoten | aufruf_knoten
// The binary form splits at the weakest operator (find_split), a comma there
// makes a list; both it and the prefix form are an operationsknoten.
int32_t Interpreter::get_term(Term& term, std::vector<Token>& tokens, int64_t from, int64_t to) {
    if (!stapel_ok()) return 1;
    ++parse_schritte;
    term.leeren();
    const Zerlegung z = zerlegen(*this, tokens, from, to);
    switch (z.form) {
    case F_LEER:
        return 0;
    case F_OPERAND:
        return operand(term, token_an(tokens, z.von), protokoll);
    case F_LISTE:
        return get_termlist(term, tokens, z.von, z.bis); // the comma
    case F_ZWEI:
        knotenkopf(term, token_an(tokens, z.op));
        if (teil(*this, term.larg, tokens, z.von, z.op, 1093) != 0) return 1;
        return teil(*this, term.rarg, tokens, z.op + 1, z.bis, 1098);
    case F_PRAEFIX:
        knotenkopf(term, token_an(tokens, z.op));
        return teil(*this, term.rarg, tokens, z.op + 1, z.bis, 1116);
    case F_SONST:
        return sonderform(*this, term, tokens, z.von, z.bis);
    default:
        return 1;
    }
}

int32_t Interpreter::klammer_bis(std::vector<Token>& tokens, int64_t i, int64_t to,
                                 int64_t& match) {
    if (const int64_t* partner = partner_von(tokens)) {
        const int64_t p = partner[i];
        if (p >= 0 && p < to) {
            match = p;
            return 0;
        }
        return meldung(protokoll, "src/osra", 1053, " Klammerfehler \n");
    }
    if (const Termlage* lg = lage_von(tokens); lg && lg->gezaehlt) {
        ++parse_schritte;
        const int64_t zu = lg->gleich_nach[static_cast<size_t>(i)] - 1;
        const int64_t fall = lg->abfall[static_cast<size_t>(i)];
        if (zu >= 0 && zu < fall) {
            if (zu >= to) return meldung(protokoll, "src/osra", 1053, " Klammerfehler \n");
            match = zu;
            return 0;
        }
        if (fall < to) return meldung(protokoll, "src/osra", 1048, " Klammerfehler \n");
        return meldung(protokoll, "src/osra", 1053, " Klammerfehler \n");
    }
    return passende_klammer(protokoll, tokens, i, to, match, parse_schritte);
}

// The weakest binary operator of a range: lowest rank, rightmost among equals.
int32_t Interpreter::find_split(std::vector<Token>& tokens, int64_t from, int64_t to,
                                int64_t& split) {
    split = -1;
    int64_t i = from, e = to;
    if (const Termlage* lg = from < to ? lage_von(tokens) : nullptr) {
        i = std::min<int64_t>(lg->nach_ops[static_cast<size_t>(from)], to);
        e = std::max<int64_t>(lg->vor_ops[static_cast<size_t>(to - 1)] + 1, i);
        // A range that holds every pair it touches has no bracket to refuse:
        // its split is the weakest candidate of its level, found in place.
        if (lg->ganz && i < e &&
            lg->offen[static_cast<size_t>(i)] == lg->offen[static_cast<size_t>(e)] &&
            e <= lg->umschliessend[static_cast<size_t>(i)]) {
            for (int32_t r = 0; r < Termlage::raenge; ++r) {
                ++parse_schritte;
                const int64_t c = lg->kandidat[r][static_cast<size_t>(e - 1)];
                if (c > i) {
                    split = c;
                    return 0;
                }
            }
            return 0;
        }
        // Counted the same way: refused when a depth drops inside or e is
        // not back at the depths of i, else the weakest candidate of i's level.
        if (lg->gezaehlt && i < e) {
            const size_t ui = static_cast<size_t>(i), ue = static_cast<size_t>(e);
            ++parse_schritte;
            if (lg->abfall[ui] < e || lg->rund[ui] != lg->rund[ue] ||
                lg->eckig[ui] != lg->eckig[ue])
                return meldung(protokoll, "src/osra", 1246, " Klammerfehler\n");
            for (int32_t r = 0; r < Termlage::raenge; ++r) {
                ++parse_schritte;
                const int64_t c = lg->kandidat[r][ue];
                if (c > i) {
                    split = c;
                    return 0;
                }
            }
            return 0;
        }
    } else {
        for (; i < e && ist_operator(token_an(tokens, i)); ++i) ++parse_schritte;
        for (; e > i && ist_operator(token_an(tokens, e - 1)); --e) ++parse_schritte;
    }
    uint32_t bester_rang = 0;
    const int64_t* partner = partner_von(tokens);
    for (int64_t j = i; j < e; ++j) {
        ++parse_schritte;
        uint32_t k = token_an(tokens, j).tok_typ;
        if (k == T_RUND_AUF || k == T_ECKIG_AUF) {
            if (partner) {
                if (partner[j] < 0 || partner[j] >= e)
                    return meldung(protokoll, "src/osra", 1246, " Klammerfehler\n");
                j = partner[j];
                continue;
            }
            Klammertiefe tiefe;
            for (;; ++j) {
                ++parse_schritte;
                if (j >= e || !tiefe.zaehle(token_an(tokens, j).tok_typ))
                    return meldung(protokoll, "src/osra", 1246, " Klammerfehler\n");
                if (tiefe.geschlossen()) break;
            }
            continue;
        }
        if (k == T_RUND_ZU || k == T_ECKIG_ZU)
            return meldung(protokoll, "src/osra", 1246, " Klammerfehler\n");
        if (!ist_operator(token_an(tokens, j))) continue;
        // A run of operators after an operand: "++" and "--" directly after
        // the operand belong to it (a ++ + b is (a ++) + b); the first other
        // operator of the run is the candidate.
        int64_t r = j;
        while (r < e && ist_inkrement(token_an(tokens, r))) ++r;
        if (r < e && ist_operator(token_an(tokens, r))) {
            if (split < 0 || token_an(tokens, r).rang <= bester_rang) {
                split = r;
                bester_rang = token_an(tokens, r).rang;
            }
        }
        while (j + 1 < e && ist_operator(token_an(tokens, j + 1))) ++j;
    }
    return 0;
}

// list -> term ("," term)*   (an empty piece is NONE)
int32_t Interpreter::get_termlist(Term& term, std::vector<Token>& tokens, int64_t from,
                                  int64_t to) {
    term.leeren();
    term.term_typ = TERMLIST;
    auto liste = std::make_shared<TermListe>();
    term.obj = liste;
    if (from >= to) return 0;
    if (const Termlage* lg = lage_von(tokens); lg && lg->gezaehlt) {
        // The commas of the list stand in the gaps with the depths of from
        // before the first drop; the pieces between them are parsed first.
        const int64_t fall = lg->abfall[static_cast<size_t>(from)];
        const int64_t halt = std::min(fall, to);
        int64_t stueck = from;
        for (int64_t p = from; p >= 0 && p < halt; p = lg->gleich_nach[static_cast<size_t>(p)]) {
            ++parse_schritte;
            const Token& tok = token_an(tokens, p);
            if (tok.tok_typ != T_OPERATOR || tok.handler != nullptr) continue;
            Term t;
            if (get_term(t, tokens, stueck, p) != 0)
                return meldung(protokoll, "src/osra", 1279, " fehler\n");
            liste->push_back(std::move(t));
            stueck = p + 1;
        }
        if (fall < to) return meldung(protokoll, "src/osra", 1295, " Klammerfehler \n");
        Term t;
        if (get_term(t, tokens, stueck, to) != 0)
            return meldung(protokoll, "src/osra", 1279, " fehler\n");
        liste->push_back(std::move(t));
        return 0;
    }
    Klammertiefe tiefe;
    const int64_t* partner = partner_von(tokens);
    int64_t stueck = from;
    for (int64_t i = from; i <= to; ++i) {
        ++parse_schritte;
        if (i < to) {
            // A pair inside the range holds no comma of the list.
            if (partner && partner[i] > i && partner[i] < to) {
                i = partner[i];
                continue;
            }
            const Token& tok = token_an(tokens, i);
            if (!tiefe.zaehle(tok.tok_typ))
                return meldung(protokoll, "src/osra", 1295, " Klammerfehler \n");
            bool komma = tok.tok_typ == T_OPERATOR && tok.handler == nullptr && tiefe.geschlossen();
            if (!komma) continue;
        }
        Term t;
        if (get_term(t, tokens, stueck, i) != 0)
            return meldung(protokoll, "src/osra", 1279, " fehler\n");
        liste->push_back(std::move(t));
        stueck = i + 1;
    }
    return 0;
}
