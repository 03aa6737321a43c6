// CHARCON: byte-string replacement by rules, and the code-page conversions.
// Each input byte costs one table look-up; only bytes that begin a longer
// from text walk their chain, and rules of single bytes go a vector at a
// time (bytetausch). Input in blocks with the longest from text kept
// ahead, output through a block writer.
#include "charcon.h"

#include "blockausgabe.h"
#include "bytetausch.h"
#include "modulschema.h"
#include "quelle.h"
#include "charcon_tables.h"
#include "meldung.h"
#include "speicherwache.h"
#include "up.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const LABEL = "src\\charcon";
// Input blocks and output buffer small enough to stay in the cache: a rule
// set of single bytes makes the run a copy at memory speed, where buffers
// of a megabyte (and the fresh memory a growing one touches) took more than
// half of the time. The bytes do not depend on the block size.
constexpr size_t PUFFER = size_t(1) << 16;

// Kept for the rule parser of the current run.
std::ostream* protokoll = nullptr;
// Length of the longest from text ever entered; it only grows, so a later
// run keeps at least that many bytes ahead of the current position.
size_t lookahead = 1;

struct Regel {
    std::string alt;
    std::string neu;
};

// One entry per first byte of a from text. Kind 1 is a single byte for a
// single byte; kind 2 a chain tried in the order the rules were entered.
struct Regeltabelle {
    uint8_t kind[256];
    uint8_t neu_byte[256];
    std::vector<Regel> chain[256];
};

bool trenner(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// zeichenkette -> { element }, ended by NUL, ';' or '=' outside quotes;
// element -> quote bytes quote | bytes up to a separator, '=', ';' or quote.
// 0, or -1 after a message with the cursor unchanged.
int get_zeichenkette(std::string& out, const char*& cursor, std::ostream& log) {
    out.clear();
    const char* p = cursor;
    char esc[4];
    for (;;) {
        while (trenner(*p)) ++p;
        char c = *p;
        if (c == 0 || c == ';' || c == '=') break;
        if (c == '\'' || c == '"') {
            ++p;
            while (*p != c) {
                if (*p == 0) {
                    log << LABEL << 391 << " quotierung nicht paarig " << p[-1] << "\n";
                    return -1;
                }
                if (*p == '\\') {
                    int32_t n = decode_escape(p, esc, log);
                    if (n < 0) {
                        meldung(log, LABEL, 397, "Backslash fehler\n");
                        return -1;
                    }
                    out.append(esc, static_cast<size_t>(n));
                } else {
                    out.push_back(*p++);
                }
            }
            ++p;
        } else {
            while (*p && !trenner(*p) && *p != '=' && *p != ';' && *p != '\'' && *p != '"') {
                if (*p == '\\') {
                    int32_t n = decode_escape(p, esc, log);
                    if (n < 0) {
                        meldung(log, LABEL, 416, "Backslash fehler\n");
                        return -1;
                    }
                    out.append(esc, static_cast<size_t>(n));
                } else {
                    out.push_back(*p++);
                }
            }
        }
    }
    cursor = p;
    return 0;
}

// regel -> zeichenkette '=' zeichenkette ';' comment-to-line-end
// 0 a rule was read, 1 the text has ended, 2 error (message written).
int get_regel(std::string& alt, std::string& neu, const char*& cursor, std::ostream& log) {
    const char* p = cursor;
    for (;;) {
        while (trenner(*p)) ++p;
        if (*p != ';') break;
        while (*p && *p != '\n') ++p;
    }
    if (*p == 0) {
        cursor = p;
        return 1;
    }
    if (get_zeichenkette(alt, p, log) != 0) return 2;
    // A from text at the very end has no '=' to pass over: the rules end.
    if (*p == 0) {
        cursor = p;
        return 1;
    }
    ++p;
    if (get_zeichenkette(neu, p, log) != 0) return 2;
    cursor = p;
    return 0;
}

void regel_einfuegen(std::string& alt, std::string& neu, Regeltabelle& t) {
    uint8_t b = static_cast<uint8_t>(alt[0]);
    if (t.kind[b] == 0) {
        if (alt.size() == 1 && neu.size() == 1) {
            t.kind[b] = 1;
            t.neu_byte[b] = static_cast<uint8_t>(neu[0]);
            return;
        }
        t.kind[b] = 2;
        t.chain[b].clear();
    } else if (t.kind[b] == 1) {
        t.kind[b] = 2;
        t.chain[b].clear();
        t.chain[b].push_back({std::string(1, static_cast<char>(b)),
                              std::string(1, static_cast<char>(t.neu_byte[b]))});
    }
    t.chain[b].push_back({std::move(alt), std::move(neu)});
}

// 0 ok, 1 error. An empty from text (also a deletion rule turned round by
// invers) would match without consuming input and is refused.
int init(const char* text, Regeltabelle& t, int32_t invers) {
    std::memset(t.kind, 0, sizeof t.kind);
    const char* cursor = text;
    std::string alt, neu;
    for (;;) {
        int r = get_regel(alt, neu, cursor, *protokoll);
        if (r == 1) return 0;
        if (r == 2) return 1;
        if (invers) std::swap(alt, neu);
        if (alt.empty()) return 1;
        lookahead = std::max(lookahead, alt.size());
        regel_einfuegen(alt, neu, t);
    }
}

// Every rule turns its byte into one byte or into none, and no rule starts
// a longer match (a chain whose first rule is that one byte never looks
// further): then the rules are a byte table for the vector kernel.
bool als_byteabbildung(const Regeltabelle& t, Byteabbildung& a) {
    for (int b = 0; b < 256; ++b) {
        if (t.kind[b] == 1) {
            a.art[b] = Byteabbildung::ERSETZT;
            a.neu[b] = t.neu_byte[b];
        } else if (t.kind[b] == 2) {
            const Regel& r = t.chain[b].front();
            if (r.alt.size() != 1 || r.neu.size() > 1) return false;
            if (r.neu.empty()) {
                a.art[b] = Byteabbildung::GELOESCHT;
            } else {
                a.art[b] = Byteabbildung::ERSETZT;
                a.neu[b] = static_cast<uint8_t>(r.neu[0]);
            }
        }
    }
    return true;
}

void summenzeile(std::ostream& prot, const char* vor, int64_t n, const char* nach) {
    prot << vor << std::setw(10) << n << nach;
}

// The conversions that look at one byte (or one UTF-8 sequence) at a time
// take the input's blocks as they come and single bytes through these.
bool block_da(Quelle& q) {
    return q.daten() < q.datenende() || q.mehr();
}

const unsigned char* vorne(const Quelle& q) {
    return reinterpret_cast<const unsigned char*>(q.daten());
}

size_t vorrat(const Quelle& q) {
    return static_cast<size_t>(q.datenende() - q.daten());
}

int naechstes_byte(Quelle& q) {
    if (!block_da(q)) return -1;
    const int b = *vorne(q);
    q.verbrauchen(q.daten() + 1);
    return b;
}

// Every conversion ends here before its summary: a read error or a failed
// write is the result of the run.
int pruefen(Parameter& P, const Quelle& ein, BlockAusgabe& out) {
    if (ein.fehler()) return meldung(P.protokoll, LABEL, 214, " Lesefehler Eingabe\n");
    if (!out.abschluss()) return meldung(P.protokoll, LABEL, 216, " Schreibfehler Ausgabe\n");
    return 0;
}

int regeln_anwenden(Parameter& P, Regeltabelle& t) {
    const size_t L = lookahead;
    // Room for the longest from text plus a block, so a refill always gains
    // at least half the buffer and long rules never make the copy quadratic.
    Quelle in;
    try {
        in.setzen(P.ein, nullptr, PUFFER, 2 * L);
        in.mehr();
    } catch (const std::bad_alloc&) {
        return meldung(P.protokoll, LABEL, 212, "malloc fehler\n");
    }
    if (vorrat(in) == 0 && in.fehler())
        return meldung(P.protokoll, LABEL, 214, " Lesefehler Eingabe\n");
    if (vorrat(in) == 0) {
        *P.protokoll << "Eingabedatei ist leer!\n";
        return 1;
    }
    int64_t angewandt = 0;

    // Byte values that need no chain: the output byte in the low 8 bits,
    // bit 8 set for a kind-1 replacement, bit 9 for a chain.
    uint16_t code[256];
    int chains = 0;
    bool identisch = true;
    unsigned char chain_byte = 0;
    for (int b = 0; b < 256; ++b) {
        if (t.kind[b] == 2) {
            code[b] = 0x200;
            ++chains;
            chain_byte = static_cast<unsigned char>(b);
        } else if (t.kind[b] == 1) {
            code[b] = static_cast<uint16_t>(0x100 | t.neu_byte[b]);
            identisch = false;
        } else {
            code[b] = static_cast<uint16_t>(b);
        }
    }
    // Only one byte value starts a chain and all others stay: jump with memchr.
    const bool springen = identisch && chains == 1;

    Byteabbildung abb;
    std::optional<Bytetausch> tausch;
    if (als_byteabbildung(t, abb)) {
        tausch.emplace(abb);
        if (!tausch->vektoriell()) tausch.reset();
    }

    BlockAusgabe out(P.aus, nullptr, BlockAusgabe::ANFANG);
    const unsigned char* p = vorne(in);
    const unsigned char* end = p + vorrat(in);
    // A failed write ends the reading: the rest could only be thrown away.
    while (out.gut()) {
        const bool eof = in.zu_ende();
        if (p == end && eof) break;
        size_t rest = static_cast<size_t>(end - p);
        if (rest < L && !eof) {
            in.mehr(reinterpret_cast<const char*>(p));
            p = vorne(in);
            end = p + vorrat(in);
            continue;
        }
        // Every byte before limit has at least L bytes behind it (or the
        // input has ended), so each from text can be compared in place.
        const unsigned char* limit = eof ? end : end - L + 1;
        while (p < limit) {
            if (out.platz() == 0) {
                out.leeren();
                if (!out.gut()) break;
            }
            size_t step = std::min(static_cast<size_t>(limit - p), out.platz());
            const unsigned char* stop = p + step;
            if (tausch) {
                out.vorruecken(tausch->anwenden(p, step, out.zeiger(), angewandt));
                p = stop;
            } else if (springen) {
                const void* hit = std::memchr(p, chain_byte, step);
                const unsigned char* to = hit ? static_cast<const unsigned char*>(hit) : stop;
                std::memcpy(out.zeiger(), p, static_cast<size_t>(to - p));
                out.vorruecken(static_cast<size_t>(to - p));
                p = to;
            } else {
                char* o = out.zeiger();
                char* o0 = o;
                // Eight bytes at a time while none of them begins a chain.
                while (stop - p >= 8) {
                    uint16_t c[8];
                    uint16_t any = 0;
                    for (int k = 0; k < 8; ++k) {
                        c[k] = code[p[k]];
                        any |= c[k];
                    }
                    if (any & 0x200) break;
                    int64_t n1 = 0;
                    for (int k = 0; k < 8; ++k) {
                        o[k] = static_cast<char>(c[k]);
                        n1 += c[k] >> 8;
                    }
                    angewandt += n1;
                    o += 8;
                    p += 8;
                }
                while (p < stop) {
                    uint16_t c = code[*p];
                    if (c & 0x200) break;
                    *o++ = static_cast<char>(c);
                    angewandt += c >> 8;
                    ++p;
                }
                out.vorruecken(static_cast<size_t>(o - o0));
            }
            if (p == stop) continue;

            const std::vector<Regel>& chain = t.chain[*p];
            size_t vorrat = static_cast<size_t>(end - p);
            const Regel* treffer = nullptr;
            for (const Regel& r : chain) {
                if (r.alt.size() <= vorrat && std::memcmp(p, r.alt.data(), r.alt.size()) == 0) {
                    treffer = &r;
                    break;
                }
            }
            if (treffer) {
                out.anhaengen(treffer->neu.data(), treffer->neu.size());
                ++angewandt;
                p += treffer->alt.size();
            } else {
                out.anhaengen(static_cast<char>(*p));
                ++p;
            }
        }
    }
    int64_t geschrieben = out.gesamt();
    if (int r = pruefen(P, in, out)) return r;
    summenzeile(*P.protokoll, "eingabe_anz ", in.gelesen(), "\n");
    summenzeile(*P.protokoll, "CHARCON hat ", angewandt, " Strings konvertiert\n");
    summenzeile(*P.protokoll, "ausgabe_anz ", geschrieben, "\n");
    return 0;
}

// dos2utf, win2utf, iso2utf: every byte from 0x80 on becomes its text.
int ansi2utf(Parameter& P, const CodeText* table) {
    Quelle in(P.ein);
    BlockAusgabe out(P.aus, nullptr);
    int64_t anz = 0;
    while (block_da(in) && out.gut()) {
        const unsigned char* s = vorne(in);
        size_t k = vorrat(in);
        for (size_t i = 0; i < k; ++i) {
            unsigned char b = s[i];
            if (b < 0x80) {
                out.anhaengen(static_cast<char>(b));
            } else {
                out.anhaengen(reinterpret_cast<const char*>(table[b].bytes), table[b].len);
            }
        }
        anz += static_cast<int64_t>(k);
        in.verbrauchen(in.datenende());
    }
    if (int r = pruefen(P, in, out)) return r;
    *P.protokoll << anz << " Zeichen konvertiert\n";
    return 0;
}

// One entry of the reverse table: a byte and its text.
struct Rueck {
    uint32_t byte;
    char text[4];
};

int charcon_cmp(const void* a, const void* b) {
    return std::strcmp(static_cast<const Rueck*>(a)->text, static_cast<const Rueck*>(b)->text);
}

int charcon_cmp_key(const void* key, const void* entry) {
    return std::strcmp(static_cast<const char*>(key), static_cast<const Rueck*>(entry)->text);
}

// UTF-8 to 8 bits through the reverse of table. Two-byte sequences, the
// common case, are looked up in a direct table built from the same entries.
int utf2ansi_kern(Parameter& P, const CodeText* table) {
    Rueck rueck[256];
    for (int i = 0; i < 256; ++i) {
        rueck[i].byte = static_cast<uint32_t>(i);
        std::memset(rueck[i].text, 0, sizeof rueck[i].text);
        std::memcpy(rueck[i].text, table[i].bytes, table[i].len);
    }
    std::qsort(rueck, 256, sizeof(Rueck), charcon_cmp);
    int16_t zwei[32][256];
    std::memset(zwei, 0xFF, sizeof zwei);
    for (const Rueck& r : rueck) {
        unsigned char b0 = static_cast<unsigned char>(r.text[0]);
        if (std::strlen(r.text) == 2 && b0 >= 0xC0 && b0 <= 0xDF)
            zwei[b0 - 0xC0][static_cast<unsigned char>(r.text[1])] = static_cast<int16_t>(r.byte);
    }

    Quelle in(P.ein);
    BlockAusgabe out(P.aus, nullptr);
    int64_t anz = 0;
    char key[4] = {0, 0, 0, 0};
    char esc[24];
    while (block_da(in) && out.gut()) {
        const unsigned char* s = vorne(in);
        size_t k = vorrat(in), i = 0;
        while (i < k && s[i] < 0x80) ++i;
        if (i > 0) {
            out.anhaengen(reinterpret_cast<const char*>(s), i);
            anz += static_cast<int64_t>(i);
            in.verbrauchen(in.daten() + i);
            continue;
        }
        int b = naechstes_byte(in);
        ++anz;
        if (b >= 0xC1 && b <= 0xDF) {
            int c = naechstes_byte(in);
            if (c < 0) break;
            int16_t v = zwei[b - 0xC0][c];
            if (v >= 0) {
                out.anhaengen(static_cast<char>(v));
                continue;
            }
            key[0] = static_cast<char>(b);
            key[1] = static_cast<char>(c);
            key[2] = 0;
            int n = std::snprintf(esc, sizeof esc, "\\[%02x]", utf8_to_codepoint(key));
            out.anhaengen(esc, static_cast<size_t>(n));
        } else if (b >= 0xE1 && b <= 0xEF) {
            int c = naechstes_byte(in);
            if (c < 0) break;
            int d = naechstes_byte(in);
            if (d < 0) break;
            key[0] = static_cast<char>(b);
            key[1] = static_cast<char>(c);
            key[2] = static_cast<char>(d);
            const void* hit = std::bsearch(key, rueck, 256, sizeof(Rueck), charcon_cmp_key);
            if (hit) {
                out.anhaengen(static_cast<char>(static_cast<const Rueck*>(hit)->byte));
                continue;
            }
            int n = std::snprintf(esc, sizeof esc, "\\[%04x]", utf8_to_codepoint(key));
            out.anhaengen(esc, static_cast<size_t>(n));
        } else {
            out.anhaengen("ERR", 3);
        }
    }
    if (int r = pruefen(P, in, out)) return r;
    *P.protokoll << anz << " Zeichen konvertiert\n";
    return 0;
}

// CP850 bytes whose character Windows-1252 lacks, paired with the
// Windows-1252 bytes that no CP850 character takes.
const uint8_t dos_win_paare[31][2] = {
    {0xB0, 0x80}, {0xB1, 0x81}, {0xB2, 0x82}, {0xB3, 0x84}, {0xB4, 0x85}, {0xB9, 0x86},
    {0xBA, 0x87}, {0xBB, 0x88}, {0xBC, 0x89}, {0xBF, 0x8A}, {0xC0, 0x8B}, {0xC1, 0x8C},
    {0xC2, 0x8D}, {0xC3, 0x8E}, {0xC4, 0x8F}, {0xC5, 0x90}, {0xC8, 0x91}, {0xC9, 0x92},
    {0xCA, 0x93}, {0xCB, 0x94}, {0xCC, 0x95}, {0xCD, 0x96}, {0xCE, 0x97}, {0xD5, 0x98},
    {0xD9, 0x99}, {0xDA, 0x9A}, {0xDB, 0x9B}, {0xDC, 0x9C}, {0xDF, 0x9E}, {0xF2, 0x9F},
    {0xFE, 0x9D}};

// The CP850 to Windows-1252 byte table, or its inverse.
void dos_win_tabelle(uint8_t* t, bool umgekehrt) {
    uint8_t hin[256];
    for (int b = 0; b < 256; ++b) hin[b] = static_cast<uint8_t>(b);
    for (int b = 0x80; b < 256; ++b)
        for (int w = 0x80; w < 256; ++w)
            if (cp850_table[b].len == win1252_table[w].len &&
                std::memcmp(cp850_table[b].bytes, win1252_table[w].bytes, cp850_table[b].len) == 0)
                hin[b] = static_cast<uint8_t>(w);
    for (const auto& paar : dos_win_paare) hin[paar[0]] = paar[1];
    for (int b = 0; b < 256; ++b) {
        if (umgekehrt) {
            t[hin[b]] = static_cast<uint8_t>(b);
        } else {
            t[b] = hin[b];
        }
    }
}

int byte_tabelle(Parameter& P, bool umgekehrt) {
    uint8_t t[256];
    dos_win_tabelle(t, umgekehrt);
    Byteabbildung abb;
    for (int b = 0; b < 256; ++b) {
        abb.neu[b] = t[b];
        if (t[b] != b) abb.art[b] = Byteabbildung::ERSETZT;
    }
    const Bytetausch tausch(abb);
    Quelle in(P.ein, PUFFER);
    BlockAusgabe out(P.aus, nullptr, BlockAusgabe::ANFANG);
    int64_t anz = 0, ersetzt = 0;
    while (block_da(in) && out.gut()) {
        const unsigned char* s = vorne(in);
        if (out.platz() == 0) out.leeren();
        const size_t k = std::min(vorrat(in), out.platz());
        out.vorruecken(tausch.anwenden(s, k, out.zeiger(), ersetzt));
        anz += static_cast<int64_t>(k);
        in.verbrauchen(in.daten() + k);
    }
    if (int r = pruefen(P, in, out)) return r;
    *P.protokoll << anz << " Zeichen konvertiert\n";
    return 0;
}

} // namespace

uint32_t utf8_to_codepoint(const char* text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    size_t n = std::strlen(text);
    auto cont = [](unsigned char c) { return c >= 0x80 && c <= 0xBF; };
    if (n == 1 && s[0] < 0x80) return s[0];
    if (n == 2 && s[0] >= 0xC0 && s[0] <= 0xDF && cont(s[1]))
        return (static_cast<uint32_t>(s[0] - 0xC0) << 6) + (s[1] - 0x80u);
    if (n == 3 && s[0] >= 0xE0 && s[0] <= 0xEF && cont(s[1]) && cont(s[2]))
        return (static_cast<uint32_t>(s[0] - 0xE0) << 12) +
               (static_cast<uint32_t>(s[1] - 0x80) << 6) + (s[2] - 0x80u);
    if (n == 4 && s[0] >= 0xF0 && s[0] <= 0xF4 && cont(s[1]) && cont(s[2]) && cont(s[3]))
        return (static_cast<uint32_t>(s[0] - 0xF0) << 18) +
               (static_cast<uint32_t>(s[1] - 0x80) << 12) +
               (static_cast<uint32_t>(s[2] - 0x80) << 6) + (s[3] - 0x80u);
    return 0xFFFFFFFFu;
}

int charcon(Parameter& P) try {
    const Modulschema schema(P);
    if (!P.ein || !P.aus)
        return meldung(P.protokoll, LABEL, 190, " Charcon benoetigt mind. Eingabedatei        \n");
    protokoll = P.protokoll;
    switch (P.typ) {
    case 20:
        return utf2ansi_kern(P, cp850_table);
    case 21:
        return ansi2utf(P, cp850_table);
    case 22:
        return utf2ansi_kern(P, win1252_table);
    case 23:
        return ansi2utf(P, win1252_table);
    case 24:
        return utf2ansi_kern(P, iso8859_15_table);
    case 25:
        return ansi2utf(P, iso8859_15_table);
    default:
        break;
    }
    auto t = std::make_unique<Regeltabelle>();
    if (init(P.steuerstring, *t, P.invers) != 0)
        return meldung(P.protokoll, LABEL, 208, "init fehler\n");
    return regeln_anwenden(P, *t);
} catch (...) {
    return speicher_meldung(P.protokoll, LABEL, 218, " malloc fehler\n");
}

int dos2win(Parameter& P) try {
    const Modulschema schema(P);
    if (!P.ein || !P.aus)
        return meldung(P.protokoll, LABEL, 190, " Charcon benoetigt mind. Eingabedatei        \n");
    if (P.invers) {
        P.invers = 0;
        return win2dos(P);
    }
    return byte_tabelle(P, false);
} catch (...) {
    return speicher_meldung(P.protokoll, LABEL, 220, " malloc fehler\n");
}

int win2dos(Parameter& P) try {
    const Modulschema schema(P);
    if (!P.ein || !P.aus)
        return meldung(P.protokoll, LABEL, 190, " Charcon benoetigt mind. Eingabedatei        \n");
    if (P.invers) {
        P.invers = 0;
        return dos2win(P);
    }
    return byte_tabelle(P, true);
} catch (...) {
    return speicher_meldung(P.protokoll, LABEL, 222, " malloc fehler\n");
}

int trim(Parameter& P) try {
    const Modulschema schema(P);
    if (!P.ein || !P.aus)
        return meldung(P.protokoll, LABEL, 190, " Charcon benoetigt mind. Eingabedatei        \n");
    BlockAusgabe out(P.aus, nullptr);
    Quelle in(P.ein);
    std::string line;
    int64_t anz = 0;
    while (out.gut() && in.zeile(line) == Quelle::GELESEN) {
        size_t n = line.size() - 1;
        while (n > 0 && line[n - 1] == ' ') --n;
        out.anhaengen(line.data(), n);
        out.anhaengen('\n');
        ++anz;
    }
    if (int r = pruefen(P, in, out)) return r;
    *P.protokoll << anz << " Zeilen bearbeitet\n";
    return 0;
} catch (...) {
    return speicher_meldung(P.protokoll, LABEL, 224, " malloc fehler\n");
}

void charcon_reset_prozess_werte() {
    lookahead = 1;
}
