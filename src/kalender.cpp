// Calendar conversions ("src/kalender").
#include "kalender.h"

#include "meldung.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const int monat_gemein[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
const int monat_schalt[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

bool has(const char* text, char c) {
    return text && std::strchr(text, c) != nullptr;
}

// trunc toward zero into the 32-bit range; values outside it only arise for
// day numbers far outside the calendar and must not be undefined behaviour.
int64_t trunc32(double x) {
    if (!(x > -2147483648.0)) return INT32_MIN;
    if (!(x < 2147483648.0)) return INT32_MAX;
    return static_cast<int32_t>(x);
}

bool blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One number as the formatted input reads "%d": blanks, a sign, digits.
// 0 read, 1 no number here, 2 a number too large for the field.
int scan_zahl(const char*& p, int& v) {
    const char* q = p;
    while (blank(*q)) ++q;
    bool minus = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    if (*q < '0' || *q > '9') return 1;
    int64_t x = 0;
    for (; *q >= '0' && *q <= '9'; ++q) {
        x = x * 10 + (*q - '0');
        if (x > 2147483648LL) return 2;
    }
    if (minus) x = -x;
    if (x > INT32_MAX) return 2;
    v = static_cast<int>(x);
    p = q;
    return 0;
}

// The form "n S n S n [S suffix]" read like "%d.%d.%d.%8s": the number of
// items converted, or -1 when a number does not fit, which is no date.
int scan_form(const char* text, char sep, int* feld[3], char* suffix) {
    const char* p = text;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*p != sep) return n;
            ++p;
        }
        int r = scan_zahl(p, *feld[i]);
        if (r == 2) return -1;
        if (r == 1) return n;
        ++n;
    }
    if (*p != sep) return n;
    ++p;
    while (blank(*p)) ++p;
    int k = 0;
    while (*p && !blank(*p) && k < 8) suffix[k++] = *p++;
    suffix[k] = 0;
    return k ? 4 : 3;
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
    int* tmj[3] = {&tag, &monat, &jahr};
    int* jmt[3] = {&jahr, &monat, &tag};
    int n = scan_form(text, '.', tmj, suffix);
    if (n != 3 && n != 4) {
        suffix[0] = 0;
        n = scan_form(text, '-', jmt, suffix);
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
        int64_t n1 =
            static_cast<int64_t>(std::trunc(tag + (std::trunc(367 * yy) - std::trunc(yy) * 1.75)));
        int64_t n2 =
            static_cast<int64_t>(std::trunc(static_cast<double>(n1) - std::trunc(yy / 100) * 0.75));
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
