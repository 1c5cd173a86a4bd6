// `s2draw text` as a translator runs it: the table's words land in the map from the tile given to
// the right, the longest entry first, and no other byte of the file changes; the result reads back
// through the project's reading with the glyphs' pixels in those tiles; and every refusal (a
// character without an entry, each named once; text past column 63; a table line that is no entry;
// a place off the map) writes nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sys/stat.h>

#include "format/MemorySource.h"
#include "format/ScreenFile.h"
#include "format/ScreenPicture.h"
#include "format/TileWalk.h"
#include "generator/ScreenFileBuilder.h"
#include "support/CommandRun.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The glyphs' words 0x300 ... and a screen file whose map shows word 7 everywhere.
constexpr std::string_view Table =
    "# the title's font\n"
    "300=H\n"
    "301=e\n"
    "302=l\n"
    "303=o\n"
    "304= \n"
    "305=ll\n"
    "306=W\n"
    "307=r\n"
    "308=d\n"
    "309=!\n";

std::string screenFile() {
    ScreenFileBuilder builder;
    for (int tile = 0; tile < TileCount; ++tile) builder.setMapEntry(tile % 64, tile / 64, 7);
    for (MapEntry word = 0x300; word <= 0x309; word += 1) {
        TilePattern glyph;
        glyph.fill(static_cast<std::uint8_t>(word & 0xFF));
        builder.setPattern(word, glyph);  // odd words overlap by half: each is drawn after the one before
    }
    for (int i = 0; i < 256; ++i) builder.setColor(static_cast<std::uint8_t>(i), static_cast<ColorWord>(i * 99));
    return builder.bytes();
}

std::array<MapEntry, TileCount> mapWordsOf(const std::string& file) {
    MemorySource source(asBytes(file));
    ScreenFile screen(source);
    screen.readPlaces();
    return readMapWords(screen);
}

TEST(TextCommand, TheTablesWordsLandFromTheTileToTheRightAndNothingElseChanges) {
    TempDir dir;
    const std::string before = screenFile();
    writeFile(dir / "in.s2d", before);
    writeFile(dir / "font.tbl", Table);
    const CommandRun run = runCommand(dir, "text in.s2d --table font.tbl --at 50,9 'Hello World!' -o out.s2d");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "11 map words changed\n");
    const std::string after = readFile(dir / "out.s2d");
    ASSERT_EQ(after.size(), before.size());

    // "ll" is one entry, taken before two of "l".
    const std::vector<MapEntry> written{0x300, 0x301, 0x305, 0x303, 0x304, 0x306, 0x303, 0x307, 0x302, 0x308, 0x309};
    const auto words = mapWordsOf(after);
    for (int tile = 0; tile < TileCount; ++tile) {
        const int i = tile - (9 * 64 + 50);
        const MapEntry expected = i >= 0 && i < static_cast<int>(written.size()) ? written[i] : 7;
        ASSERT_EQ(words[tile], expected) << "tile " << tile;
    }
    // The bytes that differ are the words' own, each high byte first, where the map puts them.
    const std::size_t mapOffset = ScreenFileBuilder().mapOffset();
    for (std::size_t at = 0; at < after.size(); ++at) {
        const std::size_t tile = (at - mapOffset) / 2;
        const bool inText = at >= mapOffset && tile >= 9 * 64 + 50 && tile < 9 * 64 + 61;
        if (!inText) {
            ASSERT_EQ(after[at], before[at]) << "byte " << at;
        } else {
            const MapEntry word = words[tile];
            ASSERT_EQ(std::uint8_t(after[at]), (at - mapOffset) % 2 == 0 ? word >> 8 : word & 0xFF);
        }
    }
    // The picture shows each glyph in its tile (the upper half is the word's own pattern; the lower
    // half is the next word's upper half).
    const auto picture = readPicture(asBytes(after));
    ASSERT_TRUE(picture);
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(picture->at(static_cast<int>(50 + i) * 8 + 3, 9 * 8 + 2), written[i] & 0xFF) << i;
    }
}

TEST(TextCommand, InPlaceWritesOnlyAChangeAndLeavesAnUnchangedFileAlone) {
    TempDir dir;
    writeFile(dir / "in.s2d", screenFile());
    writeFile(dir / "font.tbl", Table);
    ASSERT_EQ(runCommand(dir, "text -q in.s2d --table font.tbl --at 0,63 Hello --in-place").exitCode, 0);
    const std::string once = readFile(dir / "in.s2d");
    EXPECT_EQ(mapWordsOf(once)[63 * 64 + 2], 0x305);
    struct stat before {}, after {};
    ASSERT_EQ(::stat((dir / "in.s2d").c_str(), &before), 0);
    const CommandRun again = runCommand(dir, "text in.s2d --table font.tbl --at 0,63 Hello --in-place --json");
    EXPECT_EQ(again.exitCode, 0);
    const auto summary = nlohmann::json::parse(again.out);
    EXPECT_EQ(summary["map_words_changed"], 0);
    EXPECT_EQ(summary["written"], false);
    EXPECT_TRUE(readFile(dir / "in.s2d") == once);
    ASSERT_EQ(::stat((dir / "in.s2d").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "a text that changes nothing leaves the file itself alone";
}

TEST(TextCommand, RefusalsWriteNothing) {
    TempDir dir;
    const std::string before = screenFile();
    writeFile(dir / "in.s2d", before);
    writeFile(dir / "font.tbl", Table);
    writeFile(dir / "broken.tbl", "300=H\nH=300\n");
    struct Case {
        std::string arguments;
        int exitCode;
        std::string errors;  // all of standard error, or its start for a usage error
    };
    const std::vector<Case> cases{
        {"--at 0,0 'Hi, Hello?' -o out.s2d", 1,
         "s2draw: font.tbl: no entry for 'i' (character 2 of the text); nothing is written\n"
         "s2draw: font.tbl: no entry for ',' (character 3 of the text); nothing is written\n"
         "s2draw: font.tbl: no entry for '?' (character 10 of the text); nothing is written\n"},
        {"--at 54,0 'Hello World!' -o out.s2d", 1,
         "s2draw: in.s2d: the text takes 11 tiles from column 54 and would run past column 63 (room for 10 "
         "tiles); nothing is written\n"},
        {"--at 0,0 Hello --in-place --table broken.tbl", 1,
         "s2draw: broken.tbl: line 2, column 1: not a map word of one to four hexadecimal digits before \"=\"\n"},
        {"--at 64,0 Hello -o out.s2d", 2, "s2draw text: --at takes column,row, each from 0 to 63, not '64,0'\n"},
        {"--at 0,0 Hello", 2, "s2draw text: give -o FILE or --in-place\n"},
        {"--at 0,0 Hello -o - --json", 2, "s2draw text: --json and -o - would both write to standard output\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const bool ownTable = c.arguments.find("--table") != std::string::npos;
        const CommandRun run = runCommand(dir, "text in.s2d " + c.arguments + (ownTable ? "" : " --table font.tbl"));
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errors.substr(0, c.errors.size()), c.errors);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.s2d"));
        EXPECT_TRUE(readFile(dir / "in.s2d") == before);
    }
    // Eleven tiles from column 53 end at column 63: that fits.
    const CommandRun fits = runCommand(dir, "text -q in.s2d --table font.tbl --at 53,0 'Hello World!' -o fits.s2d");
    EXPECT_EQ(fits.exitCode, 0) << fits.errors;
    EXPECT_EQ(mapWordsOf(readFile(dir / "fits.s2d"))[63], 0x309);
    // With --json the refusal's problems come as one object on standard output too.
    const CommandRun json = runCommand(dir, "text in.s2d --table font.tbl --at 0,0 'Hix' -o out.s2d --json");
    EXPECT_EQ(json.exitCode, 1);
    const auto problems = nlohmann::json::parse(json.out);
    EXPECT_EQ(problems["refused"], true);
    ASSERT_EQ(problems["problems"].size(), 2u);
    EXPECT_EQ(problems["problems"][1]["reason"], "no entry for 'x' (character 3 of the text); nothing is written");
    const CommandRun stream = runCommand(dir, "text - --table font.tbl --at 0,0 Hello --in-place < in.s2d");
    EXPECT_EQ(stream.exitCode, 2);
    EXPECT_EQ(stream.errors.substr(0, 60), "s2draw text: --in-place replaces a file; standard input (-) ");
}

// The README's round: the demo's own text, written through samples/demo.tbl where it stands, is
// what the demo holds already; another line of its letters changes only its own words.
TEST(TextCommand, TheDemosTableWritesTheDemosOwnText) {
    TempDir dir;
    const std::string samples = std::string(S2DRAW_SOURCE_DIR) + "/samples/";
    const std::string demo = readFile(samples + "demo.s2d");
    writeFile(dir / "demo.s2d", demo);
    const std::string table = " --table " + shellQuoted(samples + "demo.tbl");
    const CommandRun same = runCommand(dir, "text demo.s2d --at 2,4 'SEGA SATURN SCREEN' --in-place" + table);
    EXPECT_EQ(same.exitCode, 0) << same.errors;
    EXPECT_EQ(same.errors, "0 map words changed\n");
    const CommandRun menu = runCommand(dir, "text demo.s2d --at 2,2 'MODE SELECT' -o menu.s2d" + table);
    ASSERT_EQ(menu.exitCode, 0) << menu.errors;
    const auto before = mapWordsOf(demo);
    const auto after = mapWordsOf(readFile(dir / "menu.s2d"));
    EXPECT_EQ(after[2 * 64 + 2], 0x224);  // M
    for (int tile = 0; tile < TileCount; ++tile) {
        if (tile < 2 * 64 + 2 || tile >= 2 * 64 + 13) {
            EXPECT_EQ(after[tile], before[tile]) << tile;
        }
    }
}

}  // namespace
}  // namespace s2draw::test
