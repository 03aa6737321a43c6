// Output of the line tools in large blocks: lines are gathered in one reused
// buffer and handed to the output file or the temporary output stream in big
// writes, so a run of millions of short lines costs few system calls.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string_view>
#include <vector>

class BlockAusgabe {
public:
    // Writes to datei when it is set, else to strom.
    BlockAusgabe(FILE* datei, std::ostream* strom) : datei(datei), strom(strom), puffer(1 << 20) {}
    ~BlockAusgabe() { flush(); }
    BlockAusgabe(const BlockAusgabe&) = delete;
    BlockAusgabe& operator=(const BlockAusgabe&) = delete;

    // Room for n bytes at the end of the buffer; commit says how many were used.
    char* reserve(size_t n) {
        if (puffer.size() - fuellung < n) {
            flush();
            if (puffer.size() < n) puffer.resize(n);
        }
        return puffer.data() + fuellung;
    }
    void commit(size_t n) { fuellung += n; }

    void put(const char* p, size_t n) {
        if (n >= puffer.size() / 2) {
            // Long texts go straight through instead of being copied twice.
            flush();
            schreiben(p, n);
            return;
        }
        std::memcpy(reserve(n), p, n);
        fuellung += n;
    }
    void put(std::string_view s) { put(s.data(), s.size()); }
    void put(char c) {
        *reserve(1) = c;
        ++fuellung;
    }

    // v in decimal, right-aligned with blanks in at least breite characters
    // (as printf's "%*lld").
    void zahl(int64_t v, int breite = 0) {
        char tmp[24];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        size_t len = static_cast<size_t>(r.ptr - tmp);
        size_t fill = breite > 0 && static_cast<size_t>(breite) > len ? breite - len : 0;
        char* p = reserve(fill + len);
        std::memset(p, ' ', fill);
        std::memcpy(p + fill, tmp, len);
        fuellung += fill + len;
    }

    void flush() {
        if (fuellung) schreiben(puffer.data(), fuellung);
        fuellung = 0;
    }

    // No write has failed so far.
    bool gut() const { return !fehler; }
    // Hands every byte to the file or stream and flushes it; false when any
    // write failed, now or before.
    bool abschluss() {
        flush();
        if (datei) {
            if (std::fflush(datei) != 0 || std::ferror(datei)) fehler = true;
        } else if (strom) {
            if (!strom->flush()) fehler = true;
        }
        return gut();
    }

private:
    void schreiben(const char* p, size_t n) {
        if (fehler) return;
        if (datei) {
            if (std::fwrite(p, 1, n, datei) != n) fehler = true;
        } else if (strom) {
            if (!strom->write(p, static_cast<std::streamsize>(n))) fehler = true;
        }
    }

    FILE* datei;
    std::ostream* strom;
    std::vector<char> puffer;
    size_t fuellung = 0;
    bool fehler = false;
};
