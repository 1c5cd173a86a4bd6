// How a name shows in a message: as it is when no shell would read it otherwise, else quoted as
// coreutils quotes it, every control byte and every byte outside UTF-8 written as an escape; and a
// shell that reads the quoted form gets the name back, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "commands/Messages.h"
#include "support/CommandRun.h"

namespace s2draw::test {
namespace {

struct Case {
    const char* what;
    std::string name;
    std::string shown;
};

const Case Cases[] = {
    {"plain", "demo.s2d", "demo.s2d"},
    {"the marks that need no quotes", "a-b_c,d+e%f:g@h]i/j.s2d", "a-b_c,d+e%f:g@h]i/j.s2d"},
    {"braces within, a tilde and a hash past the start", "a{b}~#", "a{b}~#"},
    {"UTF-8 letters and a 4-byte character", "caf\xc3\xa9 \xf0\x9f\x98\x80", "'caf\xc3\xa9 \xf0\x9f\x98\x80'"},
    {"UTF-8 alone", "caf\xc3\xa9.s2d", "caf\xc3\xa9.s2d"},
    {"empty", "", "''"},
    {"a blank", "a b", "'a b'"},
    {"shell marks", "a$b*c?d[e]f=g;h", "'a$b*c?d[e]f=g;h'"},
    {"a backslash stays inside the quotes", "a\\b", "'a\\b'"},
    {"a tilde or a hash at the start", "~x", "'~x'"},
    {"a lone brace", "{", "'{'"},
    {"a single quote alone: double quotes", "it's", "\"it's\""},
    {"a single quote with a shell mark", "it's $x", "'it'\\''s $x'"},
    {"an escape sequence", "a\x1b[31mb.s2d", "'a'$'\\033''[31mb.s2d'"},
    {"the letter escapes", "\a\b\f\n\r\t\v", "''$'\\a\\b\\f\\n\\r\\t\\v'"},
    {"an escape at the end", "a\n", "'a'$'\\n'"},
    {"delete", "\x7f", "''$'\\177'"},
    {"bytes that start no character", "n\xff\xfe.s2d", "'n'$'\\377\\376''.s2d'"},
    {"a character cut short", "x\xe2\x82", "'x'$'\\342\\202'"},
    {"an overlong form", "\xc0\xaf", "''$'\\300\\257'"},
    {"a surrogate", "\xed\xa0\x80", "''$'\\355\\240\\200'"},
    {"a C1 control character (CSI)", "\xc2\x9b" "2J", "''$'\\302\\233''2J'"},
    {"a single quote after an escape", "\n'x", "''$'\\n'\\''x'"},
};

TEST(Messages, NamesAreQuotedOnlyWhenTheyNeedIt) {
    for (const Case& c : Cases) {
        EXPECT_EQ(quotedName(c.name), c.shown) << c.what;
    }
    EXPECT_EQ(quotedWord("ascii"), "'ascii'");
    EXPECT_EQ(quotedWord("it's"), "\"it's\"");
    EXPECT_EQ(quotedWord("a\x1b"), "'a'$'\\033'");
    EXPECT_EQ(failureLine("a\x1b[2J", "gone"), "s2draw: 'a'$'\\033''[2J': gone\n");
    EXPECT_EQ(usageLines("s2draw view", "no FILE"), "s2draw view: no FILE\nTry 's2draw view --help' for more information.\n");
    // What the option parser echoes of an argument.
    EXPECT_EQ(visibleText("plain 'as' it is"), "plain 'as' it is");
    EXPECT_EQ(visibleText("--x\x1b[2J"), "--x$'\\033'[2J");
    EXPECT_EQ(visibleText("a\x1b\x07\xff"), "a$'\\033\\a\\377'");
    EXPECT_EQ(usageLines("s2draw convert", "Value \xc2\x9b" "2J not in range"),
              "s2draw convert: Value $'\\302\\233'2J not in range\nTry 's2draw convert --help' for more information.\n");
}

// bash reads what the quoting wrote and prints it back: the name itself, for the table's names and
// for random bytes.
TEST(Messages, AShellReadsTheQuotedNameBackAsTheName) {
    std::vector<std::string> names;
    for (const Case& c : Cases) names.push_back(c.name);
    std::mt19937 random(18);
    for (int n = 0; n < 40; ++n) {
        std::string name;
        const int size = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < size; ++i) name += static_cast<char>(1 + random() % 255);  // no byte 0 in a name
        names.push_back(name);
    }
    TempDir dir;
    std::string script;
    for (const std::string& name : names) script += "printf '%s\\0' " + quotedName(name) + "\n";
    writeFile(dir / "script", script);
    FILE* pipe = ::popen(("bash " + shellQuoted((dir / "script").string())).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    ASSERT_EQ(::pclose(pipe), 0);
    std::size_t at = 0;
    for (const std::string& name : names) {
        const std::size_t end = out.find('\0', at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(out.substr(at, end - at), name) << quotedName(name);
        at = end + 1;
    }
}

TEST(Messages, ACountOfOneIsSaidInTheSingular) {
    EXPECT_EQ(counted(0, "tile", "tiles"), "0 tiles");
    EXPECT_EQ(counted(1, "tile", "tiles"), "1 tile");
    EXPECT_EQ(counted(2, "colour", "colours"), "2 colours");
    EXPECT_EQ(counted(-1, "tile", "tiles"), "-1 tiles");
}

}  // namespace
}  // namespace s2draw::test
