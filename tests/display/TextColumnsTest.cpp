// A row of text cut to the terminal's width by characters and their columns, never by bytes.
#include "display/TextColumns.h"

#include <gtest/gtest.h>

namespace s2draw::test {
namespace {

TEST(TextColumns, ARowIsCutByCharactersAndTheirColumns) {
    const struct {
        const char* what;
        std::string_view text;
        int columns;       // what the whole text takes
        int fitIn;         // a width to cut to
        std::string_view cut;
    } cases[] = {
        {"ASCII", "abcdef", 6, 4, "abcd"},
        {"two-byte characters", "\xC3\xA9\xC3\xA9\xC3\xA9", 3, 2, "\xC3\xA9\xC3\xA9"},
        {"a wide character does not fit in its first column", "a\xE6\x97\xA5\xE6\x9C\xAC", 5, 2, "a"},
        {"emoji take two", "\xF0\x9F\x98\x80x", 3, 2, "\xF0\x9F\x98\x80"},
        {"a combining mark stays with its letter", "e\xCC\x81" "f", 2, 1, "e\xCC\x81"},
        {"a byte that is not UTF-8 takes one", "a\xFF" "b", 3, 2, "a\xFF"},
        {"a character cut short takes a column a byte", "a\xE2\x82", 3, 2, "a\xE2"},
        {"it all fits", "abc", 3, 10, "abc"},
        {"no room", "abc", 3, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textColumns(c.text), c.columns);
        EXPECT_EQ(leadingColumns(c.text, c.fitIn), c.cut);
    }
}

}  // namespace
}  // namespace s2draw::test
