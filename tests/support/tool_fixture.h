// Runs a module entry the way the dispatcher does, on bytes held in memory:
// input as a file, as typed text or absent; output as a file or as the
// temporary output stream. Tool tests are tables of cases run through this.
#pragma once

#include "parameter.h"
#include "quelle.h"

#include <cstddef>
#include <functional>
#include <string>

struct ToolInput {
    enum Kind { keine, datei, text, rohr };
    Kind kind = keine;
    std::string bytes;

    static ToolInput none() { return {}; }
    static ToolInput file(std::string b) { return {datei, std::move(b)}; }
    static ToolInput typed(std::string b) { return {text, std::move(b)}; }
    // A pipe that holds the bytes (at most 64 KiB) and is closed for writing:
    // an input that cannot seek and has no size.
    static ToolInput piped(std::string b) { return {rohr, std::move(b)}; }
};

struct ToolResult {
    int status = 0;
    std::string ausgabe; // output file bytes, or the temporary output
    std::string protokoll;
};

using ToolEntry = std::function<int(Parameter&)>;

// setup runs after the Parameter is filled and before the entry (to set
// invers, typ, termmodus or zweite_datei).
ToolResult run_tool(const ToolEntry& entry, const std::string& steuer, const ToolInput& ein,
                    bool ausgabe_datei = true,
                    const std::function<void(Parameter&)>& setup = nullptr);

// An Ostrivo program without input, on the fast paths or on the generic
// one (their reference), under a step limit where one is given.
ToolResult osra_auf_dem_weg(const std::string& programm, bool schnell, uint64_t schritt_grenze = 0);

// Every input read while it lives comes in blocks of n bytes, so that a small
// input crosses as many block boundaries as a large one does in the tools'
// own blocks; they come back when it goes, also after a failed assertion.
class KleineBloecke {
public:
    explicit KleineBloecke(size_t n) { setze_blockgroesse(n); }
    ~KleineBloecke() { setze_blockgroesse(0); }
    KleineBloecke(const KleineBloecke&) = delete;
    KleineBloecke& operator=(const KleineBloecke&) = delete;
};

// A file in a fresh temporary directory that is removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return pfad; }
    std::string file(const std::string& name, const std::string& bytes) const;
    static std::string read(const std::string& name);

private:
    std::string pfad;
};
