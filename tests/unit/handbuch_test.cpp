// The help pages are the manual: every marked example in them runs through
// its module here, so a page cannot promise what the program does not do.
// An example is <pre class="beispiel" data-modul="ID"> (the control text or
// program), followed by <pre class="eingabe">, <pre class="ausgabe"> and
// optionally <pre class="protokoll">; attributes data-eingabe ("datei",
// "text", "keine"), data-ausgabe ("datei", "temporaer") and data-status.
#include "addsub.h"
#include "charcon.h"
#include "charsta.h"
#include "convert.h"
#include "hexdump.h"
#include "osra/ausfuehren.h"
#include "osra/wortliste.h"
#include "recsta.h"
#include "select.h"
#include "sort.h"
#include "utfsta.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path html_dir() {
    return fs::path(VUMO_HILFESEITEN);
}

// Every page in this list is scanned for examples and checked for output blocks and UTF-8; a page
// left out of the list is not tested at all.
const char* const seiten[] = {"vumo.html",        "osra.html",         "sortieren.html",
                              "selektieren.html", "konvertieren.html", "statistik.html",
                              "kembo.html"};

// Reads raw bytes, so the UTF-8 check sees the file unchanged; a page that cannot be opened reads
// as an empty string and yields no blocks.
std::string lies(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Turns HTML character references back into bytes. An '&' counts only when a ';' follows within 8
// characters. Numeric references are written as UTF-8: &#228; is 0xE4, below 0x800, so it becomes
// the two bytes 0xC3 0xA4. Unknown names stay as written. i jumps to the ';', so "&amp;lt;" gives
// "&lt;", not "<".
std::string entschluesseln(const std::string& s) {
    static const std::map<std::string, std::string> namen = {
        {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        size_t e;
        if (s[i] != '&' || (e = s.find(';', i)) == std::string::npos || e - i > 8) {
            out += s[i];
            continue;
        }
        std::string n = s.substr(i + 1, e - i - 1);
        if (!n.empty() && n[0] == '#') {
            unsigned long c = n.size() > 1 && (n[1] == 'x' || n[1] == 'X')
                                  ? std::stoul(n.substr(2), nullptr, 16)
                                  : std::stoul(n.substr(1));
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else {
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        } else if (namen.count(n)) {
            out += namen.at(n);
        } else {
            out += s.substr(i, e - i + 1);
        }
        i = e;
    }
    return out;
}

// Returns the value of the first name="..." in the tag, or an empty string when there is none;
// only double-quoted values are read.
std::string attribut(const std::string& tag, const std::string& name) {
    std::string such = name + "=\"";
    size_t p = tag.find(such);
    if (p == std::string::npos) return std::string();
    p += such.size();
    return tag.substr(p, tag.find('"', p) - p);
}

// Without a data-modul or data-status attribute, modul and status stay 0. Both kinds stay "datei"
// unless the tag names another.
struct Beispiel {
    std::string name; // page and number, for the test's name
    int modul = 0;
    std::string steuer, eingabe, ausgabe, protokoll;
    bool hat_protokoll = false;
    std::string eingabe_art = "datei", ausgabe_art = "datei";
    int status = 0;
};

// Lets gtest print a parameter as its name instead of its bytes.
void PrintTo(const Beispiel& b, std::ostream* os) {
    *os << b.name;
}

// The <pre> blocks of a page in order: class, opening tag, decoded content
// (one line end right after the tag is dropped, as a browser drops it).
struct Block {
    std::string klasse, tag, text;
};

// Each block runs from "<pre" through the next '>' to the following "</pre>"; an unclosed block
// ends the scan. p then moves past the 6 characters of "</pre>".
std::vector<Block> bloecke(const std::string& html) {
    std::vector<Block> v;
    size_t p = 0;
    while ((p = html.find("<pre", p)) != std::string::npos) {
        size_t t = html.find('>', p);
        size_t e = html.find("</pre>", t);
        if (t == std::string::npos || e == std::string::npos) break;
        Block b;
        b.tag = html.substr(p, t + 1 - p);
        b.klasse = attribut(b.tag, "class");
        std::string roh = html.substr(t + 1, e - t - 1);
        if (!roh.empty() && roh[0] == '\n') roh.erase(0, 1);
        b.text = entschluesseln(roh);
        v.push_back(b);
        p = e + 6;
    }
    return v;
}

// Examples are numbered per page in order, so the second on osra.html is osra_2. These names
// become the test names, and inserting an example renames those after it. Every block up to the
// next example belongs to it, and a later block of the same class replaces an earlier one.
std::vector<Beispiel> beispiele() {
    std::vector<Beispiel> alle;
    for (const char* seite : seiten) {
        std::vector<Block> v = bloecke(lies(html_dir() / seite));
        int nr = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i].klasse != "beispiel") continue;
            Beispiel b;
            std::string stamm = fs::path(seite).stem().string();
            b.name = stamm + "_" + std::to_string(++nr);
            b.modul = std::atoi(attribut(v[i].tag, "data-modul").c_str());
            b.steuer = v[i].text;
            if (!attribut(v[i].tag, "data-eingabe").empty())
                b.eingabe_art = attribut(v[i].tag, "data-eingabe");
            if (!attribut(v[i].tag, "data-ausgabe").empty())
                b.ausgabe_art = attribut(v[i].tag, "data-ausgabe");
            b.status = std::atoi(attribut(v[i].tag, "data-status").c_str());
            for (size_t j = i + 1; j < v.size() && v[j].klasse != "beispiel"; ++j) {
                if (v[j].klasse == "eingabe") b.eingabe = v[j].text;
                if (v[j].klasse == "ausgabe") b.ausgabe = v[j].text;
                if (v[j].klasse == "protokoll") {
                    b.protokoll = v[j].text;
                    b.hat_protokoll = true;
                }
            }
            alle.push_back(b);
        }
    }
    return alle;
}

// The control text as the window hands it over: with lines, it ends in one.
std::string steuerstring(std::string s) {
    // Empty or one-line text is left as it is. Only text with a line break gets a final newline:
    // "a\nb" becomes "a\nb\n". The find fails first for an empty string, so back() is never
    // reached on it.
    if (s.find('\n') != std::string::npos && s.back() != '\n') s += '\n';
    return s;
}

// Maps data-modul numbers to entries. A number without a case, such as 1 or 15, gives an empty
// entry, which the test reports as unknown.
ToolEntry modul(int id) {
    switch (id) {
    case 2:
        return [](Parameter& p) { return osra_ausfuehren(p); };
    case 3:
        return [](Parameter& p) { return Sort().recsort(p); };
    case 4:
        return [](Parameter& p) { return Sort().titsort(p); };
    case 5:
        return [](Parameter& p) { return Select().recsel(p); };
    case 6:
        return [](Parameter& p) { return Select().titsel(p); };
    case 7:
        return [](Parameter& p) { return Convert().reccon(p); };
    case 8:
        return [](Parameter& p) { return Convert().muscon(p); };
    case 9:
        return charcon;
    case 10:
        return [](Parameter& p) { return Addsub().addsub(p); };
    case 11:
        return charsta;
    case 12:
        return utfsta;
    case 13:
        return recsta;
    case 14:
        return katsta;
    case 16:
        return hexdump;
    default:
        return nullptr;
    }
}

// The cast keeps std::isalnum defined for bytes above 0x7F, which are negative where char is
// signed.
bool ist_wortzeichen(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Examples that write files name them relative; each run has a fresh
// directory.
ToolResult beispiel_laufen(const Beispiel& b, const ToolEntry& entry) {
    TempDir dir;
    // zurueck is declared after dir, so it is destroyed first. The old working directory comes
    // back before the temporary directory goes, also when run_tool throws.
    struct Zurueck {
        fs::path alt = fs::current_path();
        ~Zurueck() { fs::current_path(alt); }
    } zurueck;
    fs::current_path(dir.path());
    // "keine" gives no input and "text" hands the block as typed input. Any other kind, the
    // default "datei" included, goes through ToolInput::file.
    ToolInput ein = b.eingabe_art == "keine"  ? ToolInput::none()
                    : b.eingabe_art == "text" ? ToolInput::typed(b.eingabe)
                                              : ToolInput::file(b.eingabe);
    // The fourth argument is true unless data-ausgabe is "temporaer".
    return run_tool(entry, steuerstring(b.steuer), ein, b.ausgabe_art != "temporaer");
}

class Handbuch : public ::testing::TestWithParam<Beispiel> {};

TEST_P(Handbuch, BeispielLiefertWasDieSeiteZeigt) {
    const Beispiel& b = GetParam();
    ToolEntry entry = modul(b.modul);
    ASSERT_TRUE(entry) << b.name << ": unknown data-modul " << b.modul;
    auto r = beispiel_laufen(b, entry);
    EXPECT_EQ(r.ausgabe, b.ausgabe) << b.name << "\n" << b.steuer;
    // The log is compared only where the page shows a protokoll block. The status is always
    // compared, and it is 0 when the tag has no data-status.
    if (b.hat_protokoll) {
        EXPECT_EQ(r.protokoll, b.protokoll) << b.name << "\n" << b.steuer;
    }
    EXPECT_EQ(r.status, b.status) << b.name << "\n" << r.protokoll;
}

// Every Ostrivo example gives the same bytes with the fast paths off: the
// generic path is the fast one's reference.
class HandbuchOstrivo : public ::testing::TestWithParam<Beispiel> {};

std::vector<Beispiel> ostrivo_beispiele() {
    std::vector<Beispiel> v;
    for (const Beispiel& b : beispiele())
        if (b.modul == 2) v.push_back(b);
    return v;
}

TEST_P(HandbuchOstrivo, OhneSchnellwegeDasselbe) {
    const Beispiel& b = GetParam();
    ToolResult r[2];
    // Runs each example with schnellwege 0, then 1, each in its own fresh directory, so files
    // written by the first run cannot feed the second.
    for (int schnell = 0; schnell < 2; ++schnell)
        r[schnell] = beispiel_laufen(b, [schnell](Parameter& p) {
            Ausfuehrung wie;
            wie.schnellwege = schnell;
            return osra_ausfuehren(p, wie);
        });
    EXPECT_EQ(r[0].ausgabe, r[1].ausgabe) << b.name << "\n" << b.steuer;
    EXPECT_EQ(r[0].protokoll, r[1].protokoll) << b.name << "\n" << b.steuer;
    EXPECT_EQ(r[0].status, r[1].status) << b.name;
}

// beispiele() runs while the suites are registered, before any test. An example with an unknown
// module still gets a test, and that test fails.
INSTANTIATE_TEST_SUITE_P(Seiten, Handbuch, ::testing::ValuesIn(beispiele()),
                         [](const ::testing::TestParamInfo<Beispiel>& i) { return i.param.name; });
INSTANTIATE_TEST_SUITE_P(Seiten, HandbuchOstrivo, ::testing::ValuesIn(ostrivo_beispiele()),
                         [](const ::testing::TestParamInfo<Beispiel>& i) { return i.param.name; });

// A page without examples, or an example that lost its expected output
// block, would pass silently; the manual shows input and result beside each.
TEST(HandbuchSeiten, JedesBeispielHatEingabeUndAusgabe) {
    for (const char* seite : seiten) {
        std::vector<Block> v = bloecke(lies(html_dir() / seite));
        // Starts true, so the first example has nothing to answer for. Each example checks that
        // the one before it had an output block, and the check after the loop covers the last.
        bool ausgabe = true;
        for (const Block& b : v) {
            if (b.klasse == "beispiel") {
                EXPECT_TRUE(ausgabe) << seite << ": an example without <pre class=\"ausgabe\">";
                ausgabe = false;
            }
            if (b.klasse == "ausgabe") ausgabe = true;
        }
        EXPECT_TRUE(ausgabe) << seite << ": the last example has no <pre class=\"ausgabe\">";
    }
}

// Words whose example cannot run in a test: they fetch from the network.
const std::set<std::string> ohne_lauf = {"geturl", "ageturl"};

TEST(HandbuchSeiten, OstrivoSeiteBeschreibtJedesWort) {
    std::string html = lies(html_dir() / "osra.html");
    std::string programme;
    for (const Beispiel& b : beispiele())
        if (b.modul == 2) programme += b.steuer + "\n";
    for (const WortZeile& z : wort_tabelle()) {
        std::string w = z.wort;
        // Entries that do not begin with a letter are skipped; the cast keeps std::isalpha defined
        // for bytes above 0x7F.
        if (!std::isalpha(static_cast<unsigned char>(w[0]))) continue;
        EXPECT_NE(html.find("<code class=\"wort\">" + w + "</code>"), std::string::npos)
            << w << " is not described in osra.html";
        if (ohne_lauf.count(w)) continue;
        bool benutzt = false;
        // A hit counts only at word boundaries. For w = "sort", a hit inside "recsort" is rejected
        // because the byte before it is a letter. The end of the programme text counts as a
        // boundary.
        for (size_t p = programme.find(w); p != std::string::npos && !benutzt;
             p = programme.find(w, p + 1))
            benutzt =
                (p == 0 || !ist_wortzeichen(programme[p - 1])) &&
                (p + w.size() >= programme.size() || !ist_wortzeichen(programme[p + w.size()]));
        EXPECT_TRUE(benutzt) << w << " has no example in osra.html";
    }
    // And the other way: a described word that no group's table brings into
    // the join (a group left out of it) would fail as an unknown variable.
    const std::string auf = "<code class=\"wort\">";
    // The reverse direction: every <code class="wort"> element must name a word that finde_wort
    // finds. An unclosed element stops the test.
    for (size_t p = html.find(auf); p != std::string::npos; p = html.find(auf, p + 1)) {
        size_t a = p + auf.size();
        size_t e = html.find("</code>", a);
        ASSERT_NE(e, std::string::npos);
        std::string w = html.substr(a, e - a);
        EXPECT_NE(finde_wort(w.data(), w.size()), nullptr)
            << w << " is in osra.html, not in the table";
    }
}

// The pages are stored and declared as UTF-8, so umlauts survive editing.
TEST(HandbuchSeiten, SeitenSindUtf8) {
    for (const char* seite : seiten) {
        std::string html = lies(html_dir() / seite);
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos) << seite;
        size_t i = 0;
        while (i < html.size()) {
            unsigned char c = html[i];
            // The high bits of the lead byte give 0 to 3 continuation bytes. 0xC3 is 110xxxxx, so
            // one must follow, as in 0xC3 0xA4 for ä. A lead byte of the form 10xxxxxx or 11111xxx
            // gives -1 and fails.
            int n = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
            ASSERT_GE(n, 0) << seite << ": byte " << i << " is no UTF-8";
            // Each continuation byte must lie before the end of the page and have the form
            // 10xxxxxx.
            for (int k = 1; k <= n; ++k)
                ASSERT_TRUE(i + k < html.size() && (html[i + k] & 0xC0) == 0x80)
                    << seite << ": byte " << i << " is no UTF-8";
            i += n + 1;
        }
    }
}

} // namespace
