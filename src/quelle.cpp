// The one input source: a reused buffer refilled behind the bytes a caller
// keeps, line ends found sixteen bytes a step or by memchr, the whole file
// mapped where it can be.
#include "quelle.h"

#include "blockausgabe.h"
#include "speicherwache.h"
#include "kurzkopie.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <new>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

size_t gesetzt = 0;

// The first "\n" in [p, p + n), or null. Most lines of a text file are
// shorter than 64 bytes: their end is found in line, and only a longer one
// pays for the call of memchr.
const char* zeilenende(const char* p, size_t n) {
#ifdef __SSE2__
    if (n >= 64) {
        const __m128i lf = _mm_set1_epi8('\n');
        for (size_t i = 0; i < 64; i += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, lf)));
            if (m) return p + i + __builtin_ctz(m);
        }
        return static_cast<const char*>(std::memchr(p + 64, '\n', n - 64));
    }
#endif
    return static_cast<const char*>(std::memchr(p, '\n', n));
}

// out becomes the n bytes at p. Most lines are short: the length set in
// place (a call only where the text grows) and the bytes moved in two words
// cost a line less than append with its call of memcpy.
void text_setzen(std::string& out, const char* p, size_t n) {
    if (n > 32) {
        out.clear();
        out.append(p, n);
        return;
    }
    out.resize(n);
    kurz_kopieren(out.data(), p, n);
}

} // namespace

void setze_blockgroesse(size_t n) {
    gesetzt = n;
}

size_t blockgroesse(size_t normal, FILE* f) {
    const size_t b = gesetzt ? gesetzt : normal;
    const int64_t rest = regulaer_rest(f);
    if (rest < 0) return b;
    // One byte more than the rest, so the first read already meets the end.
    const uint64_t r = static_cast<uint64_t>(rest) + 1;
    return r < b ? static_cast<size_t>(r) : b;
}

Quelle::~Quelle() {
    std::free(puffer);
    freigeben(abbild);
}

void Quelle::tauschen(Quelle& q) noexcept {
    std::swap(datei, q.datei);
    std::swap(strom, q.strom);
    std::swap(fd, q.fd);
    std::swap(ausgabe, q.ausgabe);
    std::swap(regel, q.regel);
    std::swap(puffer, q.puffer);
    std::swap(groesse, q.groesse);
    std::swap(kapazitaet, q.kapazitaet);
    std::swap(normal_groesse, q.normal_groesse);
    std::swap(mindest_groesse, q.mindest_groesse);
    std::swap(lese, q.lese);
    std::swap(fuell, q.fuell);
    std::swap(basis, q.basis);
    std::swap(start, q.start);
    std::swap(datei_stand, q.datei_stand);
    std::swap(erschoepft, q.erschoepft);
    std::swap(leer_gelesen, q.leer_gelesen);
    std::swap(fehlgeschlagen, q.fehlgeschlagen);
    std::swap(abbild, q.abbild);
    std::swap(ganz_laenge, q.ganz_laenge);
}

void Quelle::setzen(FILE* d, std::istream* s, size_t normal, size_t mindestens) {
    datei = d;
    strom = d ? nullptr : s;
    fd = -1;
    normal_groesse = normal;
    mindest_groesse = mindestens;
    bemessen();
    basis = 0;
    if (d) {
        basis = static_cast<int64_t>(ftello(d));
    } else if (strom) {
        basis = static_cast<int64_t>(strom->tellg());
    }
    if (basis < 0) basis = 0;
    start = datei_stand = basis;
    lese = fuell = 0;
    erschoepft = leer_gelesen = fehlgeschlagen = false;
    freigeben(abbild);
    ganz_laenge = 0;
}

void Quelle::setzen(int deskriptor, size_t normal) {
    setzen(nullptr, nullptr, normal);
    fd = deskriptor;
    const int64_t rest = regulaer_rest(fd);
    if (rest >= 0 && static_cast<uint64_t>(rest) + 1 < groesse)
        groesse = static_cast<size_t>(rest) + 1;
}

// The block as setzen was asked for it, no more than what is left of the
// file from where it stands.
void Quelle::bemessen() {
    groesse = std::max<size_t>(std::max(blockgroesse(normal_groesse, datei), mindest_groesse), 1);
}

// The input decides how far the buffer grows (a line without end, a whole
// file): that size is weighed against the memory before it is asked for.
bool Quelle::wachsen(size_t neu) {
    if (zu_gross(uint64_t(neu) + 1, 1)) return false;
    char* p = static_cast<char*>(std::realloc(puffer, neu + 1));
    if (!p) return false;
    puffer = p;
    kapazitaet = neu;
    return true;
}

// A short read of the stdio stream or of the text is its end; a descriptor
// ends only where read(2) finds nothing.
size_t Quelle::lesen(char* ziel, size_t n) {
    size_t got = 0;
    if (ausgabe && !ausgabe->gut()) {
        erschoepft = true;
    } else if (datei) {
        got = std::fread(ziel, 1, n, datei);
        datei_stand += static_cast<int64_t>(got);
        if (got < n) {
            erschoepft = true;
            if (std::ferror(datei)) fehlgeschlagen = true;
        }
    } else if (strom) {
        strom->read(ziel, static_cast<std::streamsize>(n));
        got = static_cast<size_t>(strom->gcount());
        if (got < n) {
            erschoepft = true;
            if (strom->bad()) fehlgeschlagen = true;
        }
    } else if (fd >= 0) {
        const int64_t r = deskriptor_lesen(fd, ziel, n);
        if (r <= 0) {
            erschoepft = true;
            if (r < 0) fehlgeschlagen = true;
        } else {
            got = static_cast<size_t>(r);
        }
    } else {
        erschoepft = true;
    }
    return got;
}

bool Quelle::nachladen(size_t ab) {
    const size_t rest = fuell - ab;
    if (kapazitaet < groesse && rest == 0) {
        // The first fill, or a new source with a larger block.
        std::free(puffer);
        puffer = nullptr;
        kapazitaet = 0;
        if (!wachsen(groesse)) throw std::bad_alloc();
    }
    if (rest && ab) std::memmove(puffer, puffer + ab, rest);
    basis += static_cast<int64_t>(ab);
    lese = 0;
    fuell = rest;
    if (rest == kapazitaet && !wachsen(std::max<size_t>(kapazitaet * 2, 1))) throw std::bad_alloc();
    const size_t got = lesen(puffer + fuell, kapazitaet - fuell);
    fuell += got;
    return got > 0;
}

bool Quelle::mehr(const char* behalten) {
    const size_t ab = puffer ? static_cast<size_t>(behalten - puffer) : 0;
    if (erschoepft) {
        lese = ab;
        return false;
    }
    return nachladen(ab);
}

bool Quelle::ganze_zeile(std::string& out) {
    if (lese == fuell) return false;
    const char* p = puffer + lese;
    const char* lf = zeilenende(p, fuell - lese);
    if (!lf) return false;
    const size_t n = static_cast<size_t>(lf - p);
    lese += n + 1;
    // A CR before the LF: its place takes the LF.
    if (regel == Cr::WEG && n > 0 && p[n - 1] == '\r') {
        text_setzen(out, p, n);
        out[n - 1] = '\n';
    } else {
        text_setzen(out, p, n + 1);
    }
    return true;
}

void Quelle::schnitt(std::string& out) const {
    if (regel == Cr::WEG && !out.empty() && out.back() == '\r') out.pop_back();
    out.push_back('\n');
}

Quelle::Status Quelle::zeile(std::string& out) {
    // A line wholly in the buffer is the common case: one copy.
    if (ganze_zeile(out)) return GELESEN;
    out.clear();
    for (;;) {
        const char* p = puffer + lese;
        const size_t da = fuell - lese;
        const char* lf = da ? static_cast<const char*>(std::memchr(p, '\n', da)) : nullptr;
        if (lf) {
            const size_t n = static_cast<size_t>(lf - p);
            out.append(p, n);
            schnitt(out);
            lese += n + 1;
            return GELESEN;
        }
        if (da) out.append(p, da);
        lese = fuell;
        if (erschoepft || !nachladen(fuell)) {
            leer_gelesen = true;
            if (fehlgeschlagen) {
                out.clear();
                return FEHLER;
            }
            if (out.empty()) return ENDE;
            schnitt(out);
            return GELESEN;
        }
    }
}

Quelle::Status Quelle::zeile_ersetzen(std::string& out, std::string& hilf) {
    if (ganze_zeile(out)) return GELESEN;
    const Status st = zeile(hilf);
    if (st == GELESEN) out.swap(hilf);
    return st;
}

Quelle::Status Quelle::stueck(std::string& out, size_t n) {
    out.clear();
    while (out.size() < n) {
        if (lese == fuell && (erschoepft || !nachladen(fuell))) {
            leer_gelesen = true;
            return fehlgeschlagen ? FEHLER : ENDE;
        }
        const size_t k = std::min(n - out.size(), fuell - lese);
        out.append(puffer + lese, k);
        lese += k;
    }
    return GELESEN;
}

bool Quelle::suchen(int64_t pos) {
    if (!datei || pos < 0 || fseeko(datei, static_cast<off_t>(pos), SEEK_SET) != 0) return false;
    bemessen();
    lese = fuell = 0;
    basis = datei_stand = pos;
    erschoepft = leer_gelesen = fehlgeschlagen = false;
    return true;
}

bool Quelle::stellen(int64_t pos) {
    // Reading on from where the last read ended needs no seek; a seek per
    // record costs a system call and a refill each.
    if (datei && pos == position() && static_cast<int64_t>(ftello(datei)) == datei_stand)
        return true;
    return suchen(pos);
}

int Quelle::ganz(bool wahlfrei) {
    freigeben(abbild);
    ganz_laenge = 0;
    if (datei && abbilden(datei, wahlfrei, abbild)) return 0;
    // Not a plain file (or it would not map): read from the start into one
    // allocation of the known size, or one that doubles for a pipe.
    if (datei) {
        fseeko(datei, 0, SEEK_SET);
    } else if (strom) {
        strom->clear();
        strom->seekg(0);
    }
    lese = fuell = 0;
    basis = start = datei_stand = 0;
    erschoepft = leer_gelesen = fehlgeschlagen = false;
    const int64_t bekannt = datei ? regulaer_rest(datei) : -1;
    const size_t kap = bekannt > 0 ? static_cast<size_t>(bekannt) : size_t(1) << 16;
    // A size beyond the memory is told before a byte is read: wachsen
    // refuses it.
    if (kapazitaet != kap) {
        std::free(puffer);
        puffer = nullptr;
        kapazitaet = 0;
        if (!wachsen(kap)) {
            ganz_laenge = bekannt > 0 ? bekannt : 0;
            return 1;
        }
    }
    for (;;) {
        fuell += lesen(puffer + fuell, kapazitaet - fuell);
        if (erschoepft) break;
        // Full: more room only when the input goes on.
        char c;
        if (lesen(&c, 1) == 0) break;
        if (!wachsen(kapazitaet * 2)) {
            ganz_laenge = static_cast<int64_t>(fuell);
            return 1;
        }
        puffer[fuell++] = c;
    }
    ganz_laenge = static_cast<int64_t>(fuell);
    puffer[fuell] = 0;
    return fehlgeschlagen ? 2 : 0;
}
