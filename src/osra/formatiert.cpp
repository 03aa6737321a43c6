// Formatted text ("src/osra"): printf of one value, split of a text at a
// separator byte into a string vector, and scanf of a text against a pattern
// compiled at parse time.
#include "meldung.h"
#include "osra/wort.h"
#include "osra/kern.h"
#include "kurzkopie.h"
#include "osra/printf_format.h"
#include "osra/scanmuster.h"
#include "osra/wortliste.h"

#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Calls feld(anfang, ende) for each piece of [p, ende) between the bytes
// sep. Sixteen bytes are compared at once: fields are short, so a call of
// memchr per field would cost more than the search. The rest of a text of
// sixteen bytes or more is the last sixteen, its bytes already seen masked.
template <class F> void zerteilen(const char* p, const char* ende, char sep, F feld) {
    const char* anfang = p;
#ifdef __SSE2__
    const char* const beginn = p;
    const __m128i s = _mm_set1_epi8(sep);
    auto block = [&](const char* q, unsigned m) {
        while (m) {
            const char* t = q + __builtin_ctz(m);
            feld(anfang, t);
            anfang = t + 1;
            m &= m - 1;
        }
    };
    auto treffer = [&s](const char* q) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, s)));
    };
    for (; ende - p >= 16; p += 16) block(p, treffer(p));
    if (p < ende && ende - beginn >= 16) {
        const char* q = ende - 16;
        block(q, treffer(q) & (~0u << (p - q)));
        p = ende;
    }
#endif
    for (; p < ende; ++p) {
        if (*p == sep) {
            feld(anfang, p);
            anfang = p + 1;
        }
    }
    feld(anfang, ende);
}

// The placeholders' targets: a slot of the current call or a global.
class VarZiel : public ScanZiel {
public:
    explicit VarZiel(Lauf& i) : ip(i) {}

    bool pruefen(const ScanElement& e) override {
        if (e.lokal < 0 && e.var < 0) return true;
        Var* v = ziel(e);
        if (!v) return false;
        if (ist_vektor(v->typ)) {
            *ip.protokoll << "src/osra" << 4987 << "fehler: vektor noch nicht frei " << v->name
                          << "\n";
            return false;
        }
        return true;
    }

    bool zuweisen(const ScanElement& e, const char* stueck, size_t n) override {
        if (e.lokal < 0 && e.var < 0) return true;
        Var* v = ziel(e);
        if (!v) return false;
        std::string& text = v->als_text();
        text.clear();
        text.append(stueck, n);
        return true;
    }

private:
    // The element just checked is the one assigned next: its variable is
    // looked up once.
    Var* ziel(const ScanElement& e) {
        if (&e == zuletzt) return zuletzt_var;
        Var* v = nullptr;
        if (e.lokal >= 0)
            v = ip.var_von(1, e.lokal);
        else if (e.var >= 0)
            v = ip.var_von(0, e.var);
        zuletzt = &e;
        zuletzt_var = v;
        return v;
    }
    Lauf& ip;
    const ScanElement* zuletzt = nullptr;
    Var* zuletzt_var = nullptr;
};

} // namespace

namespace wort {

int32_t printf(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    result->leeren();
    ergebnis_an_ort(result, TEXT);
    Term w;
    const std::string* text = nullptr;
    const int32_t art = ip.text_operand(rarg, text, w);
    if (art == 1) return 1;
    if (!larg) {
        if (art == 0) {
            result->text = *text;
            return 0;
        }
        switch (w.term_typ) {
        case IZAHL:
            text_anhaengen(result->text, w.izahl);
            return 0;
        case RZAHL:
            text_anhaengen(result->text, w.rzahl);
            return 0;
        case FZAHL:
            text_anhaengen(result->text, w.fzahl);
            return 0;
        default:
            return meldung(ip.protokoll, "src/osra", 4789, " printf rechtsargument fehler\n");
        }
    }
    // A literal format is read in place, taken apart when the program was
    // bound; any other is evaluated now, after the value (which is then no
    // longer read in place when the format may change it).
    Term f;
    const std::string* format = &larg->text;
    if (larg->term_typ != TEXT) {
        if (art == 0 && text != &w.text && !ip.ohne_schreibwirkung(larg)) {
            w.text = *text;
            text = &w.text;
        }
        if (ip.wert(larg, &f) != 0) return 1;
        if (f.term_typ != TEXT)
            return meldung(ip.protokoll, "src/osra", 4794, " printf linksargument != text\n");
        format = &f.text;
    }
    PrintfWert pw;
    if (art == 0) {
        pw.art = PrintfWert::kette;
        pw.text = text->c_str();
    } else {
        switch (w.term_typ) {
        case IZAHL:
            pw.art = PrintfWert::ganz;
            pw.izahl = w.izahl;
            break;
        case RZAHL:
            pw.art = PrintfWert::gleit;
            pw.fzahl = static_cast<double>(w.rzahl.zaehler) / static_cast<double>(w.rzahl.nenner);
            break;
        case FZAHL:
            pw.art = PrintfWert::gleit;
            pw.fzahl = w.fzahl;
            break;
        default:
            return meldung(ip.protokoll, "src/osra", 4810, " kein gueltiger rechtsoperand\n");
        }
    }
    // A format that does not fit its one value is refused like a value that
    // does not fit any format.
    const PrintfPlan* plan =
        larg->term_typ == TEXT ? static_cast<const PrintfPlan*>(larg->obj.get()) : nullptr;
    int32_t st = plan ? printf_plan(*plan, format->c_str(), pw, result->text)
                      : printf_eins(format->c_str(), pw, result->text);
    if (st != 0) return meldung(ip.protokoll, "src/osra", 4810, " kein gueltiger rechtsoperand\n");
    return 0;
}

namespace {

constexpr size_t vorrat_max = 64;
constexpr size_t vorrat_feld_max = 1024;

// Fields beyond the count of the newest split keep their storage in the
// interpreter's stash, so a line with more fields than the one before takes
// them back instead of asking for memory. A few small ones are enough for
// the lines of a file; a vector of huge fields is not held on to.
void rest_ablegen(SVektor& sv, size_t k, std::vector<std::string>& vorrat) {
    const size_t kurz = std::string().capacity();
    for (size_t i = k; i < sv.size() && vorrat.size() < vorrat_max; ++i) {
        const size_t kap = sv[i].capacity();
        if (kap > kurz && kap <= vorrat_feld_max) vorrat.push_back(std::move(sv[i]));
    }
    sv.resize(k);
}

} // namespace

int64_t split_schneiden(Lauf& ip, Var& v, const std::string& text, char sep) {
    ip.bytes_zaehlen(text.size());
    // The pieces go into the elements already there, so a split per line
    // reuses their storage.
    SVektor& sv = als_svektor(v);
    // A text that is one of the elements about to be overwritten is copied.
    const std::string* t = &text;
    std::string kopie;
    const auto adr = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    if (adr(t) >= adr(sv.data()) && adr(t) < adr(sv.data() + sv.size())) {
        kopie = text;
        t = &kopie;
    }
    std::vector<std::string>& vorrat = ip.feld_vorrat;
    size_t k = 0;
    zerteilen(t->data(), t->data() + t->size(), sep, [&](const char* a, const char* e) {
        const size_t n = static_cast<size_t>(e - a);
        if (k < sv.size()) {
            // Overwritten in place; only a longer field asks for more.
            std::string& f = sv[k];
            const size_t alt = f.size();
            if (n <= alt) {
                kurz_kopieren(&f[0], a, n);
                f.resize(n);
            } else {
                kurz_kopieren(&f[0], a, alt);
                f.append(a + alt, n - alt);
            }
        } else if (!vorrat.empty()) {
            sv.push_back(std::move(vorrat.back()));
            vorrat.pop_back();
            std::string& f = sv.back();
            f.clear();
            f.append(a, n);
        } else {
            sv.emplace_back(a, n);
        }
        ++k;
    });
    if (k < sv.size()) rest_ablegen(sv, k, vorrat);
    v.izahl = static_cast<int64_t>(k);
    return static_cast<int64_t>(k);
}

int32_t split(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (!larg || larg->term_typ != VARIABLE || !rarg ||
        (rarg->term_typ == TERMLIST && rarg->termlist()->size() != 2))
        return meldung(ip.protokoll, "src/osra", 4818, " split arg fehler\n");
    // Separator and text are read in place; only the separator's first byte
    // is kept before the text is evaluated, so one holder serves both. The
    // holder is made only when an operand must be evaluated: a split per
    // line with a literal separator needs none.
    Halter h;
    char sep;
    const std::string* text;
    const std::string* s;
    if (rarg->term_typ == TERMLIST) {
        TermListe& items = *rarg->termlist();
        int32_t st = ip.text_operand(&items[0], s, h.machen());
        if (st == 1) return meldung(ip.protokoll, "src/osra", 4829, " split benoetigt rarg\n");
        sep = st == 0 && !s->empty() ? (*s)[0] : 0;
        if (st != 0) h->leeren();
        st = ip.text_operand(&items[1], text, *h);
        if (st == 1) return meldung(ip.protokoll, "src/osra", 4831, " split benoetigt rarg\n");
        if (st == 2) {
            h->text.clear();
            text = &h->text;
        }
    } else {
        if (rarg->term_typ == TEXT) {
            s = &rarg->text;
        } else {
            const int32_t st = ip.text_operand(rarg, s, h.machen());
            if (st == 1) return meldung(ip.protokoll, "src/osra", 4840, " split benoetigt rarg\n");
            if (st != 0) s = nullptr;
        }
        sep = s && !s->empty() ? (*s)[0] : 0;
        text = &ip.var_vordefiniert(VD_ZEILE).text;
    }
    Var* v = ip.var_von(larg->lokal, larg->izahl);
    if (!v) return 1;
    const int64_t k = split_schneiden(ip, *v, *text, sep);
    result->leeren();
    ergebnis_izahl(result, k);
    return 0;
}

int32_t scanf(Lauf& ip, Term* larg, Term* rarg, Term* result) {
    if (!rarg || rarg->term_typ != SCANMUSTER || !rarg->obj)
        return meldung(ip.protokoll, "src/osra", 4944, " scanf rarg fehlt\n");
    // A holder only for a subject that must be evaluated or copied.
    Halter w;
    const std::string* subjekt = &ip.var_vordefiniert(VD_ZEILE).text;
    const ScanMuster& muster = *rarg->scanmuster();
    if (larg) {
        if (larg->term_typ == OPERATION || larg->term_typ == VARIABLE) {
            const int32_t art = ip.text_operand(larg, subjekt, w.machen());
            if (art == 1) return meldung(ip.protokoll, "src/osra", 4952, "\n");
            if (art == 2) return meldung(ip.protokoll, "src/osra", 4956, " scanf larg != text\n");
            // The text is matched in place unless a placeholder writes the
            // very variable it is read from.
            if (larg->term_typ == VARIABLE && subjekt != &w->text) {
                for (const ScanElement& e : muster) {
                    if (e.art == 1 && (larg->lokal ? e.lokal : e.var) == larg->izahl) {
                        w->text = *subjekt;
                        subjekt = &w->text;
                        break;
                    }
                }
            }
        } else {
            if (larg->term_typ != TEXT)
                return meldung(ip.protokoll, "src/osra", 4956, " scanf larg != text\n");
            subjekt = &larg->text;
        }
    }
    ip.bytes_zaehlen(subjekt->size());
    const void* nul = std::memchr(subjekt->data(), 0, subjekt->size());
    const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - subjekt->data())
                         : subjekt->size();
    result->leeren();
    ergebnis_an_ort(result, BOOL);
    VarZiel ziel(ip);
    int32_t st = scan_abgleich(muster, subjekt->data(), n, ziel);
    if (st < 0) return 1;
    result->izahl = st;
    return 0;
}

WortGruppe woerter_formatiert() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- formatted text
        {"printf", &printf, 0, 9, mit_rechts(4780, " printf rechtoperant fehlt\n")},
        {"scanf", &scanf, 0, 9},
        {"split", &split, 0, 9},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
