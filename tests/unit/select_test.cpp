// Selection expressions through RECSEL and TITSEL: which lines and records
// an expression selects, the message chains of faulty expressions, the
// tools' summaries and refusals, and block boundaries of large inputs.
#include "select.h"

#include "tool_fixture.h"
#include "up.h"

#include "quelle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

int32_t recsel(Parameter& p) {
    return Select().recsel(p);
}
int32_t titsel(Parameter& p) {
    return Select().titsel(p);
}

const std::string S = "src\\select";

struct Selected {
    const char* expr;
    std::string input;
    bool selected;
};

// Each line case is one line run through RECSEL, so the expression sees
// the line with its two line ends.
TEST(SelectExpression, OnLines) {
    const std::vector<Selected> cases = {
        {"", "x", true},
        {"", "", true},
        {"/* nur */ // kommentar\n", "x", true},
        {"a/b+c-d", "Xabc 1.1.2000", true},
        {"a/b+c-d", "Yd 31.12.1999", false},
        {"a-b-c", "ab", false},
        {"a-b-c", "ax", true},
        {"a+b/c", "ac", true},
        {"a+b/c", "bc", false},
        {"-a=b", "ab", false},
        {"-a=b", "bx", true},
        {"a=b+c", "abc", true},
        {"a=b+c", "ac", false},
        {"a=(b+c)", "acb", true},
        {"a=(b+c)", "ab", false},
        {"a+", "a", true},
        {"a-", "a", false},
        {"()", "x", true},
        {"-()", "x", false},
        {"x=", "xyz", true},
        {"x=", "yx", false},
        {"a b", "a", true},
        {"a b", "b", false},
        {"(a) b", "a", true},
        {"(a+(b/c))", "ac", true},
        {"((a))", "a", true},
        {"'rot und blau'", "rot und blau", true},
        {"'rot und blau'", "rot", false},
        {"\"a+b\"", "a+b", true},
        {"'a\\tb'", "a\tb", true},
        {"a\\sb", "a b", true},
        {"a\\sb", "ab", false},
        {"'it\\'s'", "it's", true},
        {"abc\n", "xabc", true},
        {"abc\n", "abcx", false},
        {"'\\n\\n'", "", true},
        {"a;b", "a;b", true},
        {"a;b", "a", false},
        {"''", "x", true},
        {"ab\\z000cd", "abx", true},
        {"[3]=", "a", true},
        {"[3]=", "", false},
        {"3000[,'0-9']=", "30001", true},
        {"3000[,'0-9']=", "3000x", false},
        {"3000[2,'0-9']=", "300012", true},
        {"3000[2,'0-9']=", "3000123", true},
        {"3000[2,'0-9']=", "30001x", false},
        {"[]Weimar[]=x", "in Weimar x", true},
        {"[]Weimar[]=x", "x in Weimar", true},
        {"[]Weimar[]=x", "in Weimar", false},
        {"[1,'\\x80-\\xff']=", "\xc3\xa4", true},
        {"[1,'\\x80-\\xff']=", "a", false},
        {"[,'-0-9']=", "abc", true},
        {"[,'-0-9']=", "1bc", false},
        {"[0,'a-z']1=", "1", true},
        {"[0,'a-z']1=", "ab1", true},
        {"[0,'a-z']1=", "ab2", false},
        {"[]['0-9']x=", "ab12x", true},
        {"[]['0-9']x=", "ab12y", false},
        {"[]['0-9']x=", "abx", false},
        {"[][2]=", "ab", true},
        {"[2,'a']b=", "aab", true},
        {"[2,'a']b=", "ab", false},
        {"[,'a-z']z=", "abz", false},   // no backtracking: the class ate the z
        {"[99999999999]=", "x", false}, // a count beyond 32 bits never fits
        {"[]''a=", "a", true},
        {"[]''a=", "ba", false}, // the gap found the empty text at once
        {"[4][1]=", "abc", true},
        {"[5][1]=", "abc", false},
    };
    for (const Selected& c : cases) {
        ToolResult r = run_tool(recsel, c.expr, ToolInput::file(c.input + "\n"));
        EXPECT_EQ(r.status, 0) << c.expr << " | " << r.protokoll;
        EXPECT_EQ(r.ausgabe, c.selected ? c.input + "\n\n" : "") << c.expr << " on " << c.input;
    }
}

// Each record case is one record run through TITSEL.
TEST(SelectExpression, OnRecords) {
    const std::vector<Selected> cases = {
        {"autor=(Blau / Rot) -titel=Regen", "autor Rot\ntitel Sonne\n", true},
        {"autor=(Blau / Rot) -titel=Regen", "autor Blau\ntitel Regen\n", false},
        {"AUT='rot und blau'+TIT=Liebe", "AUT rot und blau\nTIT Liebe\n", true},
        {"AUT='rot und blau'+TIT=Liebe", "TIT Liebe\nAUT rot und blau\n", true},
        {"AUT='rot und blau'+TIT=Liebe", "AUT rot\nTIT Liebe\n", false},
        {"'a\\nb'", "xa\nbx\n", true}, // an operand may span a line end
        {"a=b", "a1\nb2\n", false},    // pattern and term on one line
        {"a=b", "c\nab\n", true},
        {"x=", "y\nxz\n", true},
        {"x=", "y\nzx\n", false},
        {"'\\n\\n'", "y\n", true}, // the closing empty line counts
        {"-b", "a\nc\n", true},
        {"a-b", "a\nb\n", false},
        {"[2]=", "a\n", true}, // a record line is seen with its "\n"
        {"[3]=", "a\n", false},
        {"''", "a\n", true},
    };
    for (const Selected& c : cases) {
        ToolResult r = run_tool(titsel, c.expr, ToolInput::file(c.input + "\n"));
        EXPECT_EQ(r.status, 0) << c.expr << " | " << r.protokoll;
        EXPECT_EQ(r.ausgabe, c.selected ? c.input + "\n" : "") << c.expr << " on " << c.input;
    }
}

// The editor's use: parse once, then match lines and records in memory.
TEST(SelectExpression, CallableOnMemory) {
    Select sel;
    SelNode root;
    std::ostringstream log;
    ASSERT_EQ(sel.get_ausdruck("3000=Rot -4000=Regen", root, log), 0);
    int32_t flag = -1;
    EXPECT_EQ(sel.eval_zeile(root, std::string_view("3000 Rot\n\n"), flag, log), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(sel.eval_zeile(root, std::string_view("3000 Blau\n", 10), flag, log), 0);
    EXPECT_EQ(flag, 0);
    SelNode leer;
    ASSERT_EQ(sel.get_ausdruck("''", leer, log), 0);
    EXPECT_EQ(sel.eval_zeile(leer, std::string_view(), flag, log), 0);
    EXPECT_EQ(flag, 1); // the empty operand occurs even in no text at all

    FILE* f = std::tmpfile();
    const std::string bytes = "3000 Rot\n4000 Sonne\n\n3000 Rot\n4000 Regen\n\n";
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    RecordReader rr;
    rr.fp = f;
    std::vector<int32_t> flags;
    while (rr.read() == 0) {
        EXPECT_EQ(sel.eval_titel(root, rr, flag, log), 0);
        flags.push_back(flag);
    }
    std::fclose(f);
    EXPECT_EQ(flags, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(log.str(), "");
}

TEST(SelectExpression, FaultsLeaveTheirChain) {
    struct Fault {
        const char* expr;
        std::string protokoll; // before RECSEL's own line
    };
    const std::vector<Fault> cases = {
        {"(a", S + "458 fehler\n" + S + "361 fehler (\n"},
        {"((a)", S + "458 fehler\n" + S + "361 fehler (\n"},
        {"(a)(b)", S + "458 fehler\n" + S + "592 fehler\n" + S + "361 fehler (\n"},
        {"=x", S + "536 = ohne linksargument\n" + S + "361 fehler =\n"},
        {")", S + "599rang 8 ungueltiger typ\n" + S + "361 fehler )\n"},
        {"[3]", S + "599rang 8 ungueltiger typ\n" + S + "361 fehler [\n"},
        {"a+)", S + "599rang 8 ungueltiger typ\n" + S + "498 fehler\n" + S + "361 fehler a\n"},
        {")-a", S + "599rang 8 ungueltiger typ\n" + S + "497 fehler\n" + S + "361 fehler )\n"},
        {"a/(", S + "458 fehler\n" + S + "361 fehler a\n"},
        {"a/)", S + "599rang 8 ungueltiger typ\n" + S + "512 fehler\n" + S + "361 fehler a\n"},
        {")/a", S + "599rang 8 ungueltiger typ\n" + S + "511 fehler\n" + S + "361 fehler )\n"},
        {"-)", S + "599rang 8 ungueltiger typ\n" + S + "525 fehler\n" + S + "361 fehler -\n"},
        {"x=)", S + "599rang 8 ungueltiger typ\n" + S + "564 fehler\n" + S + "361 fehler x\n"},
        {"a(b)=d", S + "553 fehler\n" + S + "361 fehler a\n"},
        {"a /* offen", S + "620Fehler in Kommentar \n" + S + "355 get_ausdruck fehler\n"},
        {"'abc",
         S + "651quotierung nicht paarig\n" + S + "424 fehler\n" + S + "355 get_ausdruck fehler\n"},
        {"'a\\o8'", "src/up142kein oktalstring\n" + S + "658quotierung nicht paarig\n" + S +
                        "424 fehler\n" + S + "355 get_ausdruck fehler\n"},
        {"a\\", "src/up116backslash am ende\n" + S + "691quotierung nicht paarig\n" + S +
                    "424 fehler\n" + S + "355 get_ausdruck fehler\n"},
        {"[1234567890123456789]=", S + "739dezlaenge <=0 oder > 18\n" + S +
                                       "389 fehler [1234567890123456789]=\n" + S +
                                       "355 get_ausdruck fehler\n"},
        {"['abc]", S + "651quotierung nicht paarig\n" + S + "395 fehler '\n" + S +
                       "355 get_ausdruck fehler\n"},
        {"[x]", S + "415 fehler x\n" + S + "355 get_ausdruck fehler\n"},
        // At the end of the text there is no byte to name (and no NUL is written).
        {"[", S + "415 fehler \n" + S + "355 get_ausdruck fehler\n"},
        {"[/*", S + "620Fehler in Kommentar \n" + S + "355 get_ausdruck fehler\n"},
        // A "]" where an operand would start used to loop forever.
        {"a]", S + "424 fehler\n" + S + "355 get_ausdruck fehler\n"},
        {"\\[]", "src/up174utf8 fehler\n" + S + "691quotierung nicht paarig\n" + S +
                     "424 fehler\n" + S + "355 get_ausdruck fehler\n"},
    };
    for (const Fault& c : cases) {
        ToolResult r = run_tool(recsel, c.expr, ToolInput::file("a\n"));
        EXPECT_EQ(r.status, 1) << c.expr;
        EXPECT_EQ(r.protokoll, c.protokoll + S + "226Fehler \n") << c.expr;
        EXPECT_EQ(r.ausgabe, "") << c.expr;

        ToolResult t = run_tool(titsel, c.expr, ToolInput::file("a\n"));
        EXPECT_EQ(t.status, 1) << c.expr;
        EXPECT_EQ(t.protokoll, c.protokoll + S + "252Fehler \n") << c.expr;
    }
}

// Deep nesting fails through the chain instead of running out of stack.
TEST(SelectExpression, NestingIsBounded) {
    const int tief = 20000;
    std::string expr = std::string(tief, '(') + "a" + std::string(tief, ')');
    ToolResult r = run_tool(recsel, expr, ToolInput::file("a\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.protokoll.rfind(S + "452 fehler\n" + S + "592 fehler\n", 0), 0u);
    const std::string ende = S + "592 fehler\n" + S + "361 fehler (\n" + S + "226Fehler \n";
    ASSERT_GE(r.protokoll.size(), ende.size());
    EXPECT_EQ(r.protokoll.substr(r.protokoll.size() - ende.size()), ende);

    const int flach = 5000;
    std::string ok = std::string(flach, '-') + "a";
    r = run_tool(recsel, ok, ToolInput::file("a\nb\n"));
    EXPECT_EQ(r.status, 0) << r.protokoll.substr(0, 200);
    EXPECT_EQ(r.ausgabe, "a\n\n"); // an even number of negations
}

struct ToolCase {
    const char* name;
    std::string steuer;
    ToolInput ein;
    bool ausgabe_datei;
    std::string ausgabe;
    std::string protokoll;
    int status;
};

void run_cases(const ToolEntry& entry, const std::vector<ToolCase>& cases) {
    for (const ToolCase& c : cases) {
        ToolResult r = run_tool(entry, c.steuer, c.ein, c.ausgabe_datei);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.ausgabe, c.ausgabe) << c.name;
        EXPECT_EQ(r.protokoll, c.protokoll) << c.name;
    }
}

std::string recsel_summe(int k, int n) {
    return "RECSEL hat " + std::to_string(k) + " von " + std::to_string(n) +
           " Zeilen selektiert.\n";
}

std::string titsel_summe(int k, int n) {
    return "TITSEL hat " + std::to_string(k) + " von " + std::to_string(n) +
           " Titeln selektiert.\n";
}

TEST(Recsel, Runs) {
    const std::string keine = S + "219 keine Ein-/Ausgabe Dateien\n";
    run_cases(recsel,
              {
                  {"empty expression takes every line", "", ToolInput::file("a\n\nb"), true,
                   "a\n\n\n\nb\n\n", recsel_summe(3, 3), 0},
                  {"empty input", "x", ToolInput::file(""), true, "", recsel_summe(0, 0), 0},
                  {"crlf", "abc", ToolInput::file("abc\r\nxyz\r\n"), true, "abc\n\n",
                   recsel_summe(1, 2), 0},
                  {"expression", "a/b+c-d", ToolInput::file("Xabc 1.1.2000\nYd 31.12.1999\n"), true,
                   "Xabc 1.1.2000\n\n", recsel_summe(1, 2), 0},
                  {"nul bytes are kept", "b", ToolInput::file(std::string("a\0b\nc\n", 6)), true,
                   std::string("a\0b\n\n", 5), recsel_summe(1, 2), 0},
                  {"lone carriage return at the end", "", ToolInput::file("a\n\r"), true,
                   "a\n\n\n\n", recsel_summe(2, 2), 0},
                  {"no input file", "", ToolInput::none(), true, "", keine, 1},
                  {"typed input", "", ToolInput::typed("a\n"), true, "", keine, 1},
                  {"temporary output", "", ToolInput::file("a\n"), false, "", keine, 1},
              });
}

TEST(Titsel, Runs) {
    const std::string keine = S + "245 Titsel ben\xc3\xb6tigt Ein- und Ausgabedatei !!! \n";
    run_cases(
        titsel,
        {
            {"empty expression takes every record", "", ToolInput::file("a\nb\n\nc\n"), true,
             "a\nb\n\nc\n\n", titsel_summe(2, 2), 0},
            {"selects", "c", ToolInput::file("a\nb\n\nc\n\n"), true, "c\n\n", titsel_summe(1, 2),
             0},
            {"two empty lines end the reading", "", ToolInput::file("a\n\n\nb\n\n"), true, "a\n\n",
             titsel_summe(1, 1), 0},
            {"leading empty line", "", ToolInput::file("\na\n"), true, "", titsel_summe(0, 0), 0},
            {"empty input", "", ToolInput::file(""), true, "", titsel_summe(0, 0), 0},
            {"crlf", "c", ToolInput::file("a\r\nb\r\n\r\nc"), true, "c\n\n", titsel_summe(1, 2), 0},
            {"empty line of a carriage return", "", ToolInput::file("a\n\r\nb\n"), true,
             "a\n\nb\n\n", titsel_summe(2, 2), 0},
            {"a line of a blank belongs to the record", "", ToolInput::file("a\n \nb\n\n"), true,
             "a\n \nb\n\n", titsel_summe(1, 1), 0},
            {"lone carriage return ends the reading", "", ToolInput::file("a\n\r"), true, "a\n\n",
             titsel_summe(1, 1), 0},
            {"nul bytes are kept", "b", ToolInput::file(std::string("a\0b\n\n", 5)), true,
             std::string("a\0b\n\n", 5), titsel_summe(1, 1), 0},
            {"no input file", "", ToolInput::none(), true, "", keine, 1},
            {"typed input", "", ToolInput::typed("a\n"), true, "", keine, 1},
            {"temporary output", "", ToolInput::file("a\n"), false, "", keine, 1},
        });
}

// The reader block in the tests on large inputs: a few ten kilobytes cross
// its boundaries more often than megabytes cross the tools' own blocks, and
// it is still wider than the 32-byte steps of the searches.
constexpr size_t TESTBLOCK = 512;

// A deterministic file of many reader blocks with CR LF line ends, NUL
// bytes and empty lines, so that lines and records straddle the block
// boundaries; three lines are longer than several blocks, the last of them
// just before the closing line, which has no line end.
std::string large_input() {
    std::string s;
    uint64_t x = 88172645463325252ull;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    const char alphabet[] = "abcx3q \t=";
    for (int lang = 0; lang < 3;) {
        uint64_t r = next();
        if (r % 1000 == 0) {
            s.append(5 * TESTBLOCK + r % 7, 'a');
            ++lang;
        } else {
            size_t len = r % 60;
            for (size_t i = 0; i < len; ++i) s.push_back(alphabet[next() % 9]);
            if (r % 97 == 0) s.push_back('\0');
        }
        s += (r >> 20) % 10 == 0 ? "\r\n" : "\n";
        if ((r >> 30) % 7 == 0) s += (r >> 40) % 5 == 0 ? "\r\n" : "\n";
    }
    s += "ab 3x";
    return s;
}

FILE* file_with(const std::string& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// The same selection line by line and record by record with the shared
// readers, as the reference for the block-wise tools.
std::string reference_lines(const std::string& expr, const std::string& bytes, int64_t& k,
                            int64_t& n) {
    Select sel;
    SelNode root;
    std::ostringstream log;
    EXPECT_EQ(sel.get_ausdruck(expr.c_str(), root, log), 0);
    FILE* f = file_with(bytes);
    std::string line, out;
    k = n = 0;
    Quelle q(f);
    while (q.zeile(line) == Quelle::GELESEN) {
        line.push_back('\n');
        int32_t flag = 0;
        EXPECT_EQ(sel.eval_zeile(root, line, flag, log), 0);
        if (flag) {
            out += line;
            ++k;
        }
        ++n;
    }
    std::fclose(f);
    return out;
}

std::string reference_records(const std::string& expr, const std::string& bytes, int64_t& k,
                              int64_t& n) {
    Select sel;
    SelNode root;
    std::ostringstream log;
    EXPECT_EQ(sel.get_ausdruck(expr.c_str(), root, log), 0);
    FILE* f = file_with(bytes);
    RecordReader rr;
    rr.fp = f;
    std::string out;
    k = n = 0;
    while (rr.read() == 0) {
        int32_t flag = 0;
        EXPECT_EQ(sel.eval_titel(root, rr, flag, log), 0);
        if (flag) {
            out.append(rr.buf.data(), static_cast<size_t>(rr.size));
            ++k;
        }
        ++n;
    }
    std::fclose(f);
    return out;
}

TEST(Select, LargeInputGivesTheSameBytesAsTheReaders) {
    const std::string bytes = large_input();
    // Without leading or double empty lines TITSEL reads the whole file,
    // not just the first records.
    std::string records;
    bool vorher_leer = true;
    for (size_t a = 0; a < bytes.size();) {
        size_t lf = bytes.find('\n', a);
        size_t e = lf == std::string::npos ? bytes.size() : lf + 1;
        std::string line = bytes.substr(a, e - a);
        bool leer = line == "\n" || line == "\r\n" || line == "\r";
        if (!(leer && vorher_leer)) records += line;
        vorher_leer = leer;
        a = e;
    }
    const std::vector<std::string> exprs = {
        "", "ab", "ab+c-x", "3=a", "[]x[]=", "-q/3x", "'\\n'", "aaaa", "a\\tb/'\\0'", "q\n"};
    for (const std::string& e : exprs) {
        // The readers in their own block sizes, the tools in small blocks.
        int64_t zk = 0, zn = 0, tk = 0, tn = 0;
        const std::string zeilen = reference_lines(e, bytes, zk, zn);
        const std::string titel = reference_records(e, records, tk, tn);
        EXPECT_GT(tn, 200) << e;

        KleineBloecke bloecke(TESTBLOCK);
        ToolResult r = run_tool(recsel, e, ToolInput::file(bytes));
        EXPECT_EQ(r.status, 0) << e;
        EXPECT_TRUE(r.ausgabe == zeilen) << "RECSEL " << e;
        EXPECT_EQ(r.protokoll, "RECSEL hat " + std::to_string(zk) + " von " + std::to_string(zn) +
                                   " Zeilen selektiert.\n");

        ToolResult t = run_tool(titsel, e, ToolInput::file(records));
        EXPECT_EQ(t.status, 0) << e;
        EXPECT_TRUE(t.ausgabe == titel) << "TITSEL " << e;
        EXPECT_EQ(t.protokoll, "TITSEL hat " + std::to_string(tk) + " von " + std::to_string(tn) +
                                   " Titeln selektiert.\n");
    }
}

// A read error used to look like the end of the input and ended in a
// success summary; a full disk likewise.
TEST(Select, ReadAndWriteErrorsAreNoSuccess) {
    TempDir dir;
    auto unlesbar = [&dir](Parameter& p) { p.ein = std::fopen(dir.path().c_str(), "rb"); };
    auto voll = [](Parameter& p) { p.aus = std::fopen("/dev/full", "wb"); };
    struct Fall {
        ToolEntry entry;
        std::function<void(Parameter&)> setup;
        std::string protokoll;
    };
    const std::vector<Fall> cases = {
        {recsel, unlesbar, S + "234 Lesefehler Eingabe\n"},
        {titsel, unlesbar, S + "266 Lesefehler Eingabe\n"},
        {recsel, voll, S + "236 Schreibfehler Ausgabe\n"},
        {titsel, voll, S + "268 Schreibfehler Ausgabe\n"},
    };
    for (const Fall& c : cases) {
        ToolResult r = run_tool(c.entry, "", ToolInput::file("a\n\nb\n"), true, c.setup);
        EXPECT_EQ(r.status, 1) << c.protokoll;
        EXPECT_EQ(r.protokoll, c.protokoll);
    }
}

} // namespace

namespace {

// "Package: "-like lines, hits of the rare literal now and then, NUL bytes,
// and now and then a line longer than two reader blocks. With cr,
// now and then a line ends in CR LF and a record in a line of a lone CR,
// so the search over the block has to stop and hand over mid-block.
std::string skip_input(uint64_t x, bool drei_leer, bool cr = false) {
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    const char* arten[] = {"Package: ",      "Depends: libc6 (>= 2.34)", "Section: editors",
                           "Section: utils", "Description: zz",          "Tag: x"};
    std::string s;
    while (s.size() < 120 * TESTBLOCK) {
        uint64_t r = next();
        int n = 1 + static_cast<int>(r % 6);
        for (int i = 0; i < n; ++i) {
            uint64_t q = next();
            s += arten[q % 6];
            if (q % 31 == 0) s.push_back('\0');
            if (q % 53 == 0) s += "gnu6";
            if (q % 1500 == 7) s.append(2 * TESTBLOCK + 76, 'z');
            if (cr && q % 89 == 0) s.push_back('\r');
            s.push_back('\n');
        }
        if (cr && r % 97 == 0) s.push_back('\r');
        s.push_back('\n');
        if (drei_leer && s.size() > 88 * TESTBLOCK) {
            s += "\nPackage: gnu6 behind the end\n\n";
            break;
        }
    }
    s += "Package: gnu6 last, open\nTag: x"; // no closing empty line, no line end
    return s;
}

} // namespace

// The literal search must change nothing: every expression gives the same
// output and protocol with and without it, at block boundaries, overlapping
// candidates, hits at the first and the last byte, NUL bytes and CR LF.
// The tools read in small blocks, so the large inputs cross many of them.
// One test per input, so the many tool runs spread over the cores.
std::string literal_eingabe(int i) {
    switch (i) {
    case 0:
        return skip_input(88172645463325252ull, false);
    case 1:
        return skip_input(12345, true);
    case 2:
        return skip_input(777, false, true);
    case 3:
        return large_input();
    case 4:
        return "gnu6 first\nx\n\nlast gnu6";
    case 5:
        return "aaaaa\naaa\naa\n\naaaa";
    case 6: {
        const char mit_nul[] = "a\0gnu6\r\n\r\ngnu6\0\n\ngn\r\nu6\n";
        return std::string(mit_nul, sizeof mit_nul - 1);
    }
    case 7:
        return "\ngnu6\n\n";
    default:
        return "gnu6";
    }
}

class LiteralSearch : public ::testing::TestWithParam<int> {};

TEST_P(LiteralSearch, GivesThePlainResult) {
    const std::string eingabe = literal_eingabe(GetParam());
    KleineBloecke bloecke(TESTBLOCK);
    const std::vector<std::string> exprs = {"gnu6",
                                            "libc6",
                                            "gnu6+Section",
                                            "Section=editors",
                                            "Section=editors-gnu6",
                                            "aaa",
                                            "aa+aaaa",
                                            "Tag=x+libc6",
                                            "zz",
                                            "'u6\\0'",
                                            "Package=gnu6",
                                            "gnu6/editors",
                                            "-gnu6",
                                            "[]gnu6[]=",
                                            "Depends=(gnu6)",
                                            "z",
                                            "'Depends: libc6 (>= 2.34)'",
                                            "'\r'+gnu6",
                                            "'\r'"};
    auto mit = [](bool schnell, bool titel) {
        return [schnell, titel](Parameter& p) {
            Select s;
            s.schnell = schnell;
            return titel ? s.titsel(p) : s.recsel(p);
        };
    };
    for (const std::string& e : exprs) {
        SCOPED_TRACE("expression " + e);
        for (bool titel : {false, true}) {
            ToolResult a = run_tool(mit(true, titel), e, ToolInput::file(eingabe));
            ToolResult b = run_tool(mit(false, titel), e, ToolInput::file(eingabe));
            EXPECT_EQ(a.status, b.status);
            EXPECT_TRUE(a.ausgabe == b.ausgabe) << (titel ? "TITSEL" : "RECSEL");
            EXPECT_EQ(a.protokoll, b.protokoll);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Select, LiteralSearch, ::testing::Range(0, 9));
