// The registration table of the scanner ("src/osra"): the symbol operators in
// the order they are tried, then the words of every operation group, each
// group's rows kept in its own file.
#include "osra/wortliste.h"

#include "osra/kern.h"

#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace {

// The shapes of the operators that stand on more than one row ("**" and
// "^" take hoch_form, which hoch and tief in mathe.cpp share).
constexpr Form zuweisung_form = beide(1988, "Zuweisung benoetigt 2 Operanden\n");
constexpr Form plus_form = mit_rechts(3306, "rechtsoperand fehlt bei plus\n");
constexpr Form mal_form = beide(3409, " rechtsoperand fehler bei mal \n");
constexpr Form inkrement_form =
    eine_seite(2713, " ++/-- operator benoetigt links oder rechtsargument\n");

// The symbols are the scanner's own: it tries them in this order, so a
// two-character operator stands before its one-character prefix (the comma
// has no handler; rank 1 splits lists).
constexpr WortZeile symbole[] = {
    {",", nullptr, 0, 1},
    {"==", &wort::gleich, 0, 5, beide(2430, " operanden fehlen bei gleich \n")},
    {"=", &wort::zuweisung, 0, 0, zuweisung_form},
    {"+=", &wort::zuweisung, 2, 0, zuweisung_form},
    {"++", &wort::inkrement, 0, 11, inkrement_form},
    {"-=", &wort::zuweisung, 3, 0, zuweisung_form},
    {"--", &wort::inkrement, 1, 11, inkrement_form},
    {"+", &wort::plus, 0, 7, plus_form},
    {"-", &wort::plus, 1, 7, plus_form},
    {"!=", &wort::ungleich, 0, 5, beide(2459, " operanden fehlen bei ungleich \n")},
    {"!", &wort::NICHT, 0, 2,
     nur_rechts(2641, " logisches NICHT benoetigt rechts_operanden !!!\n")},
    {"<=", &wort::kl_gl, 0, 5, beide(2516, " operanden fehlen bei kl_gl \n")},
    {"<", &wort::kleiner, 0, 5, beide(2487, " operanden fehlen bei kleiner \n")},
    {">=", &wort::gr_gl, 0, 5, beide(2574, " operanden fehlen bei gr_gl \n")},
    {">", &wort::groesser, 0, 5, beide(2545, " operanden fehlen bei groesser \n")},
    {"**", &wort::hoch, 0, 9, hoch_form},
    {"*", &wort::mal, 0, 8, mal_form},
    {"/", &wort::mal, 1, 8, mal_form},
    {"^", &wort::hoch, 0, 9, hoch_form},
    {"&&", &wort::UND, 0, 2, beide(2605, " operanden fehler bei UND \n")},
    {"||", &wort::ODER, 0, 2, beide(2623, " operanden fehler bei ODER\n")},
};

std::vector<WortZeile> zusammenfuegen() {
    const WortGruppe gruppen[] = {
        // The symbols first: the scanner stops trying them at the first word.
        {symbole, std::size(symbole)},
        // The words by group; their order does not change which word matches.
        wort::woerter_mathe(),
        wort::woerter_bits(),
        wort::woerter_umwandlung(),
        wort::woerter_textformen(),
        wort::woerter_zinswort(),
        wort::woerter_formatiert(),
        wort::woerter_dateiwoerter(),
        wort::woerter_https(),
        wort::woerter_umgebung(),
        wort::woerter_verzeichnis(),
        wort::woerter_nachladen(),
        wort::woerter_vektoren(),
        wort::woerter_svg_dokument(),
        wort::woerter_svg_zeichnen(),
        wort::woerter_schildkroete(),
        wort::woerter_melodie(),
        wort::woerter_verwandtschaft(),
        wort::woerter_len_summe(),
        wort::woerter_uhrzeit(),
        wort::woerter_gleisbau(),
    };
    std::vector<WortZeile> alle;
    for (const WortGruppe& g : gruppen) alle.insert(alle.end(), g.zeilen, g.zeilen + g.laenge);
    return alle;
}

} // namespace

const std::vector<WortZeile>& wort_tabelle() {
    // Joined on first use, not at static initialisation: the groups' arrays
    // are constant, and no other static can read the table before it is made.
    static const std::vector<WortZeile> tabelle = zusammenfuegen();
    return tabelle;
}

// Every name in a program is looked up here: by a map of the words to
// their first row, not a walk over the table.
const WortZeile* finde_wort(const char* anfang, size_t laenge) {
    static const std::unordered_map<std::string_view, const WortZeile*> woerter = [] {
        std::unordered_map<std::string_view, const WortZeile*> m;
        for (const WortZeile& z : wort_tabelle()) {
            unsigned char c = static_cast<unsigned char>(z.wort[0]);
            bool buchstabe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (buchstabe) m.emplace(z.wort, &z);
        }
        return m;
    }();
    auto it = woerter.find(std::string_view(anfang, laenge));
    return it == woerter.end() ? nullptr : it->second;
}

const Form* form_von(OpHandler h) {
    static const std::unordered_map<OpHandler, const Form*> formen = [] {
        std::unordered_map<OpHandler, const Form*> m;
        for (const WortZeile& z : wort_tabelle())
            if (!z.form.leer()) m.emplace(z.handler, &z.form);
        return m;
    }();
    auto it = formen.find(h);
    return it == formen.end() ? nullptr : it->second;
}
