// RECSORT and TITSORT. The input is read once (mapped, or read into memory);
// each line or record gets an index entry with the first 8 key bytes and
// where the rest is, the entries are sorted (full keys compared only on a
// tie), and the lines or records are gathered in sorted order into large
// output blocks.
#include "modulschema.h"
#include "sort.h"

#include "blockausgabe.h"
#include "eigene_datei.h"
#include "kalender.h"
#include "meldung.h"
#include "quelle.h"
#include "platform/dateisystem.h"
#include "platform/speicher.h"
#include "sort_roem.h"
#include "speicherwache.h"
#include "up.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace {

const char* const LABEL = "src\\sort";

// Kept from run to run for the whole program.
int32_t g_richtung = 1;
std::string g_schluesseldatei;
int32_t g_laenge = 0;

// Messages nobody reads (the calendar's, for dates that are none).
std::ostream g_nirgends(nullptr);

bool ist_ziffer(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool ist_klein(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
bool ist_buchstabe(unsigned char c) {
    return ist_klein(c) || (c >= 'A' && c <= 'Z');
}
char gross(char c) {
    return ist_klein(static_cast<unsigned char>(c)) ? static_cast<char>(c - 32) : c;
}

int32_t zahl_von(const char* s, const char* e) {
    return zahl_atoi(std::string_view(s, static_cast<size_t>(e - s)));
}

int32_t zahl_von(const std::string& s) {
    return zahl_von(s.data(), s.data() + s.size());
}

// "%08d" / "%08lld": at least 8 characters, zeros after the sign. Returns the
// length; out needs 21 bytes, and a NUL is stored behind the text.
int acht_stellen(int64_t v, char* out) {
    char d[20];
    int n = 0;
    uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
        d[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    int pos = 0;
    if (v < 0) out[pos++] = '-';
    for (int i = n + pos; i < 8; ++i) out[pos++] = '0';
    while (n) out[pos++] = d[--n];
    out[pos] = 0;
    return pos;
}

// A formatted number and its terminating zero, as far as they fit the key part.
void schreibe_passend(char* key, size_t len, const char* text, int n) {
    std::memcpy(key, text, std::min(len, static_cast<size_t>(n) + 1));
}

// Where the field of feld lies in the line [0, len): false when there is none.
bool finde_feld(const char* line, size_t len, const Sortierfeld& f, size_t& anfang, size_t& flen) {
    if (f.spalte < 1) return false;
    if (f.tab == -1) {
        size_t s = static_cast<size_t>(f.spalte) - 1;
        anfang = std::min(s, len);
        flen = len - anfang;
        return true;
    }
    char sep = static_cast<char>(f.tab);
    const char* p = line;
    const char* e = line + len;
    for (int32_t k = 1; k < f.spalte; ++k) {
        const void* q = std::memchr(p, sep, static_cast<size_t>(e - p));
        if (!q) return false;
        p = static_cast<const char*>(q) + 1;
    }
    const void* q = std::memchr(p, sep, static_cast<size_t>(e - p));
    anfang = static_cast<size_t>(p - line);
    flen = static_cast<size_t>((q ? static_cast<const char*>(q) : e) - p);
    return true;
}

// The keys see a line only up to its first NUL byte.
size_t bis_nul(const char* line, size_t len) {
    const void* z = std::memchr(line, 0, len);
    return z ? static_cast<size_t>(static_cast<const char*>(z) - line) : len;
}

int64_t roem_summe(char* t, int64_t s, int64_t e) {
    int64_t sum = 0;
    int32_t last = 0;
    int64_t i = e - 1;
    while (i >= s) {
        int32_t v = roem::wert(static_cast<unsigned char>(t[i]));
        if (v >= last) {
            sum += v;
            last = v;
            --i;
        } else {
            // A run of smaller letters before a larger one counts against it;
            // every level of this holds only smaller letters, so it ends.
            int64_t j = i;
            while (j >= s && roem::wert(static_cast<unsigned char>(t[j])) < last) --j;
            sum -= roem_summe(t, j + 1, i + 1);
            i = j;
        }
    }
    return sum;
}

bool ist_trenner(char c) {
    return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n';
}

// Keys the control string may hold; everything a run relies on later.
bool felder_gueltig(const std::vector<Sortierfeld>& felder, int32_t& laenge) {
    int32_t sum = 0;
    for (const Sortierfeld& f : felder) {
        if (f.len < 1) return false;
        if (f.tab == -1 && f.spalte < 1) return false;
        if (__builtin_add_overflow(sum, f.len, &sum)) return false;
    }
    laenge = sum;
    return true;
}

// A table beyond the machine's memory, reported as any allocation that fails.
struct Speicherfehler : std::bad_alloc {};

// Cuts every key to the bytes a line of at most laengste bytes can fill
// (numbers and dates take at most 21, a call number 8 per digit); beyond
// them every key holds the same fill bytes, so the order stays as it was.
// laenge becomes the new total; the lengths asked for are returned.
std::vector<int32_t> felder_kuerzen(std::vector<Sortierfeld>& felder, size_t laengste,
                                    int32_t& laenge) {
    std::vector<int32_t> voll;
    const size_t zahl_max = 21;
    const size_t sig_max = laengste > (INT32_MAX - 9) / 8 ? INT32_MAX : 8 * laengste + 9;
    int32_t sum = 0;
    for (Sortierfeld& f : felder) {
        size_t grenze;
        if (f.zahl || f.datum || f.roem)
            grenze = zahl_max;
        else if (f.signatur)
            grenze = sig_max;
        else
            grenze = laengste;
        if (grenze < 1) grenze = 1;
        voll.push_back(f.len);
        if (static_cast<size_t>(f.len) > grenze) f.len = static_cast<int32_t>(grenze);
        sum += f.len; // no overflow: no larger than before
    }
    laenge = sum;
    return voll;
}

// A key table beyond the machine's memory fails as an allocation.
void tabelle_pruefen(size_t n, size_t laenge) {
    size_t bytes;
    if (__builtin_mul_overflow(n, laenge, &bytes) || bytes >= physischer_speicher())
        throw Speicherfehler{};
}

// The whole input in view: the file mapped, or its bytes read.
struct Eingabetext {
    Quelle quelle;
    const char* data = nullptr;
    size_t size = 0;
};

// 0 or 2 (a read error); no memory throws bad_alloc.
int laden(FILE* f, std::istream* s, Eingabetext& in) {
    in.quelle.setzen(f, s);
    int r = in.quelle.ganz(true);
    if (r == 1) throw std::bad_alloc();
    in.data = in.quelle.ganz_daten();
    in.size = static_cast<size_t>(in.quelle.ganz_groesse());
    return r;
}

// Writes the key table file, when one is named, through zeilen. Never over
// the output (the name is kept from run to run and must not take the
// place of the sorted text) and never over a file the run reads, which is
// refused with the write message: the input is read again after the table
// is written. A name that cannot be opened is skipped. 0, or 1 after the
// message.
int schluesseldatei_schreiben(const Parameter& p, std::ostream& prot, long nr,
                              const std::function<void(BlockAusgabe&)>& zeilen) {
    const std::string& name = g_schluesseldatei;
    if (name.empty() || gleiche_datei(p.aus, name)) return 0;
    Lesedateien gelesen;
    if (p.gelesen) gelesen = *p.gelesen;
    gelesen.merken(p.ein);
    const int st = inhalt_schreiben(
        name,
        [&](FILE* sk) {
            BlockAusgabe o(sk, nullptr);
            zeilen(o);
            return o.abschluss();
        },
        &gelesen);
    if (st == 2) return meldung(prot, LABEL, nr, " Schreibfehler Schluesseldatei\n");
    return 0;
}

// What stood behind the cut end of field f, whose cut key begins at key: a
// plain field that was found is padded with blanks, anything else kept the
// table's fill.
char fuell_von(const Sortierfeld& f, const char* key, char fuell) {
    const bool schlicht = !f.zahl && !f.datum && !f.roem && !f.signatur;
    return schlicht && key[0] != 0 ? ' ' : fuell;
}

// The key table line of a cut key as it was asked for, up to its first zero
// byte and padded with blanks (right-aligned for records). The bytes cut away
// were fill: fuell, or the blanks behind a plain field that was found.
void schluessel_zeile_voll(BlockAusgabe& o, const char* key, const std::vector<Sortierfeld>& felder,
                           const std::vector<int32_t>& voll, char fuell, bool rechtsbuendig) {
    // n: where the key's first zero byte would stand, as bis_nul finds it.
    size_t gesamt = 0, n = SIZE_MAX;
    for (size_t i = 0, k = 0; i < felder.size(); ++i) {
        const size_t kurz = static_cast<size_t>(felder[i].len);
        if (n == SIZE_MAX) {
            const void* z = std::memchr(key + k, 0, kurz);
            if (z)
                n = gesamt + static_cast<size_t>(static_cast<const char*>(z) - (key + k));
            else if (fuell_von(felder[i], key + k, fuell) == 0 &&
                     kurz < static_cast<size_t>(voll[i]))
                n = gesamt + kurz;
        }
        gesamt += static_cast<size_t>(voll[i]);
        k += kurz;
    }
    if (n == SIZE_MAX) n = gesamt;
    if (rechtsbuendig) o.fuell(' ', gesamt - n);
    size_t rest = n;
    for (size_t i = 0, k = 0; i < felder.size() && rest > 0; ++i) {
        const size_t kurz = static_cast<size_t>(felder[i].len);
        size_t m = std::min(kurz, rest);
        o.anhaengen(key + k, m);
        rest -= m;
        m = std::min(static_cast<size_t>(voll[i]) - kurz, rest);
        o.fuell(fuell_von(felder[i], key + k, fuell), m);
        rest -= m;
        k += kurz;
    }
    if (!rechtsbuendig) o.fuell(' ', gesamt - n);
    o.anhaengen('\n');
}

// Index entry: the key's first 8 bytes (big-endian, so they compare as the
// bytes do) and where the rest of the key is. With the key table, ort is the
// number of the line or record, its row in the table. With one plain key read
// straight from the input, ort holds the field's position in the input (the
// unit's own where the field has no bytes) above its length in the low
// LAENGE_BITS: the position is all the output needs, so the index is the only
// table of the run. Either way ort grows with the input order, so equal keys
// keep that order by ort alone.
struct Eintrag {
    uint64_t prefix;
    uint64_t ort;
};

constexpr unsigned LAENGE_BITS = 24;
constexpr uint64_t LAENGE_MAX = (uint64_t(1) << LAENGE_BITS) - 1;
constexpr uint64_t POS_GRENZE = uint64_t(1) << (64 - LAENGE_BITS);

uint64_t feld_ort(uint64_t pos, size_t flen) {
    return pos << LAENGE_BITS | flen;
}
uint64_t feld_pos(const Eintrag& x) {
    return x.ort >> LAENGE_BITS;
}
size_t feld_laenge(const Eintrag& x) {
    return static_cast<size_t>(x.ort & LAENGE_MAX);
}

// How many entries ahead the loops that visit the input or the key table in
// index order ask for the bytes they will need: enough misses in flight to
// hide the memory's latency, few enough to stay in the cache.
constexpr size_t VORAUS = 16;

uint64_t lade_be(const unsigned char* t) {
    uint64_t v;
    std::memcpy(&v, t, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

uint64_t prefix_schluessel(const char* key, size_t laenge) {
    unsigned char t[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(t, key, std::min<size_t>(laenge, 8));
    return lade_be(t);
}

// Key bytes [tiefe, tiefe + 8) of a plain key read straight from its field
// of flen bytes at f: field bytes, then blanks, zeros behind the key.
uint64_t stueck_feld(const char* f, size_t flen, size_t laenge, size_t tiefe) {
    unsigned char t[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    size_t m = std::min<size_t>(laenge - tiefe, 8);
    size_t k = flen > tiefe ? std::min(flen - tiefe, m) : 0;
    if (k) std::memcpy(t, f + tiefe, k);
    std::memset(t + k, ' ', m - k);
    return lade_be(t);
}

int vorzeichen(int c) {
    return (c > 0) - (c < 0);
}

// Two fields, each padded with blanks to the same length.
int vergleich_gepolstert(const unsigned char* a, size_t la, const unsigned char* b, size_t lb) {
    size_t m = std::min(la, lb);
    int r = m ? std::memcmp(a, b, m) : 0;
    if (r) return vorzeichen(r);
    for (size_t i = m; i < la; ++i)
        if (a[i] != ' ') return a[i] < ' ' ? -1 : 1;
    for (size_t i = m; i < lb; ++i)
        if (b[i] != ' ') return ' ' < b[i] ? -1 : 1;
    return 0;
}

// Keys kept in one contiguous table of laenge bytes per line or record.
struct TabellenVergleich {
    const unsigned char* keys;
    size_t laenge;
    const unsigned char* key(const Eintrag& x) const { return keys + x.ort * laenge; }
    int operator()(const Eintrag& a, const Eintrag& b) const {
        if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
        if (laenge <= 8) return 0;
        return vorzeichen(std::memcmp(key(a) + 8, key(b) + 8, laenge - 8));
    }
    // Key bytes [tiefe, tiefe + 8) as a big-endian number, zeros behind the key.
    uint64_t stueck(const Eintrag& x, size_t tiefe) const {
        unsigned char t[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        std::memcpy(t, key(x) + tiefe, std::min<size_t>(laenge - tiefe, 8));
        return lade_be(t);
    }
    // The key bytes from ab on.
    int rest(const Eintrag& a, const Eintrag& b, size_t ab) const {
        return std::memcmp(key(a) + ab, key(b) + ab, laenge - ab);
    }
    void vorab(const Eintrag& x, size_t tiefe) const { __builtin_prefetch(key(x) + tiefe); }
};

// One plain key taken straight from the input: the field's bytes, then
// blanks. A prefix of 0 is a line without the field (its key is all zero
// bytes); any other key begins with a non-zero byte.
struct FeldVergleich {
    const char* data;
    size_t laenge;
    const char* feld(const Eintrag& x) const { return data + feld_pos(x); }
    // As TabellenVergleich::stueck. A line without the field reads as blanks
    // here: its group is told apart by the first 8 bytes and holds only such
    // lines, so whatever they read, they tie.
    uint64_t stueck(const Eintrag& x, size_t tiefe) const {
        return stueck_feld(feld(x), feld_laenge(x), laenge, tiefe);
    }
    int rest(const Eintrag& a, const Eintrag& b, size_t ab) const {
        size_t la = feld_laenge(a) > ab ? feld_laenge(a) - ab : 0;
        size_t lb = feld_laenge(b) > ab ? feld_laenge(b) - ab : 0;
        const auto* pa = reinterpret_cast<const unsigned char*>(la ? feld(a) + ab : nullptr);
        const auto* pb = reinterpret_cast<const unsigned char*>(lb ? feld(b) + ab : nullptr);
        return vergleich_gepolstert(pa, la, pb, lb);
    }
    void vorab(const Eintrag& x, size_t tiefe) const {
        if (feld_laenge(x) > tiefe) __builtin_prefetch(feld(x) + tiefe);
    }
};

// Equal keys keep their input order, in both directions. The plain way:
// one comparison sort over the whole index.
template <class Vergleich>
void sortiere_schlicht(Eintrag* b, Eintrag* e, const Vergleich& cmp, bool aufsteigend) {
    if (aufsteigend)
        std::sort(b, e, [&](const Eintrag& x, const Eintrag& y) {
            int c = cmp(x, y);
            return c < 0 || (c == 0 && x.ort < y.ort);
        });
    else
        std::sort(b, e, [&](const Eintrag& x, const Eintrag& y) {
            int c = cmp(y, x);
            return c < 0 || (c == 0 && x.ort < y.ort);
        });
}

// Multikey quicksort over the key in 8-byte steps: the index entries hold
// the key bytes [tiefe, tiefe + 8) as one number (inverted for a descending
// sort), a three-way partition splits on it, and only the group that ties
// is refilled from the next 8 key bytes. Real lines share long prefixes
// ("Package: ", "Depends: "); this way each tie costs one look into the key
// bytes per step, not one per comparison.
template <class Vergleich> struct Mehrwegsortierung {
    const Vergleich& q;
    size_t laenge;
    bool auf;

    uint64_t lade(const Eintrag& x, size_t tiefe) const {
        uint64_t v = q.stueck(x, tiefe);
        return auf ? v : ~v;
    }
    // Small groups and degenerate splits: compare whole keys from tiefe on.
    void vergleichend(Eintrag* b, size_t n, size_t tiefe) const {
        const size_t weiter = tiefe + 8;
        std::sort(b, b + n, [&](const Eintrag& x, const Eintrag& y) {
            if (x.prefix != y.prefix) return x.prefix < y.prefix;
            if (weiter < laenge) {
                int c = q.rest(x, y, weiter);
                if (c) return auf ? c < 0 : c > 0;
            }
            return x.ort < y.ort;
        });
    }
    // budget bounds the recursion: once it is spent, the group is sorted by
    // comparisons, so no input can run the stack out or turn this quadratic.
    void sortiere(Eintrag* b, size_t n, size_t tiefe, int budget) const {
        for (;;) {
            if (n < 2) return;
            if (n <= 32 || budget <= 0) return vergleichend(b, n, tiefe);
            uint64_t x = b[0].prefix, y = b[n / 2].prefix, z = b[n - 1].prefix;
            uint64_t p = std::max(std::min(x, y), std::min(std::max(x, y), z));
            size_t lt = 0, i = 0, gt = n;
            while (i < gt) {
                uint64_t v = b[i].prefix;
                if (v < p)
                    std::swap(b[lt++], b[i++]);
                else if (v > p)
                    std::swap(b[i], b[--gt]);
                else
                    ++i;
            }
            sortiere(b, lt, tiefe, budget - 1);
            sortiere(b + gt, n - gt, tiefe, budget - 1);
            b += lt;
            n = gt - lt;
            if (tiefe + 8 >= laenge) {
                // The whole key ties: input order.
                std::sort(b, b + n,
                          [](const Eintrag& s, const Eintrag& t) { return s.ort < t.ort; });
                return;
            }
            tiefe += 8;
            for (size_t k = 0; k < n; ++k) {
                if (k + VORAUS < n) q.vorab(b[k + VORAUS], tiefe);
                b[k].prefix = lade(b[k], tiefe);
            }
        }
    }
};

// The entries hold the first 8 key bytes, ascending; the result is the order
// sortiere_schlicht gives.
template <class Vergleich>
void sortiere(Eintrag* b, Eintrag* e, const Vergleich& cmp, bool aufsteigend) {
    size_t n = static_cast<size_t>(e - b);
    if (!aufsteigend)
        for (Eintrag* x = b; x < e; ++x) x->prefix = ~x->prefix;
    int budget = 8;
    for (size_t m = n; m > 1; m >>= 1) budget += 2;
    Mehrwegsortierung<Vergleich> m{cmp, cmp.laenge, aufsteigend};
    m.sortiere(b, n, 0, budget);
}

// A key list that is one plain key can be compared on the input itself.
bool ist_direkt(const std::vector<Sortierfeld>& felder) {
    if (felder.size() != 1) return false;
    const Sortierfeld& f = felder[0];
    return !f.zahl && !f.datum && !f.roem && !f.signatur && !f.ignore;
}

bool hat_roem(const std::vector<Sortierfeld>& felder) {
    for (const Sortierfeld& f : felder)
        if (f.roem && !f.zahl && !f.datum) return true;
    return false;
}

template <class T> std::unique_ptr<T[]> feld_von(size_t n) {
    T* p = new (std::nothrow) T[n ? n : 1];
    if (!p) throw Speicherfehler{};
    return std::unique_ptr<T[]>(p);
}

// n elements for a table of the run: from the allocator for a small one (so
// that the tests' failing allocator reaches it), a large block beyond, whose
// first touch costs less. Zeroed.
template <class T> struct Grossfeld {
    static constexpr size_t GROSS = size_t(2) << 20;
    T* p = nullptr;
    size_t bytes = 0; // of a large block; 0: from the allocator

    explicit Grossfeld(size_t n) {
        if (zu_gross(n, sizeof(T))) throw Speicherfehler{};
        const size_t b = (n ? n : 1) * sizeof(T);
        if (b < GROSS) {
            p = static_cast<T*>(std::calloc(b, 1));
        } else {
            p = static_cast<T*>(grosser_block(b));
            bytes = b;
        }
        if (!p) throw Speicherfehler{};
    }
    ~Grossfeld() {
        if (bytes)
            grosser_block_frei(p, bytes);
        else
            std::free(p);
    }
    Grossfeld(const Grossfeld&) = delete;
    Grossfeld& operator=(const Grossfeld&) = delete;
    T& operator[](size_t i) const { return p[i]; }
};

// The key table of n entries of laenge bytes, pre-filled.
struct Schluesseltabelle {
    Grossfeld<char> bytes;
    char* p;
    Schluesseltabelle(size_t n, size_t laenge, char fuellung)
        : bytes((tabelle_pruefen(n, laenge), n * laenge)), p(bytes.p) {
        if (fuellung != 0) std::memset(p, fuellung, n * laenge);
    }
};

// What the index builder and the output need of the units being sorted
// (lines or title records, both pointers into the whole input): n, the
// longest line, the key table's fill, naechste (the unit behind the one at
// p), feldzeile (the line that holds a key's field), anfang_von (the unit
// that holds a field's position) and schreibe.

// The lines of the input, each up to and with its "\n"; the last may lack it.
struct Zeilen {
    static constexpr char fuell = '\0';
    const char* data;
    const char* ende;
    bool cr_weg; // file input drops a CR before the line end, as Quelle's lines do
    size_t n = 0;
    size_t laengste = 0; // its "\n" included

    Zeilen(const Eingabetext& in, bool cr) : data(in.data), ende(in.data + in.size), cr_weg(cr) {
        for (const char* p = data; p < ende; ++n) {
            const char* q = naechste(p);
            laengste = std::max(laengste, static_cast<size_t>(q - p));
            p = q;
        }
    }
    const char* naechste(const char* p) const {
        const void* q = std::memchr(p, '\n', static_cast<size_t>(ende - p));
        return q ? static_cast<const char*>(q) + 1 : ende;
    }
    const char* naechste(const char* p, size_t) const { return naechste(p); }
    // The bytes of the line [p, next) without its line end; lf: whether its
    // "\n" follows them.
    size_t inhalt(const char* p, const char* next, bool& lf) const {
        size_t len = static_cast<size_t>(next - p);
        lf = len > 0 && p[len - 1] == '\n';
        if (lf) --len;
        if (cr_weg && len > 0 && p[len - 1] == '\r') {
            --len;
            lf = false;
        }
        return len;
    }
    bool feldzeile(const char* p, const char* next, const Sortierfeld&, const char*& b,
                   size_t& len) const {
        bool lf;
        b = p;
        len = inhalt(p, next, lf);
        return true;
    }
    // A field with bytes stands spalte - 1 bytes into its line, or behind
    // the line's last "\n" before it.
    const char* anfang_von(const Eintrag& x, const Sortierfeld& f) const {
        const char* q = data + feld_pos(x);
        if (feld_laenge(x) == 0) return q;
        if (f.tab == -1) return q - (f.spalte - 1);
        while (q > data && q[-1] != '\n') --q;
        return q;
    }
    void schreibe(BlockAusgabe& o, const char* p) const {
        bool lf;
        size_t len = inhalt(p, naechste(p), lf);
        if (lf) {
            o.anhaengen(p, len + 1);
        } else {
            o.anhaengen(p, len);
            o.anhaengen('\n');
        }
    }
};

// The title records of the input, as the record reader sees them: non-empty
// lines closed by an empty line or the end; an empty line where a record
// should begin ends the input.
struct Titel {
    static constexpr char fuell = ' ';
    const char* data;
    const char* ende;
    size_t n = 0;
    size_t laengste = 0;
    std::vector<uint64_t> start; // n + 1: where each record begins, then its end

    explicit Titel(const Eingabetext& in) : data(in.data), ende(in.data + in.size) {
        start.reserve(in.size / 256 + 16);
        const char* pos = data;
        for (;;) {
            size_t zeilen = 0;
            const char* p = satzende(pos, zeilen);
            if (zeilen == 0) break;
            start.push_back(static_cast<uint64_t>(pos - data));
            pos = p;
        }
        start.push_back(static_cast<uint64_t>(pos - data));
        n = start.size() - 1;
    }

    // The line at p: its bytes [b, b+len) without line end; returns the next line.
    const char* zeile(const char* p, const char*& b, size_t& len) const {
        const void* q = std::memchr(p, '\n', static_cast<size_t>(ende - p));
        const char* le = q ? static_cast<const char*>(q) : ende;
        b = p;
        len = static_cast<size_t>(le - p);
        if (len > 0 && p[len - 1] == '\r') --len;
        return q ? le + 1 : ende;
    }
    // Behind the record at p and the empty line that closes it; zeilen
    // counts its lines.
    const char* satzende(const char* p, size_t& zeilen) {
        while (p < ende) {
            const char* b;
            size_t len;
            p = zeile(p, b, len);
            if (len == 0) break;
            laengste = std::max(laengste, len);
            ++zeilen;
        }
        return p;
    }
    const char* naechste(const char* p) const {
        return data + *std::upper_bound(start.begin(), start.end(), uint64_t(p - data));
    }
    // Behind unit r, which begins at p: the loops that walk the units in
    // input order know r, and a search per record would cost a few cache
    // misses each on a large input.
    const char* naechste(const char*, size_t r) const { return data + start[r + 1]; }
    // The record's lines up to next, pointing into the input, or into kopie
    // when the keys may write into them.
    void zeilen(const char* p, const char* next, std::vector<Titelzeile>& out,
                std::string* kopie) const {
        out.clear();
        const char* satz = p;
        if (kopie) kopie->assign(p, static_cast<size_t>(next - p));
        while (p < next) {
            const char* b;
            size_t len;
            const char* weiter = zeile(p, b, len);
            if (len == 0) break;
            char* t = kopie ? &(*kopie)[static_cast<size_t>(b - satz)] : const_cast<char*>(b);
            out.push_back({t, len});
            p = weiter;
        }
    }
    // The first line, or the first that begins with the category text.
    bool feldzeile(const char* p, const char* next, const Sortierfeld& f, const char*& b,
                   size_t& len) const {
        while (p < next) {
            const char* weiter = zeile(p, b, len);
            if (len == 0) return false;
            if (f.kat.empty() ||
                (len >= f.kat.size() && std::memcmp(b, f.kat.data(), f.kat.size()) == 0))
                return true;
            p = weiter;
        }
        return false;
    }
    const char* anfang_von(const Eintrag& x, const Sortierfeld&) const {
        return data + *(std::upper_bound(start.begin(), start.end(), feld_pos(x)) - 1);
    }
    // Its lines, each with "\n", and the empty line that closes it.
    void schreibe(BlockAusgabe& o, const char* p) const {
        while (p < ende) {
            const char* b;
            size_t len;
            const char* next = zeile(p, b, len);
            if (len == 0) break;
            if (b + len < ende && b[len] == '\n') {
                o.anhaengen(b, len + 1); // the line with its own "\n"
            } else {
                o.anhaengen(b, len);
                o.anhaengen('\n');
            }
            p = next;
        }
        o.anhaengen('\n');
    }
};

// The sorted index of one run over the units of E.
template <class E> struct Index {
    const E& u;
    Grossfeld<Eintrag> e;
    std::unique_ptr<Schluesseltabelle> tabelle;
    std::unique_ptr<Grossfeld<uint64_t>> anfaenge; // with the table: where each unit begins
    const Sortierfeld* direkt = nullptr;           // the plain key read straight from the input

    explicit Index(const E& einheiten) : u(einheiten), e(einheiten.n) {}
    // The unit at place i of the sorted order.
    const char* anfang(size_t i) const {
        return direkt ? u.anfang_von(e[i], *direkt) : u.data + (*anfaenge)[e[i].ort];
    }
    void vorab(size_t i) const {
        __builtin_prefetch(u.data + (direkt ? feld_pos(e[i]) : (*anfaenge)[e[i].ort]));
    }
    // Builds the index of all units and sorts it. A single plain key is read
    // straight from the input; every other key list, and every run of the
    // plain reference (schnell false), is built into the key table by
    // baue(p, next, key) for the unit [p, next).
    template <class Baue>
    void sortiert(const std::vector<Sortierfeld>& felder, size_t laenge, const Baue& baue, bool auf,
                  bool schnell) {
        const size_t n = u.n;
        if (schnell && ist_direkt(felder) && laenge <= LAENGE_MAX &&
            static_cast<uint64_t>(u.ende - u.data) < POS_GRENZE) {
            direkt = &felder[0];
            direkt_bauen(laenge);
            sortiere(e.p, e.p + n, FeldVergleich{u.data, laenge}, auf);
            return;
        }
        tabelle = std::make_unique<Schluesseltabelle>(n, laenge, E::fuell);
        anfaenge = std::make_unique<Grossfeld<uint64_t>>(n);
        const char* p = u.data;
        for (size_t r = 0; r < n; ++r) {
            const char* next = u.naechste(p, r);
            char* key = tabelle->p + r * laenge;
            baue(p, next, key);
            e[r] = {prefix_schluessel(key, laenge), r};
            (*anfaenge)[r] = static_cast<uint64_t>(p - u.data);
            p = next;
        }
        TabellenVergleich cmp{reinterpret_cast<const unsigned char*>(tabelle->p), laenge};
        if (schnell)
            sortiere(e.p, e.p + n, cmp, auf);
        else
            sortiere_schlicht(e.p, e.p + n, cmp, auf);
    }

private:
    void direkt_bauen(size_t laenge) {
        const Sortierfeld& f = *direkt;
        // A unit without the field keeps the table's fill.
        const uint64_t ohne = E::fuell == 0 ? 0 : stueck_feld(nullptr, 0, laenge, 0);
        const char* p = u.data;
        for (size_t r = 0; r < u.n; ++r) {
            const char* next = u.naechste(p, r);
            const char* b;
            size_t len, anfang, flen;
            if (u.feldzeile(p, next, f, b, len) &&
                finde_feld(b, bis_nul(b, len), f, anfang, flen)) {
                flen = std::min(flen, laenge);
                const char* fp = b + anfang;
                e[r] = {stueck_feld(fp, flen, laenge, 0),
                        feld_ort(static_cast<uint64_t>((flen ? fp : p) - u.data), flen)};
            } else {
                e[r] = {ohne, feld_ort(static_cast<uint64_t>(p - u.data), 0)};
            }
            p = next;
        }
    }
};

// The units in sorted order, each asked for a few places ahead.
template <class E> void ausgeben(BlockAusgabe& o, const Index<E>& ix) {
    const size_t n = ix.u.n;
    for (size_t i = 0; i < n; ++i) {
        if (i + VORAUS < n) ix.vorab(i + VORAUS);
        ix.u.schreibe(o, ix.anfang(i));
    }
}

} // namespace

int32_t Sort::sortierrichtung() {
    return g_richtung;
}
const std::string& Sort::schluesseldatei() {
    return g_schluesseldatei;
}
int32_t Sort::schluessellaenge() {
    return g_laenge;
}
void Sort::reset_prozess_werte() {
    g_richtung = 1;
    g_schluesseldatei.clear();
    g_laenge = 0;
}

int sort_cmp_auf(const void* a, const void* b) {
    return std::memcmp(a, b, static_cast<size_t>(g_laenge));
}

int sort_cmp_ab(const void* a, const void* b) {
    return sort_cmp_auf(b, a);
}

// item -> name ["=" wert]; wert ends at NUL, blank, ';', ',', TAB, CR or LF;
// a backslash escape puts its first decoded byte into wert.
int Sort::get_subfeld(const char* p, std::string& name, std::string& wert, const char*& end) {
    std::ostream& out = log ? *log : g_nirgends;
    name.clear();
    wert.clear();
    while (ist_klein(static_cast<unsigned char>(*p))) name.push_back(*p++);
    if (*p == '=') {
        ++p;
        while (*p && *p != ';' && !ist_trenner(*p)) {
            if (*p == '\\') {
                char dec[4];
                const char* c = p;
                if (decode_escape(c, dec, out) > 0) {
                    wert.push_back(dec[0]);
                    p = c;
                } else {
                    ++p; // the escape's message is written; the rest is taken as it is
                }
            } else {
                wert.push_back(*p++);
            }
        }
    }
    end = p;
    return 0;
}

// keys -> key {";" key}; key -> item {sep item}; sep -> blank | "," | TAB | CR | LF
int Sort::get_sortierfelder(const char* text) {
    std::ostream& out = log ? *log : g_nirgends;
    const char* p = text;
    std::string name, wert;
    for (;;) {
        // Between keys.
        for (;;) {
            char c = *p;
            if (c == 0) return 0;
            if (c == ';' || ist_trenner(c)) {
                ++p;
            } else if (c == '/' && p[1] == '/') {
                while (*p && *p != '\n') ++p;
            } else {
                break;
            }
        }
        Sortierfeld f;
        for (;;) {
            char c = *p;
            if (c == 0) {
                felder.push_back(f);
                return 0;
            }
            if (ist_trenner(c)) {
                ++p;
                continue;
            }
            if (c == '/' && p[1] == '/') {
                while (*p && *p != '\n') ++p;
                continue;
            }
            if (c == ';') {
                ++p;
                felder.push_back(f);
                break;
            }
            if (!ist_klein(static_cast<unsigned char>(c)))
                return meldung(out, LABEL, 508, "fehler\n");
            get_subfeld(p, name, wert, p);
            if (name == "kat" || name == "k")
                f.kat = wert;
            else if (name == "spalte" || name == "s")
                f.spalte = zahl_von(wert);
            else if (name == "len" || name == "l")
                f.len = zahl_von(wert);
            else if (name == "tab" || name == "t")
                f.tab = wert.empty() ? 0 : static_cast<int32_t>(static_cast<signed char>(wert[0]));
            else if (name == "zahl" || name == "z")
                f.zahl = 1;
            else if (name == "roem" || name == "r")
                f.roem = 1;
            else if (name == "datum" || name == "d")
                f.datum = 1;
            else if (name == "signatur" || name == "sig")
                f.signatur = 1;
            else if (name == "ignore" || name == "i")
                f.ignore = 1;
            else if (name == "auf")
                g_richtung = wert.empty() ? 1 : zahl_von(wert);
            else if (name == "ab")
                g_richtung = wert.empty() ? 0 : (zahl_von(wert) == 0 ? 1 : 0);
            else if (name == "sk")
                g_schluesseldatei = wert.empty() ? std::string("stdout") : wert;
            else
                return meldung(out, LABEL, 503, "__fehler\n");
        }
    }
}

int32_t Sort::roem_wert(char* text, int32_t max) {
    int64_t s = 0;
    while (s < max && text[s] == ' ') ++s;
    int64_t e = s;
    while (e < max && text[e] != 0 && roem::ist_ziffer(static_cast<unsigned char>(text[e]))) {
        text[e] = gross(text[e]);
        ++e;
    }
    int64_t v = roem_summe(text, s, e);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int Sort::zeilen_schluessel(char* key, char* line, size_t len, const Sortierfeld& f) {
    if (f.len < 1) return 0;
    len = bis_nul(line, len);
    size_t anfang, flen;
    if (!finde_feld(line, len, f, anfang, flen)) return 0;
    char* fp = line + anfang;
    size_t laenge = static_cast<size_t>(f.len);
    char t[24];

    if (f.zahl) {
        if (laenge >= 8) schreibe_passend(key, laenge, t, acht_stellen(zahl_von(fp, fp + flen), t));
        return 0;
    }
    if (f.datum) {
        static thread_local std::string text;
        text.assign(fp, flen);
        int64_t tag = 0;
        Kalender k;
        if (k.kal2int(text.c_str(), tag, "", g_nirgends) != 0) tag = 0;
        schreibe_passend(key, laenge, t, acht_stellen(tag, t));
        return 0;
    }
    if (f.roem) {
        size_t n = 0;
        while (n < flen && roem::ist_schluesselziffer(static_cast<unsigned char>(fp[n]))) ++n;
        int32_t v = roem_wert(fp, static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)));
        schreibe_passend(key, laenge, t, acht_stellen(v, t));
        return 0;
    }
    if (f.signatur) {
        size_t w = 0;
        size_t i = 0;
        while (i < flen && w < laenge) {
            unsigned char c = static_cast<unsigned char>(fp[i]);
            if (ist_buchstabe(c) || c == ' ') {
                key[w++] = static_cast<char>(c);
                ++i;
            } else if (ist_ziffer(c)) {
                if (static_cast<int64_t>(w) > static_cast<int64_t>(laenge) - 9) break;
                size_t j = i;
                while (j < flen && ist_ziffer(static_cast<unsigned char>(fp[j]))) ++j;
                acht_stellen(zahl_von(fp + i, fp + j), t);
                std::memcpy(key + w, t, 8);
                w += 8;
                i = j;
            } else {
                ++i;
            }
        }
        for (size_t k = 0; k < laenge; ++k) key[k] = gross(key[k]);
        return 0;
    }
    size_t n = std::min(flen, laenge);
    std::memcpy(key, fp, n);
    if (f.ignore)
        for (size_t k = 0; k < n; ++k) key[k] = gross(key[k]);
    std::memset(key + n, ' ', laenge - n);
    return 0;
}

int Sort::titel_schluessel(char* key, const std::vector<Titelzeile>& record, const Sortierfeld& f) {
    const Titelzeile* z = nullptr;
    if (f.kat.empty()) {
        if (!record.empty()) z = &record[0];
    } else {
        for (const Titelzeile& l : record) {
            if (l.len >= f.kat.size() && std::memcmp(l.text, f.kat.data(), f.kat.size()) == 0) {
                z = &l;
                break;
            }
        }
    }
    if (!z) return 0;
    return zeilen_schluessel(key, z->text, z->len, f);
}

int Sort::recsort(Parameter& p) {
    const Modulschema schema(p);
    std::ostream& prot = *p.protokoll;
    log = p.protokoll;
    try {
        if (get_sortierfelder(p.steuerstring ? p.steuerstring : "") != 0)
            return meldung(prot, LABEL, 178, " Fehler \n");
        if (felder.empty()) get_sortierfelder("s=1,l=80");
        int32_t laenge32 = 0;
        if (!felder_gueltig(felder, laenge32)) return meldung(prot, LABEL, 178, " Fehler \n");
        if (!p.ein && !p.ein_stream)
            return meldung(prot, LABEL, 193, "RECSORT ein/aus file fehlen \n");
        g_laenge = laenge32;

        Eingabetext in;
        if (laden(p.ein, p.ein_stream, in) != 0)
            return meldung(prot, LABEL, 188, " Lesefehler Eingabe\n");
        const Zeilen zeilen(in, p.ein != nullptr);
        const std::vector<int32_t> voll = felder_kuerzen(felder, zeilen.laengste, laenge32);
        g_laenge = laenge32;
        const size_t laenge = static_cast<size_t>(laenge32);

        const bool roem_da = hat_roem(felder);
        std::string kopie;
        // Builds the key of the line [z, next) at key (pre-filled with zero bytes).
        auto baue = [&](const char* z, const char* next, char* key) {
            bool lf;
            size_t len = zeilen.inhalt(z, next, lf);
            char* line = const_cast<char*>(z); // written only through a copy
            if (roem_da) {
                kopie.assign(z, len);
                line = &kopie[0];
            }
            size_t off = 0;
            for (const Sortierfeld& f : felder) {
                zeilen_schluessel(key + off, line, len, f);
                off += static_cast<size_t>(f.len);
            }
        };

        if (schluesseldatei_schreiben(p, prot, 190, [&](BlockAusgabe& o) {
                std::unique_ptr<char[]> key = feld_von<char>(laenge);
                for (const char* z = zeilen.data; z < zeilen.ende;) {
                    const char* next = zeilen.naechste(z);
                    std::memset(key.get(), 0, laenge);
                    baue(z, next, key.get());
                    schluessel_zeile_voll(o, key.get(), felder, voll, '\0', false);
                    z = next;
                }
            }) != 0)
            return 1;

        Index<Zeilen> ix(zeilen);
        ix.sortiert(felder, laenge, baue, g_richtung != 0, schnell);
        BlockAusgabe o(p.aus, p.aus ? nullptr : p.aus_stream);
        ausgeben(o, ix);
        if (!o.abschluss()) return meldung(prot, LABEL, 189, " Schreibfehler Ausgabe\n");
        prot << "RECSORT hat " << zeilen.n << " Zeilen sortiert \n";
        return 0;
    } catch (...) {
        return speicher_meldung(&prot, LABEL, 187, " malloc fehler \n");
    }
}

int Sort::titsort(Parameter& p) {
    const Modulschema schema(p);
    std::ostream& prot = *p.protokoll;
    if (!p.ein || !p.aus)
        return meldung(prot, LABEL, 282, " Titsort benötigt Ein- und Ausgabedatei !!! \n");
    log = p.protokoll;
    try {
        if (get_sortierfelder(p.steuerstring ? p.steuerstring : "") != 0)
            return meldung(prot, LABEL, 291, " Fehler \n");
        if (felder.empty()) return meldung(prot, LABEL, 294, " was soll sortieren? \n");
        int32_t laenge32 = 0;
        if (!felder_gueltig(felder, laenge32)) return meldung(prot, LABEL, 291, " Fehler \n");
        g_laenge = laenge32;

        Eingabetext in;
        if (laden(p.ein, nullptr, in) != 0)
            return meldung(prot, LABEL, 298, " Lesefehler Eingabe\n");
        const Titel titel(in);
        const std::vector<int32_t> voll = felder_kuerzen(felder, titel.laengste, laenge32);
        g_laenge = laenge32;
        const size_t laenge = static_cast<size_t>(laenge32);

        const bool roem_da = hat_roem(felder);
        std::string kopie;
        std::vector<Titelzeile> zeilen;
        // Builds the key of the record [t, next) at key (pre-filled with blanks).
        auto baue = [&](const char* t, const char* next, char* key) {
            titel.zeilen(t, next, zeilen, roem_da ? &kopie : nullptr);
            size_t off = 0;
            for (const Sortierfeld& f : felder) {
                titel_schluessel(key + off, zeilen, f);
                off += static_cast<size_t>(f.len);
            }
        };

        Index<Titel> ix(titel);
        ix.sortiert(felder, laenge, baue, g_richtung != 0, schnell);
        {
            BlockAusgabe o(p.aus, nullptr);
            ausgeben(o, ix);
            if (!o.abschluss()) return meldung(prot, LABEL, 299, " Schreibfehler Ausgabe\n");
        }

        if (schluesseldatei_schreiben(p, prot, 300, [&](BlockAusgabe& o) {
                std::unique_ptr<char[]> key = feld_von<char>(laenge);
                for (size_t i = 0; i < titel.n; ++i) {
                    const char* k = key.get();
                    if (ix.tabelle) {
                        k = ix.tabelle->p + ix.e[i].ort * laenge;
                    } else {
                        const char* t = ix.anfang(i);
                        std::memset(key.get(), ' ', laenge);
                        baue(t, titel.naechste(t), key.get());
                    }
                    schluessel_zeile_voll(o, k, felder, voll, ' ', true);
                }
            }) != 0)
            return 1;
        prot << "TITSORT hat " << titel.n << " Titel sortiert \n";
        return 0;
    } catch (...) {
        return speicher_meldung(&prot, LABEL, 297, " malloc fehler \n");
    }
}
