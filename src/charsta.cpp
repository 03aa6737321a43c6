// CHARSTA: one pass over the input file in large blocks, a byte histogram in
// four interleaved tables (so neighbouring equal bytes do not wait on each
// other) and the line lengths from the positions of the line feeds.
#include "charsta.h"

#include "blockausgabe.h"
#include "meldung.h"
#include "utfsta.h"

#include <cinttypes>
#include <cstring>
#include <vector>

namespace {

constexpr size_t BLOCK = 1 << 20;

// Adds the bytes of one block to the histogram. The partial counters are
// 32-bit, which a block of at most BLOCK bytes cannot overflow.
void bytes_zaehlen(const unsigned char* p, size_t n, uint64_t* zaehler) {
    uint32_t t[4][256];
    std::memset(t, 0, sizeof t);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++t[0][p[i]];
        ++t[1][p[i + 1]];
        ++t[2][p[i + 2]];
        ++t[3][p[i + 3]];
    }
    for (; i < n; ++i) ++t[0][p[i]];
    for (int b = 0; b < 256; ++b) zaehler[b] += uint64_t{t[0][b]} + t[1][b] + t[2][b] + t[3][b];
}

} // namespace

int charsta(Parameter& p) {
    if (!p.ein || !p.aus)
        return meldung(p.protokoll, "src\\charsta", 42, " keine Ein- Ausgabedateien\n");
    if (p.typ == 12 || std::strcmp(p.steuerstring, "typ=utfsta") == 0) {
        utfsta(p);
        return 0;
    }

    uint64_t zaehler[256] = {};
    int64_t bytes = 0, zeilen = 0;
    int64_t laenge = 0, laengste = 0, laengste_nr = 0; // laenge: bytes of the open line
    std::vector<unsigned char> puffer(BLOCK);
    size_t n;
    while ((n = std::fread(puffer.data(), 1, BLOCK, p.ein)) > 0) {
        bytes_zaehlen(puffer.data(), n, zaehler);
        bytes += static_cast<int64_t>(n);
        const unsigned char* anfang = puffer.data();
        const unsigned char* ende = anfang + n;
        const unsigned char* lf;
        while ((lf = static_cast<const unsigned char*>(std::memchr(anfang, '\n', ende - anfang)))) {
            ++zeilen;
            int64_t l = laenge + (lf - anfang) + 1; // the line feed belongs to the line
            if (l > laengste) {
                laengste = l;
                laengste_nr = zeilen;
            }
            laenge = 0;
            anfang = lf + 1;
        }
        laenge += ende - anfang;
    }

    {
        BlockAusgabe aus(p.aus, nullptr);
        char zeile[80];
        for (int b = 0; b < 256; ++b) {
            if (!zaehler[b]) continue;
            int len =
                std::snprintf(zeile, sizeof zeile, "x%02X=%03d='%c' kommt %10" PRIu64 " mal vor\n",
                              b, b, b > 31 ? b : '.', zaehler[b]);
            aus.put(zeile, static_cast<size_t>(len));
        }
    }

    std::ostream& prot = *p.protokoll;
    char zeile[160];
    std::snprintf(zeile, sizeof zeile,
                  "%10" PRId64 " Bytes  eingelesen\n%10" PRId64 " Zeilen eingelesen\n", bytes,
                  zeilen);
    prot << zeile << "Die " << laengste_nr << ". Zeile ist mit " << laengste
         << " Bytes die laengste\n";
    return 0;
}
