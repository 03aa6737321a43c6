// The word zins ("src/osra"): hands the payment text to the solver of
// src/zins and gives its factor, or 1.0 when the solver could not find one.
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/wortliste.h"
#include "zins.h"

#include <iterator>

namespace wort {

namespace {

int32_t zins(Lauf& ip, Term*, Term* rarg, Term* result) {
    Term v;
    if (ip.wert(rarg, &v) != 0) return meldung(ip.protokoll, "src/osra", 4768, "\n");
    if (v.term_typ != TEXT)
        return meldung(ip.protokoll, "src/osra", 4770, " kein gueltiger zinsaufruf\n");
    // A text the solver cannot use has been reported; the word still yields
    // a factor, the neutral one.
    double q = 1.0;
    if (Zins().zins_solve(v.text, q, *ip.protokoll) != 0) q = 1.0;
    result->leeren();
    ergebnis_fzahl(result, q);
    return 0;
}

} // namespace

WortGruppe woerter_zinswort() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- interest rates
        {"zins", &zins, 0, 9, nur_rechts(4767, " kein gueltiger zinsaufruf\n")},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
