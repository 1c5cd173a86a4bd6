// The generator of our own screen files: descriptions, the random mode, and the demo file being
// what its description makes.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generator/ScreenFileBuilder.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

// Runs the s2dgen tool as a separate process on short descriptions and compares the file it writes
// with one assembled through ScreenFileBuilder. lines turns description texts into arguments, and
// runGenerator quotes them for the shell, runs the tool and returns exit status, output and error
// text together. The demo test compares the tool's output with the sample file in the source tree.
// The random mode is tested without the tool, by calling randomScreenFile and reading the map
// words out of its bytes.
struct ToolRun {
    int status = -1;
    std::string output;  // the file written
    std::string errors;  // what it wrote to standard error
};

std::string quoted(const std::string& text) {
    std::string out = "'";
    // Inside single quotes the shell takes everything literally except the quote itself, which has
    // to be closed, escaped and reopened: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ToolRun runGenerator(const std::vector<std::string>& arguments) {
    TempDir dir;
    std::string command = std::string(S2DRAW_TOOLS_DIR) + "/s2dgen -o " + quoted((dir / "out.s2d").string());
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    // Standard input is empty so the tool cannot wait for a terminal, and errors go to a file of
    // their own.
    command += " </dev/null 2>" + quoted((dir / "errors").string());
    ToolRun run;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked; -1
    // stands for a run that did not exit normally.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Both files are read here because the temporary directory lasts only until the function
    // returns.
    run.output = readFile(dir / "out.s2d");
    run.errors = readFile(dir / "errors");
    return run;
}

std::vector<std::string> lines(std::initializer_list<const char*> texts) {
    std::vector<std::string> out;
    for (const char* text : texts) {
        // Each text becomes its own -e argument, which is why the error messages count them as "-e
        // 1", "-e 2".
        out.push_back("-e");
        out.push_back(text);
    }
    return out;
}

TEST(ImageGenerator, TheDemoFileIsWhatItsDescriptionMakes) {
    const std::string source = S2DRAW_SOURCE_DIR;
    const ToolRun run = runGenerator({"-f", source + "/samples/demo.txt"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // Compared as a truth value, so a mismatch prints the advice below and not two binary files.
    EXPECT_TRUE(run.output == readFile(source + "/samples/demo.s2d"))
        << "samples/demo.s2d is out of date: run samples/make-demo.sh";
}

TEST(ImageGenerator, DescriptionLinesPlaceTheirBytes) {
    const ToolRun run = runGenerator(lines({
        "# a comment",
        "map-field 0x1000",
        "color-field 300",
        "pattern-field 9000",
        "color 1 31 1 16",
        "color 2 0x8001",
        "ramp 10 12 0 0 0 31 30 2",
        "pattern 4 solid 1",
        "pattern 6 rows 0 1 2 3 4 5 6 7",
        "pattern 7 columns 7 6 5 4 3 2 1 0",
        "symbol . 0",
        "symbol # 255",
        "pattern 9",
        "#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#",
        "solid-run 20 9 2",
        "fill 1 2 2 2 4",
        "tiles 62 63 6 7",
        "tile-run 0 5 100 3 10",
        "glyph A 40",
        "glyph space 42",
        "text 60 0 \"A A\"",
        "bytes 70 1 2 255",
    }));
    ASSERT_EQ(run.status, 0) << run.errors;

    // The layout takes map, pattern and colour offsets in this order, while the description names
    // the colour field second.
    ScreenFileBuilder expected(ScreenLayout{0x1000, 9000, 300});
    // A colour packs five bits each, red lowest, then green, then blue: 31 + 32 + 16384 = 16447.
    expected.setColor(1, 31 | (1 << 5) | (16 << 10));
    // A single value is taken as the whole word, so bit 15, which three components never set, is
    // kept.
    expected.setColor(2, 0x8001);
    expected.setColor(10, 0);
    // The middle of the ramp is halfway between the ends: red 15.5 rounds up to 16, green is 15
    // and blue 1.
    expected.setColor(11, 16 | (15 << 5) | (1 << 10));
    expected.setColor(12, 31 | (30 << 5) | (2 << 10));
    TilePattern pattern;
    pattern.fill(1);
    expected.setPattern(4, pattern);
    // i / 8 is the row, so each row has one colour; i % 8 further down is the column.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i / 8);
    expected.setPattern(6, pattern);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(7 - i % 8);
    expected.setPattern(7, pattern);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The picture is an X: a pixel is set where its column equals its row or the mirrored row.
        pattern[i] = i % 8 == i / 8 || i % 8 == 7 - i / 8 ? 255 : 0;
    }
    expected.setPattern(9, pattern);
    pattern.fill(9);
    expected.setPattern(20, pattern);
    // In a solid run the colour rises by 1 while the pattern number rises by 2, hence 10 in
    // pattern 22.
    pattern.fill(10);
    expected.setPattern(22, pattern);
    // A fill gives column, row, width, height and value: two by two entries from (1, 2), all 4.
    for (const auto& [x, y] : {std::pair{1, 2}, {2, 2}, {1, 3}, {2, 3}}) expected.setMapEntry(x, y, 4);
    expected.setMapEntry(62, 63, 6);
    expected.setMapEntry(63, 63, 7);
    expected.setMapEntry(0, 5, 100);
    // A tile run gives column, row, first value, count and step: 100, 110, 120.
    expected.setMapEntry(1, 5, 110);
    expected.setMapEntry(2, 5, 120);
    expected.setMapEntry(60, 0, 40);
    // The space has a glyph of its own and takes a map entry like a letter.
    expected.setMapEntry(61, 0, 42);
    expected.setMapEntry(62, 0, 40);
    // Offset 70 lies before the first field, which begins at 300, so these bytes overwrite none of
    // the others.
    expected.place(70, Bytes("\x01\x02\xFF", 3));
    EXPECT_TRUE(run.output == expected.bytes());
}

TEST(ImageGenerator, AFaultyDescriptionIsReportedWithItsLine) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The limits are met closely: from column 60 only 4 of 64 columns are left for a width of 5,
    // and 0x1000000 is one above 16777215. The text row comes before its glyph line, so a glyph
    // must be defined before it is used.
    const Case cases[] = {
        {lines({"map-field 1", "colour 1 2"}), "-e 2: unknown line: colour"},
        {lines({"color 1 32 0 0"}), "-e 1: red 32 is over 31"},
        {lines({"color 256 0"}), "colour index 256 is over 255"},
        {lines({"pattern 4 solid x"}), "colour index is no number: x"},
        {lines({"pattern 4 solid -1"}), "colour index is no number: -1"},
        {lines({"symbol # 1", "pattern 2", "########"}), "its picture ends early"},
        {lines({"symbol # 1", "pattern 2", "########", "#######"}), "picture row 2 is not 8 symbols"},
        {lines({"symbol # 1", "pattern 2", "#######?", "", "", "", "", "", "", ""}), "no symbol ?"},
        {lines({"tiles 63 0 1 2"}), "the row runs past the map's edge"},
        {lines({"fill 60 0 5 1 2"}), "width 5 is over 4"},
        {lines({"text 0 0 \"AB\"", "glyph A 2"}), "no glyph for A"},
        {lines({"color-field 0x1000000"}), "colour field 0x1000000 is over 16777215"},
        {{"--random", "1", "-e", "color 1 2"}, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = runGenerator(c.arguments);
        EXPECT_NE(run.status, 0);
        // The expected message is searched as a part of the error text, so a row may leave out the
        // line prefix.
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(run.output, "") << "a faulty description left a file";
    }
}

TEST(ImageGenerator, RandomFilesRepeatForASeedAndKeepTheirSpread) {
    struct Case {
        std::uint32_t seed;
        std::size_t spread;
    };
    const Case cases[] = {{1, 4096}, {2, 100000}, {3, 1u << 21}, {4, 8u << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spread);
        const ScreenFileBuilder builder = randomScreenFile(c.seed, c.spread);
        EXPECT_TRUE(builder.bytes() == randomScreenFile(c.seed, c.spread).bytes());
        // A different seed must change the bytes, or the repeat checked above would prove nothing.
        EXPECT_FALSE(builder.bytes() == randomScreenFile(c.seed + 100, c.spread).bytes());

        const Bytes& file = builder.bytes();
        unsigned highest = 0;
        for (std::size_t k = 0; k < 4096; ++k) {
            const std::size_t at = builder.mapOffset() + 2 * k;
            // Map words are stored high byte first; the loop finds the largest of the 64 by 64
            // entries.
            highest = std::max(highest, static_cast<unsigned>(byteAt(file, at)) * 256u + byteAt(file, at + 1));
        }
        // A word counts units of 32 bytes and a pattern takes 64, so this is the end of the
        // furthest pattern used.
        const std::size_t reach = std::size_t{32} * highest + 64;
        EXPECT_LE(reach, std::max<std::size_t>(c.spread, 64));
        // A 16-bit word reaches at most 65535 * 32 + 64 = 2097184 bytes, so larger spreads are
        // capped at 2097152 here. For a spread of 8388608 the reach must exceed 1887436.
        EXPECT_GT(reach, std::min<std::size_t>(c.spread, 1u << 21) * 9 / 10) << "the words do not spread";
        // The file ends with the pattern field, which is as long as the spread but no longer than
        // the words can reach: 2097152 bytes for the third case, 2097184 for the fourth.
        EXPECT_EQ(file.size(), builder.patternOffset(0) + std::min<std::size_t>(c.spread, 0xFFFFu * 32 + 64));
    }
}

}  // namespace
}  // namespace s2draw::test
