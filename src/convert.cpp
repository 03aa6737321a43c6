// RECCON and MUSCON: the control-string parser, the pattern matcher and the
// replacement writer they share. Open placeholders look ahead for the next
// element; those searches are cached per element so that MUSCON, which
// tries its rules at every position, stays linear in the input.
#include "convert.h"

#include "blockausgabe.h"
#include "meldung.h"
#include "modulschema.h"
#include "quelle.h"
#include "speicherwache.h"
#include "up.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ostream>

namespace {

const char* const LABEL = "src\\convert";

bool ist_ziffer(char c) {
    return c >= '0' && c <= '9';
}
bool ist_buchstabe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool ist_anfuehrungszeichen(char c) {
    return c == '\'' || c == '"';
}
// Bytes are indexed through this into the 256-entry tables, so a char above 127 never becomes a
// negative index.
uint8_t u8(char c) {
    return static_cast<uint8_t>(c);
}

// Blanks and comments as skip_blanks_and_comments skips them, but an
// unclosed "/*" stops the cursor on its '/' (false) instead of leaving it
// where it started.
bool bis_zum_inhalt(const char*& cursor) {
    // The shared skipper is tried on a copy first, and the cursor only takes its stop position
    // when it reports success (0).
    for (;;) {
        const char* c = cursor;
        if (::skip_blanks_and_comments(c) == 0) {
            cursor = c;
            return true;
        }
        // Step over one blank or closed comment at a time up to the open one.
        const char* p = cursor;
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            ++cursor;
        } else if (p[0] == '/' && p[1] == '/') {
            while (*cursor && *cursor != '\n') ++cursor;
        } else {
            const char* e = std::strstr(p + 2, "*/");
            if (!e) return false;
            cursor = e + 2;
        }
    }
}

// The first character is taken without a check because callers only come here on a letter.
// Letters, digits and '_' follow. For example, "znr2]" gives "znr2" and leaves the cursor on ']'.
std::string name_lesen(const char*& c) {
    const char* a = c;
    ++c;
    while (ist_buchstabe(*c) || ist_ziffer(*c) || *c == '_') ++c;
    return std::string(a, static_cast<size_t>(c - a));
}

} // namespace

Convert::Convert() = default;
Convert::~Convert() = default;

// The variable list is rebuilt on every run. znr and zeit always take indices 0 and 1 with empty
// values, so a replacement may name them even though no pattern binds them; get_variable rejects
// any other name not yet known.
int Convert::start(Parameter& P) {
    aus = P.aus;
    aus_stream = P.aus_stream;
    log = P.protokoll;
    variablen.clear();
    variablen.push_back({"znr", ""});
    variablen.push_back({"zeit", ""});
    return 0;
}

// This is a linear search that returns -1 when the name is absent. get_unbekannte then adds the
// name, while get_variable reports an error.
int32_t Convert::variable_index(const std::string& name) const {
    for (size_t i = 0; i < variablen.size(); ++i)
        if (variablen[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// Only an unclosed block comment fails. Callers treat any nonzero value as failure.
int Convert::skip_blanks_and_comments(const char*& cursor) {
    if (bis_zum_inhalt(cursor)) return 0;
    return meldung(log, LABEL, 350, "Fehler in Kommentar \n");
}

// Statements are parsed in text order, and that is the order in which the rules are later tried.
// Each rule gets its first-byte filter before it is stored. Result: 0 at the end of the text, 1 on
// the first faulty statement.
int Convert::get_steuerstring(const char* text, std::vector<Rule>& rules, std::ostream& prot) {
    const char* cursor = text;
    for (;;) {
        Rule r;
        int k = get_anweisung(cursor, r, prot);
        if (k == 2) return 0;
        if (k == 1) return 1;
        filter_setzen(r);
        rules.push_back(std::move(r));
    }
}

// anweisung -> { ';' } muster '=' ersetzung
int Convert::get_anweisung(const char*& cursor, Rule& rule, std::ostream& prot) {
    // An unclosed comment is left for get_muster to report.
    for (;;) {
        bis_zum_inhalt(cursor);
        // Empty statements such as ";;" and a leading ';' are stepped over.
        if (*cursor != ';') break;
        ++cursor;
    }
    // Because of this, text that ends after separators finishes parsing cleanly, and a trailing
    // ';' is allowed.
    if (*cursor == 0) return 2;
    // The statement's first character is kept only for the error line.
    char anfang = *cursor;
    // The pattern must stop exactly on '='; any other stop is an error.
    if (get_muster(cursor, rule.muster, '=') != 0 || *cursor != '=') {
        meldung(prot, LABEL, 228, " fehler\n");
        prot << LABEL << 209 << " fehler " << anfang << "\n";
        return 1;
    }
    ++cursor;
    if (get_ersetzung(cursor, rule.ersetzung) != 0) {
        meldung(prot, LABEL, 233, " fehler\n");
        prot << LABEL << 209 << " fehler " << anfang << "\n";
        return 1;
    }
    return 0;
}

// muster -> { ',' | quoted | unquoted | '[' unbekannte ']' } up to ende
int Convert::get_muster(const char*& cursor, std::vector<Element>& elements, char ende) {
    const char*& c = cursor;
    for (;;) {
        if (skip_blanks_and_comments(c) != 0) return 1;
        char ch = *c;
        // A pattern needs at least one element, so "=x" fails with message 590.
        if (ch == ende) {
            if (elements.empty()) return meldung(log, LABEL, 590, "scanf leer\n");
            return 0;
        }
        // Commas only separate elements at the start of one. A comma inside unquoted text stays
        // part of it, because get_unquotiert does not stop on ','.
        if (ch == ',') {
            ++c;
            continue;
        }
        Element e;
        if (ist_anfuehrungszeichen(ch)) {
            if (get_quotiert(c, e.text) != 0) {
                *log << LABEL << 685 << "fehler bei scanf operand"
                     << "\n";
                return 1;
            }
        } else if (ch == '[') {
            if (get_unbekannte(c, e) != 0) return 1;
        } else if (ch == 0 || ch == ';' || ch == ')' || ch == '$') {
            return 1;
        } else if (get_unquotiert(c, e.text) != 0) {
            return 1;
        }
        elements.push_back(std::move(e));
    }
}

// unbekannte -> '[' { number | class | name | ',' | ' ' } ']'
int Convert::get_unbekannte(const char*& c, Element& e) {
    // Defaults: variable -1, no class and length -1. match_muster reads length >= 1 as a fixed
    // byte count, 0 as a possibly empty run and a negative length as a run of at least one byte or
    // an open placeholder.
    e.kind = 1;
    ++c;
    for (;;) {
        char ch = *c;
        if (ch == ']') {
            ++c;
            return 0;
        }
        if (ch == ',' || ch == ' ') {
            ++c;
        } else if (ist_ziffer(ch)) {
            // A later number in the same brackets overwrites an earlier one. For example, "[3]"
            // gives length 3.
            e.length = static_cast<int32_t>(ziffern_lesen(c, INT32_MAX));
        } else if (ist_anfuehrungszeichen(ch)) {
            // The class table is allocated once. A second quoted class in the same brackets
            // replaces the first, because get_klasse clears the table.
            if (!e.klasse) e.klasse = std::make_unique<std::array<bool, 256>>();
            if (get_klasse(c, *e.klasse) != 0) return 1;
        } else if (ist_buchstabe(ch)) {
            // A pattern may introduce new names. They start empty and become values that
            // replacements refer to.
            std::string name = name_lesen(c);
            int32_t i = variable_index(name);
            if (i < 0) {
                variablen.push_back({name, ""});
                i = static_cast<int32_t>(variablen.size() - 1);
            }
            e.variable = i;
        } else {
            return meldung(log, LABEL, 678, " fehler\n");
        }
    }
}

// class -> quote ['-'] { byte | byte '-' byte | escape } quote
int Convert::get_klasse(const char*& c, std::array<bool, 256>& klasse) {
    // The opening quote character must also close the class.
    char q = *c++;
    klasse.fill(false);
    bool negiert = false;
    // A leading '-' inverts the finished set; it is not a range.
    if (*c == '-') {
        negiert = true;
        ++c;
    }
    char esc[4];
    // One class byte is read here, either plain or an escape decoded by decode_escape, of which
    // only the first byte is used.
    auto one = [&](uint8_t& b) {
        if (*c == '\\') {
            if (decode_escape(c, esc, *log) < 0)
                return meldung(log, LABEL, 642, "quotierung nicht paarig\n");
            b = u8(esc[0]);
        } else {
            b = u8(*c++);
        }
        return 0;
    };
    for (;;) {
        if (*c == 0) return meldung(log, LABEL, 623, "quotierung nicht paarig\n");
        if (*c == q) {
            ++c;
            break;
        }
        uint8_t lo = 0;
        if (one(lo) != 0) return 1;
        klasse[lo] = true;
        // Without a following '-' the byte stands alone.
        if (*c != '-') continue;
        // A '-' at the very end of the text cannot start a range.
        if (c[1] == 0) return meldung(log, LABEL, 629, "end < anf\n");
        if (c[1] == q) {
            // A '-' just before the closing quote is listed itself.
            klasse[u8('-')] = true;
            ++c;
            continue;
        }
        ++c;
        uint8_t hi = 0;
        if (one(hi) != 0) return 1;
        // b is unsigned, so a range ending at 255 stops after 255. If hi is below lo, only lo is
        // set: "'0-9'" sets 10 entries, while "'9-0'" sets only '9'.
        for (unsigned b = lo; b <= hi; ++b) klasse[b] = true;
    }
    // Negation comes after all ranges, so "'-a-z'" accepts every byte except lowercase letters.
    if (negiert)
        for (bool& f : klasse) f = !f;
    return 0;
}

// ersetzung -> { quoted | unquoted | '[' variable ']' | "$datum(" format ')' }
// up to NUL, ';' or '='
int Convert::get_ersetzung(const char*& cursor, std::vector<Element>& elements) {
    const char*& c = cursor;
    for (;;) {
        if (skip_blanks_and_comments(c) != 0) return 1;
        char ch = *c;
        // A further '=' ends the statement here. The next pattern then starts on '=' and is empty,
        // which get_muster rejects.
        if (ch == 0 || ch == ';' || ch == '=') return 0;
        Element e;
        if (ist_anfuehrungszeichen(ch)) {
            if (get_quotiert(c, e.text) != 0) return meldung(log, LABEL, 320, " fehler\n");
        } else if (ch == '[') {
            if (get_variable(c, e) != 0) return 1;
        } else if (ch == '$') {
            // After '$' only "$datum(" is accepted.
            if (std::strncmp(c, "$datum(", 7) != 0) return 1;
            c += 7;
            std::string format;
            // The format is read as unquoted text, so it stops at ')', which is skipped when
            // present.
            if (get_unquotiert(c, format) != 0) return 1;
            if (*c) ++c;
            e.kind = 2;
            // The date is turned into text once, while parsing, so every replacement written in
            // one run carries the same date.
            e.text = datum_text(format);
        } else if (ch == ')') {
            return 1;
        } else if (get_unquotiert(c, e.text) != 0) {
            return 1;
        }
        elements.push_back(std::move(e));
    }
}

// variable -> '[' { ['-'] number | name | ',' | ' ' } ']'
int Convert::get_variable(const char*& c, Element& e) {
    // Length 0 here means the whole value is written. This differs from the -1 that pattern
    // placeholders start with.
    e.kind = 1;
    e.length = 0;
    ++c;
    bool minus = false;
    for (;;) {
        char ch = *c;
        if (ch == 0) return meldung(log, LABEL, 255, " fehler\n");
        if (ch == ']') {
            ++c;
            break;
        }
        if (ch == ',' || ch == ' ') {
            ++c;
        } else if (ch == '-') {
            minus = true;
            ++c;
        } else if (ist_ziffer(ch)) {
            int32_t n = static_cast<int32_t>(ziffern_lesen(c, INT32_MAX));
            // A wider field would only pad every match with megabytes of blanks.
            if (n > 1000000) return meldung(log, LABEL, 283, " fehler\n");
            // For example, "[name,-10]" gives length -10 and "[name,10]" gives length 10.
            e.length = minus ? -n : n;
        } else if (ist_buchstabe(ch)) {
            // The name must already exist: znr, zeit, or a name that a pattern parsed earlier has
            // introduced, including this rule's own pattern.
            int32_t i = variable_index(name_lesen(c));
            if (i < 0) return meldung(log, LABEL, 280, " fehler\n");
            e.variable = i;
        } else {
            return meldung(log, LABEL, 283, " fehler\n");
        }
    }
    // Without a name there is nothing to write.
    if (e.variable < 0) return meldung(log, LABEL, 280, " fehler\n");
    return 0;
}

// Each escape is decoded and only its first byte is kept. The cursor moves past the closing quote
// only on success; on an error it stays where it was.
int Convert::get_quotiert(const char*& cursor, std::string& out) {
    const char* c = cursor;
    char q = *c++;
    char esc[4];
    out.clear();
    while (*c != q) {
        if (*c == 0) return meldung(log, LABEL, 377, "quotierung nicht paarig\n");
        if (*c == '\\') {
            if (decode_escape(c, esc, *log) < 0)
                return meldung(log, LABEL, 384, "quotierung nicht paarig\n");
            out.push_back(esc[0]);
        } else {
            out.push_back(*c++);
        }
    }
    cursor = c + 1;
    return 0;
}

// The result may be empty, since it stops at the first stop character. Only a faulty escape makes
// this fail.
int Convert::get_unquotiert(const char*& cursor, std::string& out) {
    const char* c = cursor;
    char esc[4];
    out.clear();
    for (;;) {
        char ch = *c;
        if (ch == 0 || ch == '\t' || ch == '\n' || ch == ';' || ch == '=' || ch == ')' ||
            ist_anfuehrungszeichen(ch) || ch == '$' || ch == ' ' || ch == '[')
            break;
        if (ch == '\\') {
            if (decode_escape(c, esc, *log) < 0)
                return meldung(log, LABEL, 415, "quotierung nicht paarig\n");
            out.push_back(esc[0]);
        } else {
            out.push_back(ch);
            ++c;
        }
    }
    cursor = c;
    return 0;
}

// The clock fixed with set_zeit takes the place of the real time. "jjjj" is tested before "jj" so
// that a four-digit year is not read as two two-digit ones. Every other format character is copied
// as is. An empty format gives year, month and day joined by '-'.
std::string Convert::datum_text(const std::string& format) const {
    std::time_t t = feste_zeit != 0 ? feste_zeit : std::time(nullptr);
    struct tm tm {};
    localtime_r(&t, &tm);
    const std::string f = format.empty() ? "jjjj-mm-tt" : format;
    std::string out;
    char num[16];
    for (size_t i = 0; i < f.size();) {
        if (f.compare(i, 4, "jjjj") == 0) {
            std::snprintf(num, sizeof num, "%04d", tm.tm_year + 1900);
            i += 4;
        } else if (f.compare(i, 2, "jj") == 0) {
            std::snprintf(num, sizeof num, "%02d", tm.tm_year + 1900 - 2000);
            i += 2;
        } else if (f.compare(i, 2, "mm") == 0) {
            std::snprintf(num, sizeof num, "%02d", tm.tm_mon + 1);
            i += 2;
        } else if (f.compare(i, 2, "tt") == 0) {
            std::snprintf(num, sizeof num, "%02d", tm.tm_mday);
            i += 2;
        } else {
            out.push_back(f[i++]);
            continue;
        }
        out += num;
    }
    return out;
}

// A rule whose first element needs a particular first byte is tried only
// where the text has one of those bytes.
void Convert::filter_setzen(Rule& r) {
    // The filter depends only on the first pattern element.
    r.hat_filter = false;
    if (r.muster.empty()) return;
    const Element& e = r.muster[0];
    // A constant can only begin with its own first byte.
    if (e.kind == 0 && !e.text.empty()) {
        r.anfang.fill(false);
        r.anfang[u8(e.text[0])] = true;
        r.hat_filter = true;
    } else if (e.kind == 1 && e.klasse && e.length != 0) {
        r.anfang = *e.klasse;
        r.hat_filter = true;
    }
}

// The first zero byte at or after p, or end; searches stop there.
const char* Convert::null_ab(const char* p, const char* end) {
    // The result is reused within the same generation when p lies between the last start and the
    // zero found. No zero lies in that stretch, so the first zero at or after p is the same.
    if (null_gen == generation && p >= null_von && p <= null_pos) return null_pos;
    const void* z = std::memchr(p, 0, static_cast<size_t>(end - p));
    null_gen = generation;
    null_von = p;
    null_pos = z ? static_cast<const char*>(z) : end;
    return null_pos;
}

// The first occurrence of e's text at or after p. A search from p' >= von
// has the same answer as long as p' has not passed the hit (or the limit).
const char* Convert::suche_konstante(const Element& e, const char* p, const char* end) {
    // For example, a search from 100 that hit at 140 answers a later search from 120 without
    // scanning again. A miss stays valid for starts up to the limit.
    if (e.such_gen == generation && e.such_von && p >= e.such_von &&
        p <= (e.such_fund ? e.such_fund : e.such_grenze))
        return e.such_fund;
    const char* z = null_ab(p, end);
    // Only the stretch before the first zero byte is searched.
    const void* hit = memmem(p, static_cast<size_t>(z - p), e.text.data(), e.text.size());
    e.such_gen = generation;
    e.such_von = p;
    e.such_fund = static_cast<const char*>(hit);
    e.such_grenze = z;
    return e.such_fund;
}

// This uses the same caching as suche_konstante, but looks for the first byte that lies in the
// element's class.
const char* Convert::suche_klasse(const Element& e, const char* p, const char* end) {
    if (e.such_gen == generation && e.such_von && p >= e.such_von &&
        p <= (e.such_fund ? e.such_fund : e.such_grenze))
        return e.such_fund;
    const char* z = null_ab(p, end);
    const auto& kl = *e.klasse;
    const char* q = p;
    while (q < z && !kl[u8(*q)]) ++q;
    e.such_gen = generation;
    e.such_von = p;
    e.such_fund = q < z ? q : nullptr;
    e.such_grenze = z;
    return e.such_fund;
}

// sperre (when given) receives the position before which the rule cannot
// match when its first element, an open placeholder, finds nothing to end on.
int Convert::match_muster(const char* pos, const char* end, const std::vector<Element>& pattern,
                          const char*& treffer_ende, std::ostream&, const char** sperre) {
    // Every path returns 0. A match is signalled only by treffer_ende, which is set once every
    // element has matched.
    treffer_ende = nullptr;
    const char* p = pos;
    const size_t n = pattern.size();
    // bind copies the matched bytes into the named variable. Values from a failed attempt remain
    // in the variables until they are overwritten.
    auto bind = [&](const Element& e, const char* a, const char* b) {
        if (e.variable >= 0)
            variablen[static_cast<size_t>(e.variable)].wert.assign(a, static_cast<size_t>(b - a));
    };
    for (size_t i = 0; i < n; ++i) {
        const Element& e = pattern[i];
        const size_t vorrat = static_cast<size_t>(end - p);
        if (e.kind == 0) {
            size_t k = e.text.size();
            // A constant must appear exactly at p.
            if (vorrat < k || std::memcmp(p, e.text.data(), k) != 0) return 0;
            p += k;
            continue;
        }
        if (e.klasse) {
            const auto& kl = *e.klasse;
            if (e.length >= 1) {
                size_t k = static_cast<size_t>(e.length);
                if (vorrat < k) return 0;
                for (size_t j = 0; j < k; ++j)
                    if (!kl[u8(p[j])]) return 0;
                bind(e, p, p + k);
                p += k;
            } else {
                // The run is greedy and never gives bytes back. With a digit class followed by the
                // constant '1', the text "121" fails: the run takes all three bytes and nothing is
                // left for '1'.
                const char* q = p;
                while (q < end && kl[u8(*q)]) ++q;
                // Length 0 accepts an empty run, while a negative length needs at least one byte.
                if (q == p && e.length < 0) return 0;
                bind(e, p, q);
                p = q;
            }
            continue;
        }
        if (e.length >= 1) {
            size_t k = static_cast<size_t>(e.length);
            if (vorrat < k) return 0;
            bind(e, p, p + k);
            p += k;
            continue;
        }
        // An open placeholder ends where the element behind it begins.
        if (i + 1 == n) {
            bind(e, p, end);
            p = end;
            continue;
        }
        const Element& f = pattern[i + 1];
        if (f.kind == 0) {
            const char* hit = suche_konstante(f, p, end);
            if (!hit) {
                // Only a leading open placeholder sets sperre: its search starts at pos itself,
                // and no occurrence lies before the limit, so no start before that limit can
                // succeed.
                if (i == 0 && sperre) *sperre = f.such_grenze;
                return 0;
            }
            bind(e, p, hit);
            // The constant is consumed together with the placeholder, and the ++i below skips its
            // own turn.
            p = hit + f.text.size();
            ++i;
        } else if (f.kind == 1 && f.klasse) {
            const char* hit = suche_klasse(f, p, end);
            if (!hit) {
                if (i == 0 && sperre) *sperre = f.such_grenze;
                return 0;
            }
            bind(e, p, hit);
            // The class element is not consumed here. The next turn matches it itself from the
            // hit.
            p = hit;
        }
        // Before another placeholder without a class it binds nothing.
    }
    treffer_ende = p;
    return 0;
}

int Convert::put_neu(const std::vector<Element>& replacement, int64_t& count) {
    // 63 blanks plus the terminator; pad writes long gaps in pieces of at most 63.
    static const char blanks[64] =
        "                                                               ";
    auto pad = [&](size_t k) {
        count += static_cast<int64_t>(k);
        while (k > 0) {
            size_t s = std::min(k, sizeof blanks - 1);
            out->anhaengen(blanks, s);
            k -= s;
        }
    };
    for (const Element& e : replacement) {
        if (e.kind != 1) {
            out->anhaengen(e.text.data(), e.text.size());
            count += static_cast<int64_t>(e.text.size());
            continue;
        }
        // The index is valid because get_variable admits no element without a known name.
        const std::string& v = variablen[static_cast<size_t>(e.variable)].wert;
        size_t w = e.length < 0 ? static_cast<size_t>(-static_cast<int64_t>(e.length))
                                : static_cast<size_t>(e.length);
        // Width 0 writes the whole value, and a longer value is cut to the width. With width 5,
        // "abcdefg" gives "abcde" and "ab" gives three blanks then "ab"; with width -5, "ab" is
        // followed by three blanks.
        size_t k = (w == 0 || v.size() < w) ? v.size() : w;
        if (e.length > 0 && k < w) pad(w - k);
        out->anhaengen(v.data(), k);
        count += static_cast<int64_t>(k);
        if (e.length < 0 && k < w) pad(w - k);
    }
    return 0;
}

// Each line is tried against the rules in order. The first complete match writes its replacement
// in place of the whole line, and any bytes after the match end are dropped. A line that no rule
// matches is copied unchanged.
int Convert::reccon(Parameter& P) try {
    const Modulschema schema(P);
    if (!P.ein) return meldung(P.protokoll, LABEL, 98, " Reccon benoetigt Eingabedatei\n");
    start(P);
    std::vector<Rule> rules;
    if (get_steuerstring(P.steuerstring, rules, *log) != 0)
        return meldung(log, LABEL, 114, " fehler\n");

    // Output goes to the FILE when one is given, otherwise to the stream.
    out = std::make_unique<BlockAusgabe>(aus, aus ? nullptr : aus_stream);
    std::string line;
    int64_t zeilen = 0, geschrieben = 0;
    Quelle ein(P.ein);
    ein.an_ausgabe_binden(*out);
    int32_t gelesen;
    while ((gelesen = ein.zeile(line)) == Quelle::GELESEN) {
        // The line buffer's contents change, even at the same address, so every cached search must
        // be invalidated for each line.
        ++generation;
        const char* b = line.data();
        const char* e = b + line.size();
        bool fertig = false;
        for (const Rule& r : rules) {
            // For an empty line *b reads the string's terminating zero.
            if (r.hat_filter && !r.anfang[u8(*b)]) continue;
            const char* te = nullptr;
            match_muster(b, e, r.muster, te, *log);
            if (te) {
                put_neu(r.ersetzung, geschrieben);
                fertig = true;
                break;
            }
        }
        if (!fertig) out->anhaengen(b, line.size());
        ++zeilen;
    }
    if (gelesen == Quelle::FEHLER) return meldung(log, LABEL, 116, " Lesefehler Eingabe\n");
    if (!out->abschluss()) return meldung(log, LABEL, 118, " Schreibfehler Ausgabe\n");
    *log << "RECCON hat " << zeilen << " Zeilen bearbeitet\n";
    return 0;
} catch (...) {
    return speicher_meldung(P.protokoll, LABEL, 687, " malloc fehler\n");
}

int Convert::muscon(Parameter& P) try {
    const Modulschema schema(P);
    if (!P.ein) return meldung(P.protokoll, LABEL, 150, " Muscon benoetigt Eingabedatei\n");
    start(P);
    std::vector<Rule> rules;
    if (get_steuerstring(P.steuerstring, rules, *log) != 0)
        return meldung(log, LABEL, 156, " fehler\n");

    Quelle ein(P.ein);
    // 0 means the whole file is loaded and 2 means a read error. Any other value means there is
    // not enough memory.
    int geladen = ein.ganz();
    if (geladen == 2) return meldung(log, LABEL, 158, " Lesefehler Eingabe\n");
    if (geladen != 0) {
        *log << "Restlicher Hauptspeicher langt nicht fuer ganze Datei mit "
             << ein.ganz_groesse() + 1 << " Bytes\n"
             << "(Andere Anwendungen bitte schliessen)\n";
        return 1;
    }
    // This is the union of the filtered rules' first bytes. It is used to skip positions where
    // none of them can begin.
    std::array<bool, 256> anfang{};
    bool gefiltert = false;
    for (const Rule& r : rules) {
        if (!r.hat_filter) continue;
        gefiltert = true;
        for (int b = 0; b < 256; ++b) anfang[b] = anfang[b] || r.anfang[b];
    }

    out = std::make_unique<BlockAusgabe>(aus, aus ? nullptr : aus_stream);
    // One generation covers the whole run: the text stays fixed, so cached searches stay valid
    // while p moves forward. This keeps the run linear.
    ++generation;
    const char* p = ein.ganz_daten();
    const char* end = p + ein.ganz_groesse();
    int64_t treffer = 0, geschrieben = 0;
    // The mapped input is read page by page as the loop goes: it ends with
    // the output's first failed write.
    while (p < end && out->gut()) {
        bool gefunden = false;
        for (Rule& r : rules) {
            // A rule is skipped until p reaches the position its last failed search reported.
            if (r.gesperrt_bis && p < r.gesperrt_bis) continue;
            if (r.hat_filter && !r.anfang[u8(*p)]) continue;
            const char* te = nullptr;
            const char* sperre = nullptr;
            match_muster(p, end, r.muster, te, *log, &sperre);
            if (sperre) r.gesperrt_bis = sperre;
            // A match of no bytes would never move on: it counts as none.
            if (te && te > p) {
                put_neu(r.ersetzung, geschrieben);
                ++treffer;
                p = te;
                gefunden = true;
                break;
            }
        }
        if (gefunden) continue;
        // Copy up to the next position at which some rule may match.
        const char* q = p + 1;
        const char* frei = end;
        for (const Rule& r : rules) {
            // A blocked rule bounds the copy at its release position. An unblocked rule without a
            // filter could match anywhere, so the copy stops after one byte.
            if (r.gesperrt_bis && r.gesperrt_bis > q) {
                frei = std::min(frei, r.gesperrt_bis);
            } else if (!r.hat_filter) {
                frei = q;
                break;
            }
        }
        // Without filtered rules, q jumps straight to frei. For example, with every rule blocked
        // until offset 500 and p at 100, 400 bytes are copied at once. Otherwise q stops at the
        // first byte that some filter allows.
        if (!gefiltert) {
            q = std::max(q, frei);
        } else {
            while (q < frei && !anfang[u8(*q)]) ++q;
        }
        out->anhaengen(p, static_cast<size_t>(q - p));
        geschrieben += q - p;
        p = q;
    }
    // abschluss writes out what is still buffered and reports whether all writes succeeded.
    if (!out->abschluss()) return meldung(log, LABEL, 160, " Schreibfehler Ausgabe\n");
    *log << "MUSCON hat " << ein.ganz_groesse() << " Zeichen eingelesen\n"
         << "           " << treffer << " Muster gefunden\n"
         << "           " << geschrieben << " Zeichen geschrieben\n";
    return 0;
} catch (...) {
    return speicher_meldung(P.protokoll, LABEL, 689, " malloc fehler\n");
}
