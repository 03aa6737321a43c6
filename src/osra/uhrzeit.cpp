// Clock values ("src/osra"): today's date, the time of day and the processor
// clock behind TAG, UHR and CPUZEIT and the words tag and uhr.
#include "osra/wort.h"
#include "osra/kern.h"
#include "osra/uhrquelle.h"
#include "osra/wortliste.h"

#include <cstdio>
#include <ctime>
#include <iterator>

namespace wort {

int32_t tag(Lauf& ip, Term*, Term*, Term* result) {
    std::tm tm{};
    ip.uhr_gelesen = true;
    ortszeit_lesen(tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    result->leeren();
    ergebnis_text(result, buf);
    return 0;
}

int32_t uhr(Lauf& ip, Term*, Term*, Term* result) {
    std::tm tm{};
    ip.uhr_gelesen = true;
    ortszeit_lesen(tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    result->leeren();
    ergebnis_text(result, buf);
    return 0;
}

int32_t cpuzeit(Lauf& ip, Term*, Term*, Term* result) {
    // The runtime's clock() is processor time here; the value counts from the
    // process start.
    ip.uhr_gelesen = true;
    double f = cpuzeit_sekunden(ms_seit_prozessstart());
    result->leeren();
    ergebnis_fzahl(result, f);
    return 0;
}

WortGruppe woerter_uhrzeit() {
    // clang-format off
    static constexpr WortZeile zeilen[] = {
        // --- clock values
        {"tag", &tag, 0, 9, keine(5692, " 'tag' benoetigt keine argumente !!!\n")},
        {"uhr", &uhr, 0, 9, keine(5708, " 'uhr' benoetigt keine argumente !!!\n")},
    };
    // clang-format on
    return {zeilen, std::size(zeilen)};
}

} // namespace wort
