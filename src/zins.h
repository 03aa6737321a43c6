// Interest-rate solver ("src/zins"): the yearly factor q that makes the
// present value of a sequence of payments zero, found by bisection. The
// payments are one text, "time sign amount [* repeat [unit]]" per item.
#pragma once

#include "kalender.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct Payment {
    double time = 0.0;   // years after the earliest payment
    double amount = 0.0; // received positive, paid negative
    int32_t repeat = 1;  // equal payments in a row
    char unit = 'j';     // interval of the repeats: 'j' year, 'm' month, 't' day
};

class Zins {
public:
    Zins() {}
    // 0 and q in result; 1 after a message or report to log (result 1.0).
    int zins_solve(const std::string& text, double& result, std::ostream& log);
    int parse_payments(const std::string& text, std::ostream& log);
    int parse_time(const std::string& text, double& out, std::ostream& log);
    double present_value(double q) const;
    double annuity_factor(double q, double n) const;

    const std::vector<Payment>& payments() const { return zahlungen; }

private:
    Kalender kalender;
    // Grows with the text: a payment sequence has no fixed upper size.
    std::vector<Payment> zahlungen;
    double tage_pro_jahr = 365.2425;
};
