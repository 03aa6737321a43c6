// The run's input cursor ("src/osra"): a file read in large blocks into one
// reused buffer, lines found with memchr, or the typed text read line by line.
#include "osra/eingabe.h"

#include <cstring>
#include <istream>

namespace {

// Each reload reads one mebibyte; a line longer than that is gathered across several reloads by
// zeile.
constexpr size_t block_groesse = size_t(1) << 20;

} // namespace

// A file takes precedence over a stream. basis starts at the file's current offset, so position()
// counts from the start of the file even when reading began part way in.
void Eingabe::setzen(FILE* d, std::istream* s) {
    datei = d;
    strom = d ? nullptr : s;
    anfang = ende = 0;
    basis = d ? static_cast<int64_t>(ftello(d)) : 0;
    ende_erreicht = false;
    fehler = false;
}

// basis moves forward by the old ende before the reset, so it still names the offset of puffer[0]:
// after two full blocks it is 2 MiB. A short read without ferror is the end of the file, not an
// error. The buffer is allocated on the first reload.
bool Eingabe::nachladen() {
    if (fehler) return false;
    if (!puffer) puffer.reset(new char[block_groesse]);
    basis += static_cast<int64_t>(ende);
    anfang = ende = 0;
    size_t n = std::fread(puffer.get(), 1, block_groesse, datei);
    if (n < block_groesse && std::ferror(datei)) fehler = true;
    ende = n;
    return n > 0;
}

// Returns false and leaves out untouched when no LF is in the buffer; zeile_ersetzen relies on
// this. For "ab\r\n", n is 3, out becomes "ab\n" and anfang advances by 4.
bool Eingabe::ganze_zeile(std::string& out) {
    if (anfang == ende) return false;
    const char* p = puffer.get() + anfang;
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', ende - anfang));
    if (!lf) return false;
    const size_t n = static_cast<size_t>(lf - p);
    out.clear();
    if (n > 0 && p[n - 1] == '\r') {
        out.append(p, n - 1);
        out.push_back('\n');
    } else {
        out.append(p, n + 1);
    }
    anfang += n + 1;
    return true;
}

// On a stream, getline drops the LF, so one is appended; bad() tells a read error apart from the
// end.
Eingabe::Status Eingabe::zeile(std::string& out) {
    if (!datei) {
        out.clear();
        if (!strom) return ENDE;
        if (!std::getline(*strom, out)) {
            out.clear();
            return strom->bad() ? FEHLER : ENDE;
        }
        out.push_back('\n');
        return GELESEN;
    }
    // A line wholly in the buffer is the common case: one copy.
    if (ganze_zeile(out)) return GELESEN;
    // The slow path appends pieces across reloads. The CR check looks at out's end, so a CR that
    // closed the previous block is still dropped.
    out.clear();
    for (;;) {
        const char* p = puffer.get() + anfang;
        const size_t da = ende - anfang;
        const char* lf = da ? static_cast<const char*>(std::memchr(p, '\n', da)) : nullptr;
        if (lf) {
            const size_t n = static_cast<size_t>(lf - p);
            out.append(p, n);
            if (!out.empty() && out.back() == '\r') out.pop_back();
            out.push_back('\n');
            anfang += n + 1;
            return GELESEN;
        }
        out.append(p, da);
        anfang = ende;
        // At the end, a last line without an LF still gets one; an empty remainder is ENDE.
        if (!nachladen()) {
            ende_erreicht = true;
            if (fehler) {
                out.clear();
                return FEHLER;
            }
            if (out.empty()) return ENDE;
            if (out.back() == '\r') out.pop_back();
            out.push_back('\n');
            return GELESEN;
        }
    }
}

// hilf is swapped in only on GELESEN, so out keeps its text on ENDE or FEHLER.
Eingabe::Status Eingabe::zeile_ersetzen(std::string& out, std::string& hilf) {
    if (datei && ganze_zeile(out)) return GELESEN;
    const Status st = zeile(hilf);
    if (st == GELESEN) out.swap(hilf);
    return st;
}

Eingabe::Status Eingabe::block(std::string& out, size_t n) {
    out.clear();
    if (!datei) {
        if (!strom) return ENDE;
        // Grown as the bytes arrive, so a huge record length costs no more
        // than the input holds.
        size_t da = 0;
        while (da < n) {
            size_t stueck = std::min<size_t>(n - da, 1 << 16);
            out.resize(da + stueck);
            strom->read(&out[da], static_cast<std::streamsize>(stueck));
            size_t r = static_cast<size_t>(strom->gcount());
            da += r;
            if (r < stueck) break;
        }
        out.resize(da);
        if (strom->bad()) return FEHLER;
        return da < n ? ENDE : GELESEN;
    }
    // On ENDE or FEHLER, out keeps the bytes gathered so far.
    while (out.size() < n) {
        if (anfang == ende && !nachladen()) {
            ende_erreicht = true;
            return fehler ? FEHLER : ENDE;
        }
        size_t k = std::min(n - out.size(), ende - anfang);
        out.append(puffer.get() + anfang, k);
        anfang += k;
    }
    return GELESEN;
}

int64_t Eingabe::position() const {
    if (datei) return basis + static_cast<int64_t>(anfang);
    if (strom) return static_cast<int64_t>(strom->tellg());
    return 0;
}

// Dropping the buffer makes the next read reload at pos. The end and error flags are cleared.
bool Eingabe::suchen(int64_t pos) {
    if (!datei || pos < 0 || fseeko(datei, static_cast<off_t>(pos), SEEK_SET) != 0) return false;
    anfang = ende = 0;
    basis = pos;
    ende_erreicht = false;
    fehler = false;
    return true;
}

bool Eingabe::am_ende() const {
    if (datei) return ende_erreicht;
    return !strom || strom->eof();
}
