// The melody words ("src/osra"): melodie reads note words relative to each
// other, each in the octave nearest the previous note, melodie1 reads them in
// one fixed octave. The whole text becomes a note list before the first tone
// sounds; then each tone plays to its end and is listed in the protocol.
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/notennamen.h"
#include "osra/wortliste.h"
#include "platform/ton.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

const double halbton = std::pow(2.0, 0.08333333333333333);

struct Notenliste {
    std::vector<int32_t> frequenz;
    std::vector<int32_t> dauer;
};

bool ist_ziffer(char c) {
    return c >= '0' && c <= '9';
}

// The word's bytes [anfang, ende) of the prepared text, read by position.
struct Wort {
    const std::string& text;
    size_t pos, ende;

    char an(size_t i) const { return i < ende ? text[i] : '\0'; }
    bool folgt(const char* zwei) const { return an(pos) == zwei[0] && an(pos + 1) == zwei[1]; }
};

// The frequency as the beeper takes it: truncated toward zero, then down to
// the next even number. Octave marks without end give infinity; that
// saturates instead of overflowing the conversion.
int32_t piepser_frequenz(double f) {
    if (!(f > 0.0)) return 0;
    if (f >= 2147483647.0) return 2147483646;
    return static_cast<int32_t>(f) & ~int32_t(1);
}

// The duration part after the pitch: 1500 ms divided by the number there (1
// without one; 0 counts as 1, as it would divide by zero; a number beyond
// the 32-bit range saturates), one and a half times that after a dot.
int32_t dauer_lesen(Wort& w) {
    int64_t d = 1;
    if (ist_ziffer(w.an(w.pos))) {
        d = 0;
        for (; ist_ziffer(w.an(w.pos)); ++w.pos)
            if (d < INT32_MAX) d = std::min<int64_t>(d * 10 + (w.an(w.pos) - '0'), INT32_MAX);
        if (d == 0) d = 1;
    }
    int32_t ms = static_cast<int32_t>(1500 / d);
    if (w.an(w.pos) == '.') ms = static_cast<int32_t>(ms * 1.5);
    return ms;
}

// Each "'" one octave up (+1), each "," one down (-1), as long as they follow.
template <class F> void oktavzeichen(Wort& w, F&& je_zeichen) {
    for (;; ++w.pos) {
        if (w.an(w.pos) == '\'')
            je_zeichen(1);
        else if (w.an(w.pos) == ',')
            je_zeichen(-1);
        else
            return;
    }
}

void vorzeichen(Wort& w, double& f) {
    for (;;) {
        if (w.folgt("is"))
            f *= halbton;
        else if (w.folgt("es"))
            f /= halbton;
        else
            return;
        w.pos += 2;
    }
}

// Tabs and line ends become blanks and backslashes the letter X; then the
// words between single blanks, the empty ones included, go to the callback.
template <class F> void woerter(const std::string& roh, F&& je_wort) {
    std::string text = roh;
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        if (c == '\\') c = 'X';
    }
    size_t anfang = 0;
    for (;;) {
        size_t ende = text.find(' ', anfang);
        if (ende == std::string::npos) ende = text.size();
        Wort w{text, anfang, ende};
        je_wort(w);
        if (ende == text.size()) return;
        anfang = ende + 1;
    }
}

// Relative pitches: the first word is only the reference note.
void relativ(const std::string& text, Notenliste& noten) {
    int32_t p = 0;
    int64_t o = 0;
    bool erstes = true;
    woerter(text, [&](Wort& w) {
        if (erstes) {
            erstes = false;
            if (w.pos == w.ende) return;
            int32_t n = notenwert(w.an(w.pos));
            if (n >= 0) p = n;
            ++w.pos;
            while (w.folgt("is") || w.folgt("es")) w.pos += 2;
            oktavzeichen(w, [&](int schritt) { o += schritt; });
            return;
        }
        const int32_t n = w.pos < w.ende ? notenwert(w.an(w.pos)) : -1;
        if (n < 0) return;
        if (n - p >= 7) --o;
        if (n - p <= -7) ++o;
        p = n;
        ++w.pos;
        oktavzeichen(w, [&](int schritt) { o += schritt; });
        double f = 220.0 * std::pow(halbton, n) * std::pow(2.0, static_cast<double>(o));
        vorzeichen(w, f);
        noten.frequenz.push_back(piepser_frequenz(f));
        noten.dauer.push_back(dauer_lesen(w));
    });
}

// Absolute pitches from c (about 130.8 Hz) to b, a = 220 Hz; the octave
// marks come after the accidentals here.
void absolut(const std::string& text, Notenliste& noten) {
    woerter(text, [&](Wort& w) {
        const int32_t n = w.pos < w.ende ? notenwert(w.an(w.pos)) : -1;
        if (n < 0) return;
        ++w.pos;
        double f = 220.0 * std::pow(halbton, n - 9);
        vorzeichen(w, f);
        oktavzeichen(w, [&](int schritt) { f = schritt > 0 ? f * 2.0 : f / 2.0; });
        noten.frequenz.push_back(piepser_frequenz(f));
        noten.dauer.push_back(dauer_lesen(w));
    });
}

// melodie and melodie1: the two readings under one operation, each word with
// its own message numbers.
int32_t melodie_spielen(Lauf& ip, Term* rarg, Term* result, bool relative) {
    Term w;
    if (ip.wert(rarg, &w) != 0 || w.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", relative ? 6422 : 6517,
                       " melodie benoetigt rechts text\n");
    Notenliste noten;
    if (relative)
        relativ(w.text, noten);
    else
        absolut(w.text, noten);
    ToneSink& senke = tonausgabe();
    // Without the library the melody keeps its time but sounds nothing;
    // the protocol says why.
    const std::string fehlt = ton_ladefehler();
    if (!fehlt.empty())
        *ip.protokoll << "src/osra" << (relative ? 6419 : 6514)
                      << " tonbibliothek fehlt, die toene werden nur abgewartet: " << fehlt << "\n";
    for (size_t i = 0; i < noten.frequenz.size(); ++i) {
        senke.play(noten.frequenz[i], noten.dauer[i]);
        *ip.protokoll << i << ": " << noten.frequenz[i] << "\n";
    }
    ergebnis_null(result);
    return 0;
}

} // namespace

namespace wort {

namespace {

int32_t melodie(Lauf& ip, Term*, Term* rarg, Term* result) {
    return melodie_spielen(ip, rarg, result, true);
}

int32_t melodie1(Lauf& ip, Term*, Term* rarg, Term* result) {
    return melodie_spielen(ip, rarg, result, false);
}

} // namespace

WortGruppe woerter_melodie() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- melodies
        {"melodie", &melodie, 0, 9, dann(ohne_links(6416, " ERR: melodie hat Linksargument!\n"),
                                         mit_rechts(6418, " melodie benoetigt rechtsargument\n"))},
        {"melodie1", &melodie1, 0, 9, dann(ohne_links(6511, " ERR: melodie hat Linksargument!\n"),
                                           mit_rechts(6513, " melodie benoetigt rechtsargument\n"))},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
