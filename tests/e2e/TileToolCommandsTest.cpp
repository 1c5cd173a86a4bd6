// `s2draw tiles`, `palette` and `map` as a user runs them on every kind of generated screen file:
// the sheet decoded by libpng holds each distinct word's pixels of convert's picture in its cell
// and convert's palette; each palette kind and the map read back, by our own codecs and by the
// small readers here, as convert's colours and the file's map words; each output put back by
// import as it is gives the file byte for byte; and the refusals, which write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>

#include "codecs/MapCsv.h"
#include "codecs/PaletteFile.h"
#include "format/MemorySource.h"
#include "format/ScreenFile.h"
#include "format/ScreenPicture.h"
#include "format/TileWalk.h"
#include "support/CommandRun.h"
#include "support/GeneratedInputs.h"
#include "support/PngRead.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The map words as the project's reading gives them.
std::array<MapEntry, TileCount> mapWordsOf(const std::string& file) {
    MemorySource source(asBytes(file));
    ScreenFile screen(source);
    screen.readPlaces();
    return readMapWords(screen);
}

using Colors = std::vector<std::array<std::uint8_t, 3>>;

// The colours that a palette file of each kind holds, read here line by line or byte by byte.
Colors ownPaletteReading(const std::string& kind, const std::string& file) {
    Colors colors;
    std::istringstream in(file);
    std::string line;
    unsigned r = 0, g = 0, b = 0;
    auto add = [&] { colors.push_back({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)}); };
    if (kind == "act") {
        for (std::size_t i = 0; i + 2 < file.size(); i += 3) {
            colors.push_back({std::uint8_t(file[i]), std::uint8_t(file[i + 1]), std::uint8_t(file[i + 2])});
        }
    }
    int skip = kind == "gpl" ? 4 : kind == "pal" ? 3 : 0;
    while (kind != "act" && std::getline(in, line)) {
        if (skip-- > 0) continue;
        if (kind == "hex" ? std::sscanf(line.c_str(), "%2x%2x%2x", &r, &g, &b) == 3
                          : std::sscanf(line.c_str(), "%u %u %u", &r, &g, &b) == 3) {
            add();
        }
    }
    return colors;
}

// A run that must end with exitCode and a standard error that starts with errors.
struct Refusal {
    std::string arguments;
    int exitCode;
    std::string errors;
};

void expectRefusals(const TempDir& dir, const std::vector<Refusal>& refusals) {
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.arguments);
        const CommandRun run = runCommand(dir, r.arguments);
        EXPECT_EQ(run.exitCode, r.exitCode);
        EXPECT_EQ(run.errors.substr(0, r.errors.size()), r.errors) << run.errors;
        EXPECT_EQ(run.out, "");
    }
}

// Runs check for every generated screen file (but the bare signature), written as in.s2d in a
// folder of its own.
void forEachScreenFile(const std::function<void(const TempDir&, const GeneratedInput&)>& check) {
    for (const GeneratedInput& input : generatedInputs()) {
        if (std::string_view(input.name) == "signature-only") continue;
        SCOPED_TRACE(input.name);
        TempDir dir;
        writeFile(dir / "in.s2d", input.bytes);
        check(dir, input);
    }
}

TEST(TilesCommand, EachCellHoldsItsWordsPixelsOfConvertsPicture) {
    forEachScreenFile([](const TempDir& dir, const GeneratedInput& input) {
        ASSERT_EQ(runCommand(dir, "convert -q -o in.png in.s2d").exitCode, 0);
        for (const int columns : {16, 5}) {
            const CommandRun run = runCommand(dir, "tiles in.s2d -o sheet.png --force --columns " + std::to_string(columns));
            ASSERT_EQ(run.exitCode, 0) << run.errors;
            EXPECT_EQ(run.errors, "");
            const PngImage picture = readPngWithLibpng(readFile(dir / "in.png"));
            const PngImage sheet = readPngWithLibpng(readFile(dir / "sheet.png"));
            ASSERT_EQ(sheet.error, "");
            EXPECT_EQ(sheet.colorType, 3);
            EXPECT_EQ(sheet.palette, picture.palette);

            const auto words = mapWordsOf(input.bytes);
            const std::set<MapEntry> distinct(words.begin(), words.end());
            const std::size_t rows = (distinct.size() + columns - 1) / columns;
            ASSERT_EQ(sheet.width, 8u * columns);
            ASSERT_EQ(sheet.height, 8u * rows);
            std::vector<bool> seen(sheet.width * sheet.height, false);
            for (int tile = 0; tile < TileCount; ++tile) {
                const auto cell = static_cast<std::size_t>(std::distance(distinct.begin(), distinct.find(words[tile])));
                const TilePattern pattern = tilePatternOf(PictureIndices(picture.pixels.data(), ScreenPicture::PixelCount), tile);
                for (int i = 0; i < 64; ++i) {
                    const std::size_t x = cell % columns * 8 + i % 8, y = cell / columns * 8 + i / 8;
                    ASSERT_EQ(sheet.pixels[y * sheet.width + x], pattern[i]) << "tile " << tile;
                    seen[y * sheet.width + x] = true;
                }
            }
            for (std::size_t p = 0; p < seen.size(); ++p) {
                if (!seen[p]) {
                    ASSERT_EQ(sheet.pixels[p], 0) << "past the last word, pixel " << p;
                }
            }
            // Read back by import, the sheet as it is gives the file byte for byte.
            const CommandRun back = runCommand(dir, "import -q --tiles sheet.png in.s2d -o back.s2d --force");
            ASSERT_EQ(back.exitCode, 0) << back.errors;
            EXPECT_TRUE(readFile(dir / "back.s2d") == input.bytes);
        }
        // Standard output gives the same bytes, and so does standard input.
        ASSERT_EQ(runCommand(dir, "tiles in.s2d -o sheet.png --force").exitCode, 0);
        EXPECT_TRUE(runCommand(dir, "tiles in.s2d -o -").out == readFile(dir / "sheet.png"));
        EXPECT_TRUE(runCommand(dir, "tiles - -o - < in.s2d").out == readFile(dir / "sheet.png"));
    });
}

TEST(TilesCommand, RefusalsWriteNothing) {
    TempDir dir;
    writeFile(dir / "in.s2d", generatedInputs()[0].bytes);
    writeFile(dir / "text.s2d", "not a screen file");
    writeFile(dir / "taken.png", "keep");
    expectRefusals(dir, {
        {"tiles text.s2d -o out.png", 1, "s2draw: text.s2d: not a screen file"},
        {"tiles gone.s2d -o out.png", 1, "s2draw: gone.s2d: No such file or directory"},
        {"tiles in.s2d -o taken.png", 1, "s2draw: taken.png: already exists (use --force to replace it)"},
        {"tiles in.s2d -o in.s2d --force", 1, "s2draw: in.s2d: is one of the inputs"},
        {"tiles in.s2d -o out.png --columns 0", 2, "s2draw tiles: "},
        {"tiles in.s2d", 2, "s2draw tiles: "},
    });
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
    EXPECT_EQ(readFile(dir / "taken.png"), "keep");
    EXPECT_EQ(readFile(dir / "in.s2d"), generatedInputs()[0].bytes);
}

TEST(PaletteCommand, EveryKindHoldsConvertsColoursToTheByte) {
    forEachScreenFile([](const TempDir& dir, const GeneratedInput& input) {
        ASSERT_EQ(runCommand(dir, "convert -q -o in.png in.s2d").exitCode, 0);
        const Colors png = readPngWithLibpng(readFile(dir / "in.png")).palette;
        ASSERT_EQ(png.size(), 256u);
        for (const std::string kind : {"gpl", "pal", "act", "hex"}) {
            SCOPED_TRACE(kind);
            const CommandRun run = runCommand(dir, "palette in.s2d -o p." + kind);
            ASSERT_EQ(run.exitCode, 0) << run.errors;
            const std::string file = readFile(dir / ("p." + kind));
            EXPECT_EQ(ownPaletteReading(kind, file), png);
            const PaletteReading reading = readPaletteFile(asBytes(file));
            ASSERT_FALSE(reading.problem);
            EXPECT_EQ(reading.format, paletteFormatNamed(kind));
            Colors colors;
            for (const Rgb& c : reading.colors) colors.push_back({c.red, c.green, c.blue});
            EXPECT_EQ(colors, png);
            // Read back by import, the palette as it is gives the file byte for byte.
            const CommandRun back = runCommand(dir, "import -q --palette-file p." + kind + " in.s2d -o back.s2d --force");
            ASSERT_EQ(back.exitCode, 0) << back.errors;
            EXPECT_TRUE(readFile(dir / "back.s2d") == input.bytes);
            // --format names the kind whatever the name, and - writes standard output.
            EXPECT_EQ(runCommand(dir, "palette in.s2d -o - --format " + kind + " --force").out, file);
        }
    });
}

TEST(PaletteCommand, TheKindComesFromTheExtensionOrFormat) {
    TempDir dir;
    writeFile(dir / "in.s2d", generatedInputs()[0].bytes);
    ASSERT_EQ(runCommand(dir, "palette in.s2d -o P.GPL").exitCode, 0);
    EXPECT_EQ(readFile(dir / "P.GPL").substr(0, 25), "GIMP Palette\nName: in.s2d");
    ASSERT_EQ(runCommand(dir, "palette in.s2d -o colours.txt --format hex").exitCode, 0);
    EXPECT_EQ(readFile(dir / "colours.txt").size(), 256u * 7);
    expectRefusals(dir, {
        {"palette in.s2d -o p.png", 2, "s2draw palette: p.png does not end in .gpl, .pal, .act or .hex; give --format\n"},
        {"palette in.s2d -o gpl", 2, "s2draw palette: gpl does not end in"},
        {"palette in.s2d -o -", 2, "s2draw palette: give --format for standard output"},
        {"palette in.s2d -o p.gpl --format png", 2, "s2draw palette: "},
        {"palette in.png -o p.gpl", 1, "s2draw: in.png: No such file or directory"},
    });
    EXPECT_FALSE(std::filesystem::exists(dir / "p.gpl"));
    EXPECT_FALSE(std::filesystem::exists(dir / "p.png"));
}

TEST(MapCommand, TheCsvHoldsTheFilesMapWords) {
    forEachScreenFile([](const TempDir& dir, const GeneratedInput& input) {
        const CommandRun run = runCommand(dir, "map in.s2d -o map.csv");
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const std::string text = readFile(dir / "map.csv");
        const auto words = mapWordsOf(input.bytes);
        // Read here: 64 lines, each 64 decimal words between commas.
        std::istringstream lines(text);
        std::string line;
        int row = 0;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string field;
            int column = 0;
            while (std::getline(fields, field, ',')) {
                ASSERT_EQ(field, std::to_string(words[row * 64 + column])) << row << "," << column;
                ++column;
            }
            EXPECT_EQ(column, 64);
            ++row;
        }
        EXPECT_EQ(row, 64);
        const MapCsvReading reading = readMapCsv(text);
        EXPECT_TRUE(reading.problems.empty());
        EXPECT_EQ(reading.words, words);
        EXPECT_EQ(runCommand(dir, "map in.s2d -o -").out, text);
        const CommandRun back = runCommand(dir, "import -q --map map.csv in.s2d -o back.s2d");
        ASSERT_EQ(back.exitCode, 0) << back.errors;
        EXPECT_TRUE(readFile(dir / "back.s2d") == input.bytes);
    });
}

TEST(MapCommand, AnInputIsNeverTheOutput) {
    TempDir dir;
    writeFile(dir / "in.s2d", generatedInputs()[0].bytes);
    const CommandRun run = runCommand(dir, "map in.s2d -o ./in.s2d --force");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "s2draw: ./in.s2d: is one of the inputs; it is left as it is\n");
    EXPECT_EQ(readFile(dir / "in.s2d"), generatedInputs()[0].bytes);
}

}  // namespace
}  // namespace s2draw::test
