// RECCON and MUSCON: patterns with constants, classes, lengths and open
// placeholders, replacements with widths and dates, and the error chains.
#include "convert.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

using namespace std::string_literals;

// 17.04.2012, noon local time.
std::time_t fixed_day() {
    // tm_mon counts from 0, so 3 is April. tm_isdst -1 lets mktime pick daylight saving, and noon
    // keeps the date the same whatever offset it chooses.
    struct tm tm {};
    tm.tm_year = 2012 - 1900;
    tm.tm_mon = 3;
    tm.tm_mday = 17;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

enum Tool { RECCON, MUSCON };

// Each run builds its own Convert with the clock fixed, so $datum always gives 2012-04-17. The
// entry captures c by reference, which holds because run_tool returns before c ends. datei goes to
// run_tool unchanged; the TemporaryOutput tests pass false.
ToolResult run(Tool tool, const std::string& steuer, const ToolInput& ein, bool datei = true) {
    Convert c;
    c.set_zeit(fixed_day());
    ToolEntry entry = [&](Parameter& p) { return tool == RECCON ? c.reccon(p) : c.muscon(p); };
    return run_tool(entry, steuer, ein, datei);
}

struct Case {
    const char* name;
    std::string steuer;
    std::string ein;
    std::string aus;
};

// For example, muscon_summary(3, 1, 3) reports 3 bytes read, 1 match and 3 bytes written, with the
// last two lines indented to line up.
std::string muscon_summary(size_t in, int found, size_t out) {
    return "MUSCON hat " + std::to_string(in) + " Zeichen eingelesen\n           " +
           std::to_string(found) + " Muster gefunden\n           " + std::to_string(out) +
           " Zeichen geschrieben\n";
}

// Every expected error report ends with convert209, naming the first byte of the failing rule's
// text, then the tool's own line: 114 for RECCON, 156 for MUSCON.
std::string chain(const std::string& first, char anfang, int last) {
    return first + "src\\convert209 fehler " + std::string(1, anfang) + "\nsrc\\convert" +
           std::to_string(last) + " fehler\n";
}

} // namespace

TEST(Reccon, Rules) {
    const Case cases[] = {
        {"constants, open placeholders and widths",
         "'1'[x]\\n = :[ 6,x].\\n;\n2[x]'\\n' = :[-6,x].\\n;\n", "1abc\n2xyz\n",
         ":   abc.\n:xyz   .\n"},
        {"date in the default form, no line end", "datum[] = $datum();", "datum\n", "2012-04-17"},
        {"date with a format", "d[] = $datum(tt.mm.jjjj) $datum(jj/mm)\\n;", "d\n",
         "17.04.2012"
         "12/04\n"},
        {"each date keeps its own format", "x[] = $datum(tt)-$datum(jjjj)|;", "x\n", "17-2012|"},
        {"the rest of a matched line is dropped", "ab=X;", "abcd\nzz\n", "Xzz\n"},
        {"unmatched lines are copied whole, zero bytes too", "q=r;", "a\0b\n"s, "a\0b\n"s},
        {"CR LF becomes LF", "x=y;", "a\r\nb", "a\nb\n"},
        {"first matching rule wins", "a=1;\nab=2;\n[x]=3;", "ab\nc\n", "13"},
        {"widths cut and pad", "[x]\\n=[x,4]|[x,-8]|[x,8]|[x]\\n;", "abcdef\n",
         "abcd|abcdef  |  abcdef|abcdef\n"},
        {"a class of length 0 may match nothing", "[x,0,'0-9']=<[x]>;", "abc\n12\n", "<><12>"},
        {"open placeholder before a class", "[x]['0-9']=<[x]>;", "abc123\n", "<abc>"},
        {"fixed length without a class", "[x,2][y]\\n=[y][x]\\n;", "abcd\na\n", "cdab\na\n"},
        {"variables keep their last value", "a[x]\\n=[x];\nb[y]\\n=[x][y];", "a1\nb2\n", "112"},
        {"a failing pattern still binds its first placeholders", "[x]-[y]'!'=no;\nz=[x]:[y]\\n;",
         "ab-cd\nz\n", "ab-cd\nab:\n"},
        {"predefined variables exist", "[znr]\\n=[zeit]<[znr]>;", "q\n", "<q>"},
        {"';' between rules, comments and commas", ";;\n// c\n/* d */ a , b = [znr] x;;", "ab\n",
         "x"},
        {"quoted constants keep blanks and escapes", "'a b'\"\\q\"='=;'\\Q;", "a b'\n", "=;\""},
        {"an escape gives its first byte only", "\\u00e4=x;", "\xC3\n", "x"},
        {"no rules copy the input", "", "a\nb\n", "a\nb\n"},
        {"zero bytes in constants and values are written", "a=x\\00y;\n[v,'-\\n']\\n=<[v]>;",
         "a\nb\0c\n"s, "x\0y<b\0c>"s},
    };
    // Each case must succeed. The expected report counts the lines of the input.
    for (const Case& c : cases) {
        ToolResult r = run(RECCON, c.steuer, ToolInput::file(c.ein));
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.protokoll;
        EXPECT_EQ(r.ausgabe, c.aus) << c.name;
        size_t lines = 0;
        // A line ends at each '\n', or at the last byte when the input has no line end. For
        // example, "a\r\nb" counts 2 lines and "" counts 0.
        for (size_t i = 0; i < c.ein.size(); ++i)
            if (c.ein[i] == '\n' || i + 1 == c.ein.size()) ++lines;
        EXPECT_EQ(r.protokoll, "RECCON hat " + std::to_string(lines) + " Zeilen bearbeitet\n")
            << c.name;
    }
}

TEST(Reccon, TemporaryOutput) {
    ToolResult r = run(RECCON, "a=b\\n;", ToolInput::file("a\nc\n"), false);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ausgabe, "b\nc\n");
}

TEST(Muscon, Rules) {
    const struct {
        const char* name;
        std::string steuer, ein, aus;
        int found;
    } cases[] = {
        {"join pairs of lines", "[a]\\n[b]\\n=[a]\\s[b]\\n;", "a\nb\nc\nd\n", "a b\nc d\n", 2},
        {"a last rule [1]= deletes the rest", "x=y;\n[1]=;", "axb", "y", 3},
        {"[a,1]=[a] copies", "[a,1]=[a];", "abc", "abc", 3},
        {"exactly three digits", "[x,3,'0-9']=<[x]>;", "a1234567b", "a<123><456>7b", 2},
        {"one or more digits", "[x,'0-9']=<[x]>;", "a1234b5", "a<1234>b<5>", 2},
        {"a match of no bytes is none", "[x,0,'0-9']=Z;", "ab1", "abZ", 1},
        {"negated class", "[x,'-a-c']=<[x]>;", "abxyzc", "ab<xyz>c", 1},
        {"ranges from escapes, '-' before the quote", "[x,'\\x41-C']=1;[y,'.-']=2;", "ABCD.-x",
         "1D2x", 2},
        {"open placeholder up to a constant", "[x]END=<[x]>;", "abcENDdef", "<abc>def", 1},
        {"open placeholder at the end takes all", "<[x]=[x]>;", "a<bc", "abc>", 1},
        {"the search stops at a zero byte", "[x]E=<[x]>;", "ab\0Ec"s, "ab\0<>c"s, 1},
        {"searches of failing rules bind from every start", "[x]E'z'=Z;[1]=[x];", "abEc", "abb", 4},
        {"class search of an open placeholder", "[x]['0-9']=<[x]>;", "ab12c3", "<ab><c>", 2},
    };
    // found counts every match, including bytes copied by a catch-all rule. For example,
    // "x=y;\n[1]=;" on "axb" matches a, x and b, giving 3.
    for (const auto& c : cases) {
        ToolResult r = run(MUSCON, c.steuer, ToolInput::file(c.ein));
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.protokoll;
        EXPECT_EQ(r.ausgabe, c.aus) << c.name;
        EXPECT_EQ(r.protokoll, muscon_summary(c.ein.size(), c.found, c.aus.size())) << c.name;
    }
}

TEST(Muscon, EmptyInputAndTemporaryOutput) {
    ToolResult r = run(MUSCON, "a=b;", ToolInput::file(""));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.protokoll, muscon_summary(0, 0, 0));
    // The same rule with the output not a file must still write the replaced bytes.
    r = run(MUSCON, "a=b;", ToolInput::file("xa"), false);
    EXPECT_EQ(r.ausgabe, "xb");
}

TEST(Muscon, RareConstantAfterAnOpenPlaceholderStaysLinear) {
    // Quadratic matching would take minutes on this; linear is instant.
    std::string in(4000000, 'x');
    in += "END!";
    // "[a]END" matches everything through the only "END". Only "!" is left after the replacement
    // "<>".
    ToolResult r = run(MUSCON, "[a]END=<>;", ToolInput::file(in));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ausgabe, "<>!");
}

TEST(Convert, ErrorChains) {
    const struct {
        const char* name;
        std::string steuer, first;
        char anfang;
    } cases[] = {
        {"unknown replacement variable", "[x]=[y];",
         "src\\convert280 fehler\nsrc\\convert233 fehler\n", '['},
        {"replacement variable without a name", "[x]=[4];",
         "src\\convert280 fehler\nsrc\\convert233 fehler\n", '['},
        {"replacement variable without ']'", "[x]=[x",
         "src\\convert255 fehler\nsrc\\convert233 fehler\n", '['},
        {"bad byte in a replacement variable", "[x]=[x.];",
         "src\\convert283 fehler\nsrc\\convert233 fehler\n", '['},
        // Wider fields padded every match with gigabytes of blanks.
        {"replacement width above a million", "[x]=[x,1000001];",
         "src\\convert283 fehler\nsrc\\convert233 fehler\n", '['},
        {"left-aligned width above a million", "[x]=[-2000000000,x];",
         "src\\convert283 fehler\nsrc\\convert233 fehler\n", '['},
        {"placeholder without ']'", "a[x", "src\\convert678 fehler\nsrc\\convert228 fehler\n", 'a'},
        {"bad byte in a placeholder", "[x.]=a;", "src\\convert678 fehler\nsrc\\convert228 fehler\n",
         '['},
        {"empty pattern", "=x;", "src\\convert590scanf leer\nsrc\\convert228 fehler\n", '='},
        {"pattern without '='", "abc", "src\\convert228 fehler\n", 'a'},
        {"pattern meets ')'", "a)=b;", "src\\convert228 fehler\n", 'a'},
        {"unclosed quote in a pattern", "'abc=x;",
         "src\\convert377quotierung nicht paarig\nsrc\\convert685fehler bei scanf operand\n"
         "src\\convert228 fehler\n",
         '\''},
        {"wrong escape in a quoted pattern constant", "'\\o8'=x;",
         "src/up142kein oktalstring\nsrc\\convert384quotierung nicht paarig\n"
         "src\\convert685fehler bei scanf operand\nsrc\\convert228 fehler\n",
         '\''},
        {"wrong escape in an unquoted constant", "\\o8=x;",
         "src/up142kein oktalstring\nsrc\\convert415quotierung nicht paarig\nsrc\\convert228 "
         "fehler\n",
         '\\'},
        {"class without its closing quote", "[x,'abc",
         "src\\convert623quotierung nicht paarig\nsrc\\convert228 fehler\n", '['},
        {"'-' as the last byte of a class", "[x,'a-",
         "src\\convert629end < anf\nsrc\\convert228 fehler\n", '['},
        {"wrong escape in a class", "[x,'\\o8']=y;",
         "src/up142kein oktalstring\nsrc\\convert642quotierung nicht paarig\nsrc\\convert228 "
         "fehler\n",
         '['},
        {"unclosed quote in a replacement", "a='x;",
         "src\\convert377quotierung nicht paarig\nsrc\\convert320 fehler\nsrc\\convert233 fehler\n",
         'a'},
        {"'$' without datum(", "a=$x;", "src\\convert233 fehler\n", 'a'},
        {"')' in a replacement", "a=b);", "src\\convert233 fehler\n", 'a'},
        {"unclosed comment between rules", "a=b; /* open",
         "src\\convert350Fehler in Kommentar \nsrc\\convert228 fehler\n", '/'},
        {"unclosed comment after closed ones", "a=b; /* ok */ /* open",
         "src\\convert350Fehler in Kommentar \nsrc\\convert228 fehler\n", '/'},
        {"unclosed comment in a replacement", "a=b /* x",
         "src\\convert350Fehler in Kommentar \nsrc\\convert233 fehler\n", 'a'},
        {"the failing rule is named, not the first", "a=b;\nc=[q];",
         "src\\convert280 fehler\nsrc\\convert233 fehler\n", 'c'},
    };
    // Every error case runs under both tools with the same input. The rule errors must stop each
    // run before any output is written.
    for (const auto& c : cases) {
        for (Tool t : {RECCON, MUSCON}) {
            ToolResult r = run(t, c.steuer, ToolInput::file("abc\n"));
            EXPECT_EQ(r.status, 1) << c.name;
            EXPECT_EQ(r.ausgabe, "") << c.name;
            // The chains differ only in the last line, which comes from the tool.
            EXPECT_EQ(r.protokoll, chain(c.first, c.anfang, t == RECCON ? 114 : 156)) << c.name;
        }
    }
}
