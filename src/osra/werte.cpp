// The values of the interpreter ("src/osra") and the rendering of numbers as
// text, independent of the C library's locale.
#include "osra/werte.h"

#include <charconv>

void Term::leeren() {
    term_typ = NONE;
    lokal = 0;
    zeichen = 0;
    wert_leeren();
    larg = rarg = nullptr;
    handler = nullptr;
    bindung = &bindung_generisch;
}

void Var::fremdes_obj_lassen() {
    // Only a cell, list or handle goes here; a vector stays behind under the new field kind, so
    // "=" keeps refusing the variable until delete.
    if (!hat_vektor()) obj.reset();
}

SVektor& neuer_svektor(Var& v) {
    // Any obj the variable held is let go for the new, empty vector, whatever its kind.
    return v.vektor_setzen(std::make_shared<SVektor>());
}

std::string_view dezimal(int64_t v, char (&puffer)[24]) {
    const auto r = std::to_chars(std::begin(puffer), std::end(puffer), v);
    // INT64_MIN needs 20 characters, so 24 always suffice and r.ptr marks the end.
    return {puffer, static_cast<size_t>(r.ptr - puffer)};
}

void text_anhaengen(std::string& out, int64_t v) {
    char buf[24];
    out.append(dezimal(v, buf));
}

void text_anhaengen(std::string& out, Bruch b) {
    text_anhaengen(out, b.zaehler);
    out.push_back('/');
    text_anhaengen(out, b.nenner);
}

void text_anhaengen(std::string& out, double v) {
    char buf[64];
    // Six significant digits: 1234567.0 appends "1.23457e+06".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    out.append(buf, r.ptr);
}
