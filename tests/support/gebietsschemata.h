// The user locales the window may run under, for the tests that check that a
// module's bytes do not follow them. The build makes them from the C
// library's sources into its own tree, so the tests need no locale the
// machine happens to have installed.
#pragma once

#include <string>

// The locales a German and a Turkish desktop set: a decimal comma, and an
// 'I' that does not fold to 'i'.
inline const char* const fremde_gebietsschemata[] = {"de_DE.UTF-8", "tr_TR.UTF-8"};

// Puts the whole process into the locale, as Qt does at start-up
// (setlocale(LC_ALL, "")). False, with why in grund, where it cannot be
// had: the caller skips with that reason.
bool gebietsschema_setzen(const char* name, std::string& grund);

// While it lives the process is in the locale name (if it could be set);
// afterwards back in "C", also after a failed assertion.
class ProzessGebietsschema {
public:
    explicit ProzessGebietsschema(const char* name) { gesetzt = gebietsschema_setzen(name, grund); }
    ~ProzessGebietsschema();
    ProzessGebietsschema(const ProzessGebietsschema&) = delete;
    ProzessGebietsschema& operator=(const ProzessGebietsschema&) = delete;
    bool gesetzt = false;
    std::string grund;
};
