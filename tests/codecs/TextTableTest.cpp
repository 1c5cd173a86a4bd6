// Table files and text written with them: entries, comments and blank lines; the longest entry at
// each place; a character that no entry begins with named once, where it first stands; and the
// lines that are no entry, each at its line and column.
#include "codecs/TextTable.h"

#include <gtest/gtest.h>

namespace s2draw::test {
namespace {

using What = TextTableProblem::What;

TextTable tableOf(std::string_view text) {
    TextTableReading reading = readTextTable(text);
    EXPECT_TRUE(reading.problems.empty());
    return reading.table;
}

constexpr std::string_view Table =
    "# a font of the title\r\n"
    "\r\n"
    "0=A\r\n"
    "41=B\r\n"
    "1a2=th\r\n"
    "FFFF=the\r\n"
    "20= \r\n"
    "3d==\r\n"
    "c0=é\r\n"
    "c1=本\r\n"
    "c2=A\r\n";  // a second entry for A: the first stays

TEST(TextTable, TextTakesTheLongestEntryAtEachPlace) {
    const TextTable table = tableOf(Table);
    const TextEncoding encoding = encodeText(table, "the thé A=B本");
    EXPECT_TRUE(encoding.missing.empty());
    EXPECT_TRUE(encoding.utf8);
    EXPECT_EQ(encoding.words, (std::vector<MapEntry>{0xFFFF, 0x20, 0x1A2, 0xC0, 0x20, 0, 0x3D, 0x41, 0xC1}));
}

TEST(TextTable, EachMissingCharacterIsNamedOnceWhereItFirstStands) {
    const TextTable table = tableOf(Table);
    const TextEncoding encoding = encodeText(table, "AxéxAyy\u00E8");
    EXPECT_EQ(encoding.missing,
              (std::vector<MissingCharacter>{{"x", 1}, {"y", 5}, {"\u00E8", 7}}));
    EXPECT_FALSE(encodeText(table, "A\xC3").utf8);
    EXPECT_FALSE(encodeText(table, "\xC0\x80").utf8);  // an overlong form
}

TEST(TextTable, LinesThatAreNoEntryAreNamed) {
    const TextTableReading reading = readTextTable(
        "41=A\n"
        "12345=X\n"
        "G1=X\n"
        "=X\n"
        "42\n"
        "43=\n"
        "44=a\xFF\n"
        "   \n"
        "#45\n");
    EXPECT_EQ(reading.problems, (std::vector<TextTableProblem>{{What::BadWord, 2, 1},
                                                               {What::BadWord, 3, 1},
                                                               {What::BadWord, 4, 1},
                                                               {What::NoEquals, 5, 1},
                                                               {What::NoCharacters, 6, 4},
                                                               {What::NotUtf8, 7, 5}}));
    EXPECT_EQ(reading.table.words.size(), 1u);
}

}  // namespace
}  // namespace s2draw::test
