// The map as CSV: written words read back as the same map, in decimal or 0x hexadecimal, with the
// blanks and line ends that spreadsheets add; and every refusal named by its line and column.
#include "codecs/MapCsv.h"

#include <gtest/gtest.h>

#include <string>

namespace s2draw::test {
namespace {

using What = MapCsvProblem::What;

// The product is cut to 16 bits, so tile 2 gives 81006 - 65536 = 15470. The factor is odd, so the
// products differ for all tiles and a word read into the wrong place shows. The first two are then
// set to the ends of the range.
MapWords someWords() {
    MapWords words;
    for (int tile = 0; tile < TileCount; ++tile) words[tile] = static_cast<MapEntry>(tile * 40503u);
    words[0] = 0;
    words[1] = 65535;
    return words;
}

// The last line gets its line feed too, so count is the number of complete lines.
std::string rows(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line + "\n";
    return text;
}

// Commas stand only between words: lineOf(3) is "7,7,7". The line end is left to the caller.
std::string lineOf(int words, const std::string& word = "7") {
    std::string line;
    for (int i = 0; i < words; ++i) line += (i ? "," : "") + word;
    return line;
}

// 64 line feeds mean that the last line is ended as well, and 63 commas a line mean that none
// trails.
TEST(MapCsv, WrittenWordsReadBackAsTheMap) {
    const MapWords words = someWords();
    const std::string text = writeMapCsv(words);
    EXPECT_EQ(text.substr(0, 8), "0,65535,");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 64);
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 64 * 63);
    const MapCsvReading reading = readMapCsv(text);
    EXPECT_TRUE(reading.problems.empty());
    EXPECT_EQ(reading.words, words);
}

// The first line opens with a UTF-8 byte order mark and ends in CR LF, while the others end in LF,
// so both ends occur in one text. Its 2 + 62 words fill the row, which makes words[64] the first
// word of the second line.
TEST(MapCsv, HexadecimalBlanksAndCrLfAreRead) {
    std::string text = "\xEF\xBB\xBF 0x10 ,0XfFfF," + lineOf(62, "0") + "\r\n" + rows(63, lineOf(64, " 1\t"));
    const MapCsvReading reading = readMapCsv(text);
    ASSERT_TRUE(reading.problems.empty());
    EXPECT_EQ(reading.words[0], 16);
    EXPECT_EQ(reading.words[1], 65535);
    EXPECT_EQ(reading.words[2], 0);
    EXPECT_EQ(reading.words[64], 1);
}

// Lines and columns count from 1. A bad word is placed at its first byte, a wrong word count just
// past the line's end (65 words take 65 + 64 = 129 bytes, hence column 130), and a wrong line
// count at the first line missing or too many. The fourth number is the count found.
TEST(MapCsv, RefusalsNameLineAndColumn) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<MapCsvProblem> problems;
    };
    const std::string good = lineOf(64);  // 127 bytes
    const std::vector<Case> cases{
        {"a word past 65535", "7,65536," + lineOf(62) + "\n" + rows(63, good), {{What::PastLargest, 1, 3}}},
        {"far past", "99999999999999999999999," + lineOf(63) + "\n" + rows(63, good), {{What::PastLargest, 1, 1}}},
        {"hex past", "0x10000," + lineOf(63) + "\n" + rows(63, good), {{What::PastLargest, 1, 1}}},
        {"not a word", rows(2, good) + "7,x7," + lineOf(62) + "\n" + rows(61, good), {{What::NotAWord, 3, 3}}},
        {"an empty place", "7,," + lineOf(62) + "\n" + rows(63, good), {{What::NotAWord, 1, 3}}},
        {"a sign", "-7," + lineOf(63) + "\n" + rows(63, good), {{What::NotAWord, 1, 1}}},
        {"65 words", rows(5, good) + lineOf(65) + "\n" + rows(58, good), {{What::WordCount, 6, 130, 65}}},
        {"63 words", lineOf(63) + "\n" + rows(63, good), {{What::WordCount, 1, 126, 63}}},
        {"63 lines", rows(63, good), {{What::LineCount, 64, 1, 63}}},
        {"65 lines", rows(65, good), {{What::LineCount, 65, 1, 65}}},
        {"empty", "", {{What::LineCount, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole lists are compared, so a second problem reported for the same text fails the case
        // too.
        EXPECT_EQ(readMapCsv(c.text).problems, c.problems);
    }
}

}  // namespace
}  // namespace s2draw::test
