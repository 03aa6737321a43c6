// Calendar conversions ("src/kalender").
#include "kalender.h"

#include "meldung.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const int monat_gemein[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
const int monat_schalt[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

bool has(const char* text, char c) { return text && std::strchr(text, c) != nullptr; }

// trunc toward zero into the 32-bit range; values outside it only arise for
// day numbers far outside the calendar and must not be undefined behaviour.
int64_t trunc32(double x) {
    if (!(x > -2147483648.0)) return INT32_MIN;
    if (!(x < 2147483648.0)) return INT32_MAX;
    return static_cast<int32_t>(x);
}

} // namespace

int Kalender::int2kal(int64_t day, std::string& out, const char* opts, std::ostream& log) {
    if (day >= 3650001) return meldung(log, "src/kalender", 78, "int2kal ein > 10000*365\n");
    int64_t j = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(day) + 1721060u));
    bool gregor = j > 2299160;
    if (has(opts, 'g')) gregor = true;
    if (has(opts, 'j')) gregor = false;

    int64_t a = j;
    if (gregor) {
        int64_t alpha = trunc32((static_cast<double>(j) - 1867216.25) / 36524.25);
        a = j + 1 + alpha - alpha / 4;
    }
    int64_t b = a + 1524;
    int64_t c = trunc32((static_cast<double>(b) - 122.1) / 365.25);
    int64_t d = trunc32(static_cast<double>(c) * 365.25);
    int64_t e = trunc32(static_cast<double>(b - d) / 30.6001);
    int64_t tag = b - d - trunc32(static_cast<double>(e) * 30.6001);
    int64_t monat = e < 14 ? e - 1 : e - 13;
    int64_t jahr = monat < 3 ? c - 4715 : c - 4716;

    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", static_cast<int>(tag),
                  static_cast<int>(monat), static_cast<int>(jahr));
    out = text;
    if (opts && *opts) {
        out += '.';
        out += opts;
    }
    return 0;
}

int Kalender::kal2int(const char* text, int64_t& out, const char* opts, std::ostream& log) {
    int tag = 0, monat = 0, jahr = 0;
    char suffix[9] = "";
    int n = std::sscanf(text, "%d.%d.%d.%8s", &tag, &monat, &jahr, suffix);
    if (n != 3 && n != 4) {
        suffix[0] = 0;
        n = std::sscanf(text, "%d-%d-%d-%8s", &jahr, &monat, &tag, suffix);
        if (n != 3 && n != 4) {
            log << "kein datumsformat gefunden";
            out = 0;
            return 1;
        }
    }
    if (n == 3) suffix[0] = 0;

    int64_t y = jahr;
    if (has(suffix, 'v') || has(opts, 'v')) y = 1 - y;
    bool gregor = y > 1582 || (y == 1582 && monat > 10) || (y == 1582 && monat == 10 && tag > 14);
    if (has(suffix, 'g') || has(opts, 'g')) gregor = true;
    if (has(suffix, 'j') || has(opts, 'j')) gregor = false;

    int64_t ergebnis;
    if (gregor) {
        double yy = (monat - 2.85) / 12 + static_cast<double>(y);
        int64_t n1 = static_cast<int64_t>(std::trunc(
            tag + (std::trunc(367 * yy) - std::trunc(yy) * 1.75)));
        int64_t n2 = static_cast<int64_t>(std::trunc(static_cast<double>(n1) - std::trunc(yy / 100) * 0.75));
        ergebnis = n2 + 55;
    } else {
        if (monat < 1 || monat > 12) {
            // The month tables know twelve months; anything else is no date.
            log << "kein datumsformat gefunden";
            out = 0;
            return 1;
        }
        int64_t versatz = 0;
        if (y < 0) {
            int64_t k = (-y + 3) / 4;
            versatz = k * 1461;
            y += 4 * k;
        }
        const int* tabelle = y % 4 == 0 ? monat_schalt : monat_gemein;
        ergebnis = tag + 365 * y + (y + 3) / 4 + tabelle[monat - 1] - 3 - versatz;
    }
    if (has(suffix, 'a')) ergebnis += 1721060;
    out = ergebnis;
    return 0;
}
