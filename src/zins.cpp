// Interest-rate solver ("src/zins"): parses the payments, brackets the root
// of the present value in (0, 1) or (1, 2] and halves the bracket until it
// is narrower than 1e-10.
#include "zins.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// False when either value is zero, so a bracket end that is itself an exact root counts as no sign
// change.
bool verschiedene_vorzeichen(double a, double b) {
    return (a < 0 && b > 0) || (a > 0 && b < 0);
}

void bericht(std::ostream& log, double f1, double f2, double lo, double hi) {
    log << f1 << "\n" << f2 << "\nzins ausserhalb " << lo << " - " << hi << "\n";
}

} // namespace

// A text with two dots is a calendar date: its day number from kal2int is divided by
// tage_pro_jahr. Any other text is a number of years, or of months if it holds an 'm' anywhere
// ("6m" gives 0.5), else of days if it holds a 't'.
int Zins::parse_time(const std::string& text, double& out, std::ostream& log) {
    const char* t = text.c_str();
    const char* punkt = std::strchr(t, '.');
    if (punkt && std::strchr(punkt + 1, '.')) {
        int64_t tag = 0;
        if (kalender.kal2int(t, tag, "", log) != 0) {
            log << "fehler "
                << "src/zins" << 242 << "\n";
            return 1;
        }
        out = static_cast<double>(tag) / tage_pro_jahr;
        return 0;
    }
    out = std::strtod(t, nullptr);
    if (std::strchr(t, 'm'))
        out /= 12.0;
    else if (std::strchr(t, 't'))
        out /= tage_pro_jahr;
    return 0;
}

int Zins::parse_payments(const std::string& text, std::ostream& log) {
    zahlungen.clear();
    // Items are split at newlines if the text holds any, else at semicolons.
    const char trenner = text.find('\n') != std::string::npos ? '\n' : ';';
    size_t anfang = 0;
    // The <= also visits the item after the last separator; empty items and items without a sign
    // are skipped.
    while (anfang <= text.size()) {
        size_t ende = text.find(trenner, anfang);
        if (ende == std::string::npos) ende = text.size();
        std::string item = text.substr(anfang, ende - anfang);
        anfang = ende + 1;
        size_t zeichen = item.find_first_of("+-");
        if (item.empty() || zeichen == std::string::npos) continue;
        Payment p;
        if (parse_time(item.substr(0, zeichen), p.time, log) != 0) {
            log << "fehler "
                << "src/zins" << 158 << "\n";
            return 1;
        }
        const char* betrag = item.c_str() + zeichen + 1;
        p.amount = std::strtod(betrag, nullptr);
        if (item[zeichen] == '-') p.amount = -p.amount;
        // The repeat count after '*' is clamped into int32_t. A unit letter counts only right
        // after its digits; otherwise the unit stays 'j'.
        if (const char* stern = std::strchr(betrag, '*')) {
            char* nach = nullptr;
            long n = std::strtol(stern + 1, &nach, 10);
            p.repeat = n > INT32_MAX   ? INT32_MAX
                       : n < INT32_MIN ? INT32_MIN
                                       : static_cast<int32_t>(n);
            if (*nach == 'j' || *nach == 'm' || *nach == 't') p.unit = *nach;
        }
        zahlungen.push_back(p);
    }
    // Dates are some 2000 years: measured from the earliest payment the
    // powers stay small.
    double kleinste = 9999.0;
    // Example: times 2020.5 and 2021 become 0 and 0.5.
    for (const Payment& p : zahlungen) kleinste = std::fmin(kleinste, p.time);
    for (Payment& p : zahlungen) p.time -= kleinste;
    return 0;
}

// For q > 1 this is 1 + q^-1 + … + q^-(n-1). Example: q = 1.1, n = 2 gives 0.21 / 1.1 / 0.1 ≈
// 1.909 = 1 + 1/1.1.
double Zins::annuity_factor(double q, double n) const {
    if (q <= 1.0) return n;
    return (std::pow(q, n) - 1.0) / std::pow(q, n - 1.0) / (q - 1.0);
}

double Zins::present_value(double q) const {
    double summe = 0.0;
    for (const Payment& p : zahlungen) {
        double w = p.amount;
        if (p.repeat >= 2) {
            // A repeated payment is summed at its own interval's factor: q^(1/12) per month,
            // q^(1/tage_pro_jahr) per day.
            double schritt = p.unit == 'm'   ? std::pow(q, 1.0 / 12.0)
                             : p.unit == 't' ? std::pow(q, 1.0 / tage_pro_jahr)
                                             : q;
            w *= annuity_factor(schritt, p.repeat);
        }
        summe += w * std::pow(q, -p.time);
    }
    return summe;
}

int Zins::zins_solve(const std::string& text, double& result, std::ostream& log) {
    if (parse_payments(text, log) != 0) return 1;
    result = 1.0;
    // The root is looked for below 1 first. Only if that bracket has no sign change is 1.0001 to
    // 2.0 tried.
    double lo = 0.0001, hi = 0.9999;
    double flo = present_value(lo), fhi = present_value(hi);
    if (!verschiedene_vorzeichen(flo, fhi)) {
        double f_unten = flo;
        lo = 1.0001;
        hi = 2.0;
        flo = present_value(lo);
        fhi = present_value(hi);
        if (!verschiedene_vorzeichen(flo, fhi)) {
            bericht(log, f_unten, fhi, 1.001, 2);
            return 1;
        }
    }
    // Each step keeps the half whose ends differ in sign. From a width of 0.9998 it takes 34
    // halvings to fall below 1e-10. An exact zero ends early. A midpoint with neither sign change,
    // such as a NaN, ends with a report.
    while (hi - lo >= 1e-10) {
        double mid = (lo + hi) / 2.0;
        double fm = present_value(mid);
        if (fm == 0.0) {
            result = mid;
            return 0;
        }
        if (verschiedene_vorzeichen(flo, fm)) {
            hi = mid;
            fhi = fm;
        } else if (verschiedene_vorzeichen(fhi, fm)) {
            lo = mid;
            flo = fm;
        } else {
            bericht(log, flo, fhi, lo, hi);
            return 1;
        }
    }
    // lo is the end whose value kept the sign of the bracket's original lower end.
    result = lo;
    return 0;
}
