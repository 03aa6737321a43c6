// Running an Ostrivo program ("src/osra") over a filled Parameter, for whoever
// embeds the interpreter: the window's dispatcher, the bench driver, the
// tests that run programs. The interpreter's inside stays behind
// interpreter.h, so a change there recompiles none of them.
#pragma once

#include "parameter.h"

#include <cstdint>
#include <string>

// How one run goes, and what it tells afterwards.
struct Ausfuehrung {
    // The fast paths bound to nodes of known shape; false evaluates every
    // node by its generic handler, the reference the tests compare with.
    bool schnellwege = true;
    // False parses every term by counting its brackets range by range,
    // without the look-ups made once per term: the reference of the tests.
    bool nachschlagen = true;
    // Loop rounds and calls the run may make, 0 without end: for a caller
    // that must not take a program that loops by its own will for a hang.
    uint64_t schritt_grenze = 0;
    // Set by the run: whether a word read a clock or the time of a file, so
    // that two runs of one program may differ by the time alone.
    bool uhr_gelesen = false;
    // Set by the run: the tokens, ranges and names its parse looked at, a
    // measure of the parse's cost that does not depend on the machine.
    uint64_t parse_schritte = 0;
    // A seam for tests, null for everyone else: called with the name of
    // each file the run is about to open for reading, inside the word that
    // opens it, so that a test can throw from a word and see where the
    // exception arrives.
    void (*beim_oeffnen)(const std::string& name) = nullptr;
};

// The module entry: the program in p.steuerstring over p's files; 0, the
// exit code of a top-level return, or 1 after its messages.
int osra_ausfuehren(Parameter& p, Ausfuehrung& wie);
int osra_ausfuehren(Parameter& p);

// The random words' sequence starts again from seed 1, as at process start:
// for callers that run one program twice and compare the runs.
void zufall_von_vorn();
