// Output in large blocks for the conversion tools: bytes collect in one
// buffer and go to the output file (or the temporary output stream) a block
// at a time, so a tool never pays a library call per byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

class BlockWriter {
public:
    static constexpr size_t BLOCK = 1 << 20;

    BlockWriter(FILE* f, std::ostream* s) : datei(f), strom(s), puffer(BLOCK) {
        anfang = puffer.data();
        pos = anfang;
        ende = anfang + BLOCK;
    }
    ~BlockWriter() { flush(); }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    void put(const char* data, size_t n) {
        if (n > static_cast<size_t>(ende - pos)) {
            flush();
            if (n >= BLOCK) {
                emit(data, n);
                return;
            }
        }
        std::memcpy(pos, data, n);
        pos += n;
    }
    void put(char c) {
        if (pos == ende) flush();
        *pos++ = c;
    }

    // Direct access for hot loops: room() bytes may be written at cursor(),
    // then advance() by the number written.
    char* cursor() { return pos; }
    size_t room() const { return static_cast<size_t>(ende - pos); }
    void advance(size_t n) { pos += n; }

    void flush() {
        if (pos > anfang) emit(anfang, static_cast<size_t>(pos - anfang));
        pos = anfang;
    }
    // Bytes handed over so far, the buffered ones included.
    int64_t total() const { return geschrieben + (pos - anfang); }

private:
    void emit(const char* data, size_t n) {
        if (datei) {
            std::fwrite(data, 1, n, datei);
        } else if (strom) {
            strom->write(data, static_cast<std::streamsize>(n));
        }
        geschrieben += static_cast<int64_t>(n);
    }

    FILE* datei;
    std::ostream* strom;
    std::vector<char> puffer;
    char* anfang;
    char* pos;
    char* ende;
    int64_t geschrieben = 0;
};
