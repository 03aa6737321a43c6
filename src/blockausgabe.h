// The one output sink of the modules: bytes collect in one reused buffer and
// go to the output file (or the temporary output stream) a block at a time,
// so a tool never pays a library call per byte. It remembers the first write
// that failed; a module asks abschluss() before it writes its summary.
#pragma once

#include "kurzkopie.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>

class BlockAusgabe {
public:
    static constexpr size_t BLOCK = size_t(1) << 20;
    // A run starts with this much and doubles up to BLOCK as it fills the
    // buffer: a short run pays for a short buffer.
    static constexpr size_t ANFANG = size_t(1) << 16;
    // Texts from this length on go straight to the file: a copy would cost
    // more than the write it saves.
    static constexpr size_t DIREKT = BLOCK / 4;

    // Writes to datei when it is set, else to strom, else nowhere; the
    // buffer doubles up to groesste (ANFANG: never).
    BlockAusgabe(FILE* datei, std::ostream* strom, size_t groesste = BLOCK)
        : datei(datei), strom(strom), groesste(groesste < ANFANG ? ANFANG : groesste),
          puffer(new char[ANFANG]), groesse(ANFANG) {
        zeiger_setzen();
    }
    ~BlockAusgabe() { leeren(); }
    BlockAusgabe(const BlockAusgabe&) = delete;
    BlockAusgabe& operator=(const BlockAusgabe&) = delete;

    void anhaengen(const char* p, size_t n) {
        if (n > platz() || n >= DIREKT) return anhaengen_voll(p, n);
        std::memcpy(pos, p, n);
        pos += n;
    }
    // As anhaengen, for a text of a length known only at run time and mostly
    // short (a line, a field): moved in two words, not by a call of memcpy.
    void kurz_anhaengen(const char* p, size_t n) {
        if (n > platz() || n >= DIREKT) return anhaengen_voll(p, n);
        kurz_kopieren(pos, p, n);
        pos += n;
    }
    void anhaengen(std::string_view s) { anhaengen(s.data(), s.size()); }
    void anhaengen(char c) {
        if (pos == ende) leeren();
        *pos++ = c;
    }
    // n copies of c.
    void fuell(char c, size_t n) {
        while (n > 0) {
            if (pos == ende) leeren();
            size_t k = n < platz() ? n : platz();
            std::memset(pos, c, k);
            pos += k;
            n -= k;
        }
    }

    // v in decimal, right-aligned with blanks in at least breite characters
    // (as printf's "%*lld").
    void zahl(int64_t v, int breite = 0) {
        char tmp[24];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        size_t len = static_cast<size_t>(r.ptr - tmp);
        size_t fill = breite > 0 && static_cast<size_t>(breite) > len ? breite - len : 0;
        char* p = reservieren(fill + len);
        std::memset(p, ' ', fill);
        std::memcpy(p + fill, tmp, len);
        pos += fill + len;
    }

    // Room for n bytes at the cursor (the buffer grows when n exceeds it);
    // belegen says how many were used.
    char* reservieren(size_t n) {
        if (n > platz()) {
            leeren();
            if (groesse < n) {
                puffer.reset(new char[n]);
                groesse = n;
                zeiger_setzen();
            }
        }
        return pos;
    }
    void belegen(size_t n) { pos += n; }

    // Direct access for hot loops: platz() bytes may be written at zeiger(),
    // then vorruecken() by the number written.
    char* zeiger() { return pos; }
    size_t platz() const { return static_cast<size_t>(ende - pos); }
    void vorruecken(size_t n) { pos += n; }

    // Out of line, as every way to the file: the loops that put bytes stay small.
    [[gnu::noinline]] void leeren() {
        const size_t belegt = static_cast<size_t>(pos - anfang);
        if (belegt) ausgeben(anfang, belegt);
        pos = anfang;
        if (groesse < groesste && belegt >= groesse / 2) {
            groesse *= 2;
            puffer.reset(new char[groesse]);
            zeiger_setzen();
        }
    }
    // Bytes handed over so far, the buffered ones included.
    int64_t gesamt() const { return geschrieben + (pos - anfang); }

    // vorher(ziel, file) runs once, before the first byte reaches the file
    // (false: that write fails): an output opened with its old bytes is
    // emptied only when the run really writes to it.
    void vor_erstem_byte(bool (*vorher)(void*, FILE*), void* ziel) {
        vorbereiten = vorher;
        vorbereit_ziel = ziel;
    }

    // No write has failed so far.
    bool gut() const { return !fehler; }
    // melden(ziel) is called once, at the first failed write: a caller that
    // must stop there learns it without asking after every write.
    void bei_fehler(void (*melden)(void*), void* ziel) {
        melder = melden;
        melde_ziel = ziel;
    }
    // Hands every byte to the file or stream and flushes it; false when any
    // write failed, now or before.
    bool abschluss() {
        leeren();
        if (datei) {
            if (std::fflush(datei) != 0 || std::ferror(datei)) fehlschlag();
        } else if (strom) {
            if (!strom->flush()) fehlschlag();
        }
        return gut();
    }

private:
    [[gnu::noinline]] void anhaengen_voll(const char* p, size_t n) {
        leeren();
        if (n >= DIREKT || n > platz()) {
            ausgeben(p, n);
            return;
        }
        std::memcpy(pos, p, n);
        pos += n;
    }
    void zeiger_setzen() {
        anfang = puffer.get();
        pos = anfang;
        ende = anfang + groesse;
    }
    // After the first failure nothing more is written: bytes behind a gap
    // would only make the damage harder to see.
    void ausgeben(const char* p, size_t n) {
        geschrieben += static_cast<int64_t>(n);
        if (fehler) return;
        if (vorbereiten && datei) {
            bool (*v)(void*, FILE*) = vorbereiten;
            vorbereiten = nullptr;
            if (!v(vorbereit_ziel, datei)) return fehlschlag();
        }
        if (datei) {
            if (std::fwrite(p, 1, n, datei) != n) fehlschlag();
        } else if (strom) {
            if (!strom->write(p, static_cast<std::streamsize>(n))) fehlschlag();
        }
    }
    void fehlschlag() {
        if (!fehler && melder) melder(melde_ziel);
        fehler = true;
    }

    FILE* datei;
    std::ostream* strom;
    size_t groesste;
    std::unique_ptr<char[]> puffer;
    size_t groesse;
    char* anfang;
    char* pos;
    char* ende;
    int64_t geschrieben = 0;
    bool fehler = false;
    void (*melder)(void*) = nullptr;
    void* melde_ziel = nullptr;
    bool (*vorbereiten)(void*, FILE*) = nullptr;
    void* vorbereit_ziel = nullptr;
};
