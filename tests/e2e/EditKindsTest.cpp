// The units that tile tools edit, put back by `s2draw import` through the one plan: a sheet of the
// distinct tiles, a palette file, the map as a table and the nearest colours. Each result is read
// back by the project's reading code; each refusal leaves every file as it was; an unchanged input
// gives the file byte for byte.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <map>
#include <vector>

#include "codecs/MapCsv.h"
#include "codecs/TileSheet.h"
#include "format/MemorySource.h"
#include "format/ScreenPicture.h"
#include "format/TileWalk.h"
#include "generator/ScreenFileBuilder.h"
#include "image/Color.h"
#include "support/AddressSpace.h"
#include "support/CommandRun.h"
#include "support/PngWrite.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename()] = readFile(entry.path());
    return files;
}

// The 0-based offsets at which two files differ (the longer one's tail counted too).
std::vector<std::size_t> differences(const std::string& one, const std::string& other) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::max(one.size(), other.size()); ++i) {
        if (i >= one.size() || i >= other.size() || one[i] != other[i]) offsets.push_back(i);
    }
    return offsets;
}

std::unique_ptr<ScreenPicture> pictureOf(const std::string& file) {
    return readPicture({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
}

MapWords mapOf(const std::string& file) {
    MemorySource source({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    ScreenFile screen(source);
    screen.readPlaces();
    return readMapWords(screen);
}

// Runs arguments, which must be refused: exit status 1, errors on standard error, every file of
// dir as it was.
void expectRefusal(const TempDir& dir, const std::string& arguments, const std::string& errors) {
    SCOPED_TRACE(arguments);
    const auto files = snapshot(dir.path());
    const CommandRun run = runCommand(dir, arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, errors);
    EXPECT_EQ(snapshot(dir.path()), files) << "a refusal writes nothing";
}

TilePattern filled(std::uint8_t index) {
    TilePattern pattern;
    pattern.fill(index);
    return pattern;
}

// Words 0, 2, ... 14 in turn across the map, tile 4095 word 3, which reads the lower half of word
// 2's pattern and the upper half of word 4's; each even word's pattern of its own colour.
std::string sheetFixture() {
    ScreenFileBuilder builder;
    for (int tile = 0; tile < TileCount; ++tile) {
        builder.setMapEntry(tile % 64, tile / 64, static_cast<MapEntry>(tile == TileCount - 1 ? 3 : 2 * (tile % 8)));
    }
    for (int word = 0; word < 16; word += 2) builder.setPattern(static_cast<MapEntry>(word), filled(static_cast<std::uint8_t>(word + 1)));
    for (int index = 0; index < 32; ++index) builder.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(index * 0x0421));
    return builder.bytes();
}

// The file's sheet as an indexed PNG with convert's palette, after edit has changed its indices.
std::string sheetPng(const std::string& file, const std::function<void(TileSheet&, std::vector<std::uint8_t>&)>& edit = {},
                     int extraRows = 0) {
    const auto picture = pictureOf(file);
    const MapWords map = mapOf(file);
    TileSheet layout(map);
    std::vector<std::uint8_t> indices = layout.draw(map, picture->indices);
    if (edit) edit(layout, indices);
    PngContent png;
    png.width = static_cast<std::uint32_t>(layout.width());
    png.height = static_cast<std::uint32_t>(layout.height() + 8 * extraRows);
    png.samples.assign(indices.begin(), indices.end());
    png.samples.resize(std::size_t{png.width} * png.height, 0);
    for (const ColorWord word : picture->colors) {
        const Rgb c = rawColor(word);
        png.palette.push_back({c.red, c.green, c.blue});
    }
    return writePngWithLibpng(png);
}

// Sets the pixel at (x, y) of cell of a sheet's indices.
void setCellPixel(const TileSheet& layout, std::vector<std::uint8_t>& indices, std::size_t cell, int x, int y,
                  std::uint8_t index) {
    const std::size_t left = (cell % static_cast<std::size_t>(layout.columns())) * 8;
    const std::size_t top = (cell / static_cast<std::size_t>(layout.columns())) * 8;
    indices[(top + static_cast<std::size_t>(y)) * static_cast<std::size_t>(layout.width()) + left + static_cast<std::size_t>(x)] = index;
}

TEST(EditKinds, ASheetCellChangesEveryTileOfItsWord) {
    TempDir dir;
    const std::string original = sheetFixture();
    writeFile(dir / "in.s2d", original);

    writeFile(dir / "same.png", sheetPng(original));
    const CommandRun same = runCommand(dir, "import --tiles same.png in.s2d -o same.s2d");
    ASSERT_EQ(same.exitCode, 0) << same.errors;
    EXPECT_TRUE(readFile(dir / "same.s2d") == original) << "an unchanged sheet gives the file byte for byte";

    // Word 6 is the sheet's fifth cell (words 0, 2, 3, 4, 6, ...).
    writeFile(dir / "glyph.png", sheetPng(original, [](TileSheet& layout, std::vector<std::uint8_t>& indices) {
                  setCellPixel(layout, indices, 4, 3, 5, 20);
              }));
    const CommandRun glyph = runCommand(dir, "import --tiles glyph.png in.s2d -o glyph.s2d");
    ASSERT_EQ(glyph.exitCode, 0) << glyph.errors;
    EXPECT_EQ(glyph.errors, "512 tiles changed, 64 pattern bytes written, 0 patterns allocated, 0 colours changed\n");
    const std::string edited = readFile(dir / "glyph.s2d");
    EXPECT_EQ(differences(original, edited).size(), 1u) << "one byte of one pattern";
    const auto back = pictureOf(edited);
    const auto before = pictureOf(original);
    for (int tile = 0; tile < TileCount; ++tile) {
        const TilePattern pattern = tilePatternOf(back->indices, tile);
        TilePattern wanted = tilePatternOf(before->indices, tile);
        if (tile % 8 == 3 && tile != TileCount - 1) wanted[5 * 8 + 3] = 20;
        ASSERT_EQ(pattern, wanted) << "tile " << tile;
    }

    // The same sheet saved as RGB follows the colour rules of pictures: the same bytes.
    writeFile(dir / "glyph-rgb.png", asRgbPng(readFile(dir / "glyph.png"), false));
    const CommandRun rgb = runCommand(dir, "import -q --tiles glyph-rgb.png in.s2d -o rgb.s2d");
    ASSERT_EQ(rgb.exitCode, 0) << rgb.errors;
    EXPECT_TRUE(readFile(dir / "rgb.s2d") == edited);
}

TEST(EditKinds, SharedHalvesOfNeighbouringWordsMustBeEditedAlike) {
    TempDir dir;
    const std::string original = sheetFixture();
    writeFile(dir / "in.s2d", original);
    // Cells 1 and 2 are words 2 and 3: word 2's lower half is word 3's upper half.
    writeFile(dir / "one.png", sheetPng(original, [](TileSheet& layout, std::vector<std::uint8_t>& indices) {
                  setCellPixel(layout, indices, 1, 0, 6, 25);
              }));
    writeFile(dir / "both.png", sheetPng(original, [](TileSheet& layout, std::vector<std::uint8_t>& indices) {
                  setCellPixel(layout, indices, 1, 0, 6, 25);
                  setCellPixel(layout, indices, 2, 0, 2, 25);
              }));
    writeFile(dir / "tall.png", sheetPng(original, {}, 1));
    const auto files = snapshot(dir.path());
    const CommandRun one = runCommand(dir, "import --json --tiles one.png in.s2d --in-place");
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_EQ(one.errors,
              "s2draw: one.png: words 2 and 3 share 32 pattern bytes (the lower half of 2, the upper half of 3), and "
              "their cells want them otherwise; edit both alike\n");
    EXPECT_NE(one.out.find(R"("words":[2,3])"), std::string::npos) << one.out;
    EXPECT_EQ(snapshot(dir.path()), files) << "a refusal writes nothing";
    expectRefusal(dir, "import --tiles tall.png in.s2d --in-place",
                  "s2draw: tall.png: the sheet is 128 x 16 pixels; the file's 9 distinct map words take 128 x 8\n");

    const CommandRun both = runCommand(dir, "import -q --tiles both.png in.s2d --in-place");
    ASSERT_EQ(both.exitCode, 0) << both.errors;
    const std::string edited = readFile(dir / "in.s2d");
    EXPECT_EQ(differences(original, edited).size(), 1u) << "the one shared byte";
    const auto back = pictureOf(edited);
    EXPECT_EQ(back->at(1 * 8 + 0, 6), 25) << "word 2's tile 1,0";
    EXPECT_EQ(back->at(63 * 8 + 0, 63 * 8 + 2), 25) << "word 3's tile 63,63";
}

TEST(EditKinds, APaletteFileChangesOnlyTheColourWordsThatDiffer) {
    TempDir dir;
    ScreenFileBuilder builder;
    builder.setColor(0, 0x0000);
    builder.setColor(1, 0x801F);  // red, bit 15 set
    builder.setColor(2, 0x03E0);
    const std::string original = builder.bytes();
    writeFile(dir / "in.s2d", original);
    writeFile(dir / "same.hex", "000000\nF80000\n");
    writeFile(dir / "blue.hex", "000000\n0000F8\n00F800\n");
    writeFile(dir / "bad.gpl", "GIMP Palette\n0 0 0\tblack\n300 0 0\tred\n");

    const CommandRun same = runCommand(dir, "import --palette-file same.hex in.s2d -o same.s2d");
    ASSERT_EQ(same.exitCode, 0) << same.errors;
    EXPECT_EQ(same.errors, "0 tiles changed, 0 pattern bytes written, 0 patterns allocated, 0 colours changed\n");
    EXPECT_TRUE(readFile(dir / "same.s2d") == original);

    const CommandRun blue = runCommand(dir, "import --palette-file blue.hex in.s2d -o blue.s2d");
    ASSERT_EQ(blue.exitCode, 0) << blue.errors;
    EXPECT_EQ(blue.errors, "0 tiles changed, 0 pattern bytes written, 0 patterns allocated, 1 colour changed\n");
    const std::string edited = readFile(dir / "blue.s2d");
    const std::size_t colour1 = builder.colorOffset(1);
    EXPECT_EQ(differences(original, edited), (std::vector<std::size_t>{colour1, colour1 + 1}));
    const auto back = pictureOf(edited);
    EXPECT_EQ(back->colors[1], 0xFC00) << "blue, bit 15 kept";
    EXPECT_EQ(back->indices, pictureOf(original)->indices);

    const auto files = snapshot(dir.path());
    const CommandRun bad = runCommand(dir, "import --palette-file bad.gpl in.s2d --in-place");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.errors.substr(0, 32), "s2draw: bad.gpl: line 3, column ") << bad.errors;
    EXPECT_EQ(snapshot(dir.path()), files);
}

TEST(EditKinds, AMapTableWritesOnlyTheWordsThatChange) {
    TempDir dir;
    const std::string original = sheetFixture();
    writeFile(dir / "in.s2d", original);
    MapWords words = mapOf(original);
    writeFile(dir / "same.csv", writeMapCsv(words));
    words[64 * 2 + 5] = 14;  // tile 5,2 shows word 14's pattern
    writeFile(dir / "one.csv", writeMapCsv(words));
    std::string wide = writeMapCsv(words);
    wide.replace(wide.find('\n') - 1, 1, "70000");  // the last word of line 1
    writeFile(dir / "wide.csv", wide);

    const CommandRun same = runCommand(dir, "import --map same.csv in.s2d -o same.s2d");
    ASSERT_EQ(same.exitCode, 0) << same.errors;
    EXPECT_TRUE(readFile(dir / "same.s2d") == original);

    const CommandRun one = runCommand(dir, "import --map one.csv in.s2d -o one.s2d");
    ASSERT_EQ(one.exitCode, 0) << one.errors;
    EXPECT_EQ(one.errors,
              "0 tiles changed, 0 pattern bytes written, 0 patterns allocated, 0 colours changed, 1 map word changed\n");
    const std::string edited = readFile(dir / "one.s2d");
    const std::size_t word = ScreenFileBuilder().mapOffset() + 2 * (64 * 2 + 5);
    EXPECT_EQ(differences(original, edited), (std::vector<std::size_t>{word + 1}));
    EXPECT_EQ(mapOf(edited), words);
    EXPECT_EQ(tilePatternOf(pictureOf(edited)->indices, 64 * 2 + 5), filled(15));

    const auto files = snapshot(dir.path());
    const CommandRun refused = runCommand(dir, "import --map wide.csv in.s2d --in-place");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors.substr(0, 38), "s2draw: wide.csv: line 1, column 150: ") << refused.errors;
    EXPECT_EQ(snapshot(dir.path()), files);
}

TEST(EditKinds, PaletteMapAndSheetGoThroughOnePlan) {
    TempDir dir;
    const std::string original = sheetFixture();
    writeFile(dir / "in.s2d", original);
    std::string palette;  // the table as it is, and colour 40, which no pattern uses, blue
    for (int index = 0; index <= 40; ++index) {
        const Rgb c = rawColor(index == 40 ? 0x7C00 : static_cast<ColorWord>(index < 32 ? index * 0x0421 : 0));
        char line[8];
        std::snprintf(line, sizeof line, "%02X%02X%02X\n", c.red, c.green, c.blue);
        palette += line;
    }
    writeFile(dir / "palette.hex", palette);
    MapWords words = mapOf(original);
    words[0] = 8;  // tile 0,0 shows word 8
    writeFile(dir / "map.csv", writeMapCsv(words));
    // The sheet of the new map (the same distinct words), word 8's cell (the sixth) edited.
    writeFile(dir / "sheet.png", sheetPng(original, [](TileSheet& layout, std::vector<std::uint8_t>& indices) {
                  setCellPixel(layout, indices, 5, 7, 7, 30);
              }));
    const CommandRun run =
        runCommand(dir, "import --palette-file palette.hex --map map.csv --tiles sheet.png in.s2d -o out.s2d");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "513 tiles changed, 64 pattern bytes written, 0 patterns allocated, 1 colour changed, "
                          "1 map word changed\n");
    const std::string edited = readFile(dir / "out.s2d");
    const ScreenFileBuilder layout;
    EXPECT_EQ(differences(original, edited),
              (std::vector<std::size_t>{layout.mapOffset() + 1, layout.colorOffset(40), layout.patternOffset(8) + 63}));
    const auto back = pictureOf(edited);
    EXPECT_EQ(back->colors[40], 0x7C00);
    EXPECT_EQ(back->at(7, 7), 30) << "tile 0,0, now word 8, with its edited cell";
    EXPECT_EQ(back->at(4 * 8 + 7, 7), 30) << "tile 4,0, word 8 all along";

    const CommandRun both = runCommand(dir, "import --palette --palette-file palette.hex sheet.png in.s2d -o x.s2d");
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_FALSE(fs::exists(dir / "x.s2d"));
}

TEST(EditKinds, AMapEditReadsTheNewWordsPatternsNotTheWholeFile) {
    if (!addressSpaceLimitsWork()) GTEST_SKIP() << "address space limits mean nothing under this build";
    TempDir dir;
    ScreenFileBuilder builder;
    builder.setPattern(0xFFFF, filled(9));
    writeFile(dir / "in.s2d", builder.bytes());
    fs::resize_file(dir / "in.s2d", std::uint64_t{4} << 30);  // 4 GB, sparse: far more than the limit
    MapWords words = mapOf(builder.bytes());
    words[100] = 0xFFFF;
    writeFile(dir / "map.csv", writeMapCsv(words));
    const CommandRun run = runWithAddressSpace(dir, {"import", "--dry-run", "--map", "map.csv", "in.s2d"}, 400u << 20);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "0 tiles changed, 0 pattern bytes written, 0 patterns allocated, 0 colours changed, "
                          "1 map word changed; a dry run: nothing written\n");
}

TEST(EditKinds, AMapOverTheHeaderIsRefusedSayingWhy) {
    TempDir dir;
    ScreenFileBuilder builder(ScreenLayout{.mapField = 0, .patternField = 8768, .colorField = 8292});
    builder.setPattern(0, filled(1));
    builder.setPattern(1, filled(2));
    const std::string original = builder.bytes();
    writeFile(dir / "in.s2d", original);
    MapWords words = mapOf(original);
    words[7] ^= 0x0100;  // its high byte is the pattern field's high byte
    writeFile(dir / "map.csv", writeMapCsv(words));
    const auto files = snapshot(dir.path());
    const CommandRun run = runCommand(dir, "import --map map.csv in.s2d --in-place");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("would not read back as asked: the map lies over the header; nothing is written\n"),
              std::string::npos)
        << run.errors;
    EXPECT_LE(std::count(run.errors.begin(), run.errors.end(), '\n'), 11) << "10 lines of tiles, then the count";
    EXPECT_EQ(snapshot(dir.path()), files);
}

TEST(EditKinds, APaletteOverATilesPatternIsRefusedSayingWhy) {
    TempDir dir;
    // Colour 0 lies on the first two bytes of word 1000's pattern, which tile 5,5 alone reads.
    const std::size_t far = ScreenFileBuilder().patternOffset(1000);
    ScreenFileBuilder over(ScreenLayout{.mapField = 64, .patternField = 8768, .colorField = static_cast<std::uint32_t>(far - 16)});
    for (int tile = 0; tile < TileCount; ++tile) over.setMapEntry(tile % 64, tile / 64, tile == 5 * 64 + 5 ? 1000 : 0);
    over.setColor(0, 0x0102);
    writeFile(dir / "in.s2d", over.bytes());
    writeFile(dir / "red.hex", "F80000\n");
    expectRefusal(dir, "import --palette-file red.hex in.s2d --in-place",
                  "s2draw: red.hex: tile 5,5 (pixels 40,40 to 47,47) would not read back as the picture has it\n"
                  "s2draw: red.hex: 1 tile would not read back as asked: the colour table lies over the tiles' patterns; "
                  "nothing is written\n");
}

TEST(EditKinds, NearestColoursOnlyOnRequest) {
    TempDir dir;
    ScreenFileBuilder builder;
    builder.setColor(0, 0x0000);
    builder.setColor(1, 0x001F);  // (248, 0, 0)
    builder.setColor(2, 0x001F);  // the same red again: the lower index is taken
    builder.setColor(3, 0x7C00);  // (0, 0, 248)
    builder.setMapEntry(0, 0, 2);  // tile 0,0 reads a pattern of its own
    const std::string original = builder.bytes();
    writeFile(dir / "in.s2d", original);
    PngContent picture;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    picture.samples.assign(512 * 512 * 3, 0);
    picture.samples[0] = 200;  // pixel 0,0: (200, 16, 0), nearest red (distance 48² + 16²)
    picture.samples[1] = 16;
    writeFile(dir / "near.png", writePngWithLibpng(picture));
    expectRefusal(dir, "import near.png in.s2d --in-place",
                  "s2draw: near.png: pixel 0,0: colour #C81000 is not in the colour table\n"
                  "s2draw: near.png: --nearest takes the nearest colour of the table for each; an indexed picture with "
                  "--palette brings its own colour table\n");

    const CommandRun nearest = runCommand(dir, "import --nearest near.png in.s2d -o out.s2d");
    ASSERT_EQ(nearest.exitCode, 0) << nearest.errors;
    EXPECT_EQ(nearest.errors,
              "1 tile changed, 64 pattern bytes written, 0 patterns allocated, 0 colours changed, "
              "1 pixel took a nearest colour (largest distance 2560)\n");
    EXPECT_EQ(pictureOf(readFile(dir / "out.s2d"))->at(0, 0), 1);
}

TEST(EditKinds, APaletteOfTheTableInAnotherOrderIsRefusedWithPalette) {
    TempDir dir;
    ScreenFileBuilder builder;
    for (int index = 0; index < 256; ++index) builder.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(index * 3));
    builder.setPattern(0, filled(7));
    const std::string original = builder.bytes();
    writeFile(dir / "in.s2d", original);
    // The same picture as an editor that sorts its palette saves it: entries reversed, indices too.
    PngContent reversed;
    for (int index = 255; index >= 0; --index) {
        const Rgb c = rawColor(static_cast<ColorWord>(index * 3));
        reversed.palette.push_back({c.red, c.green, c.blue});
    }
    reversed.samples.assign(512 * 512, 255 - 7);
    writeFile(dir / "reversed.png", writePngWithLibpng(reversed));
    expectRefusal(dir, "import --palette reversed.png in.s2d --in-place",
                  "s2draw: reversed.png: the picture's palette holds the colour table's colours in another order; with "
                  "--palette every pattern would change. Without --palette the indices are kept and only the edited "
                  "tiles change\n");
    const CommandRun kept = runCommand(dir, "import reversed.png in.s2d -o out.s2d");
    ASSERT_EQ(kept.exitCode, 0) << kept.errors;
    EXPECT_TRUE(readFile(dir / "out.s2d") == original);
}

TEST(EditKinds, ConflictLinesAreCappedAsColourLinesAre) {
    TempDir dir;
    ScreenFileBuilder builder;  // every map word 0
    builder.setColor(1, 0x7FFF);
    writeFile(dir / "in.s2d", builder.bytes());
    std::string raw(512 + 512 * 512, '\0');
    for (int tile = 1; tile <= 20; ++tile) raw[512 + static_cast<std::size_t>(8 * tile)] = 1;  // tiles 1,0 ... 20,0
    writeFile(dir / "edited.raw", raw);
    const CommandRun run = runCommand(dir, "import --raw gray edited.raw in.s2d --in-place");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 11) << run.errors;
    EXPECT_NE(run.errors.find("s2draw: edited.raw: 20 tiles cannot change where they are; --allocate gives them"),
              std::string::npos)
        << run.errors;
}

TEST(EditKinds, AllocateFindsAnEqualPatternThatNoTileReads) {
    TempDir dir;
    ScreenFileBuilder builder;  // every map word 0
    builder.setPattern(0, filled(3));
    builder.setPattern(10, filled(4));  // read by no tile: outside the areas that the map reaches
    builder.place(builder.patternOffset(40), ByteView("the end"));
    const std::string original = builder.bytes();
    writeFile(dir / "in.s2d", original);
    std::string raw(512 + 512 * 512, '\3');
    for (int y = 8; y < 16; ++y) std::fill_n(raw.begin() + 512 + 512 * y + 8, 8, '\4');  // tile 1,1 all 4
    writeFile(dir / "edited.raw", raw);
    const CommandRun run = runCommand(dir, "import --allocate --raw gray edited.raw in.s2d -o out.s2d");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "1 tile changed, 0 pattern bytes written, 1 pattern allocated, 0 colours changed\n");
    const std::string edited = readFile(dir / "out.s2d");
    EXPECT_EQ(edited.size(), original.size()) << "no pattern appended";
    EXPECT_EQ(mapOf(edited)[65], 10);
    EXPECT_EQ(tilePatternOf(pictureOf(edited)->indices, 65), filled(4));
}

TEST(EditKinds, MakeTakesItsColourTableFromAPaletteFile) {
    TempDir dir;
    writeFile(dir / "colours.gpl", "GIMP Palette\nName: three\n#\n0 0 0\tblack\n248 0 0\tred\n0 0 248\tblue\n");
    PngContent picture;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    picture.samples.assign(512 * 512 * 3, 0);
    for (std::size_t pixel = 0; pixel < 512; ++pixel) picture.samples[3 * pixel + 2] = 248;  // row 0 blue
    writeFile(dir / "blue.png", writePngWithLibpng(picture));
    picture.samples[3 * 513] = 100;  // pixel 1,1: (100, 0, 0), nearest black (distance 96²)
    writeFile(dir / "dark.png", writePngWithLibpng(picture));

    const CommandRun made = runCommand(dir, "make --palette-file colours.gpl blue.png -o blue.s2d");
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    EXPECT_EQ(made.errors, "2 distinct tiles, 96 pattern bytes (128 with one pattern per distinct tile), 3 colours\n");
    const auto back = pictureOf(readFile(dir / "blue.s2d"));
    EXPECT_EQ((std::vector<ColorWord>(back->colors.begin(), back->colors.begin() + 4)),
              (std::vector<ColorWord>{0x0000, 0x001F, 0x7C00, 0x0000}));
    EXPECT_EQ(back->at(5, 0), 2);
    EXPECT_EQ(back->at(5, 1), 0);

    expectRefusal(dir, "make --palette-file colours.gpl dark.png -o dark.s2d",
                  "s2draw: dark.png: pixel 1,1: colour #640000 is not in the palette file\n"
                  "s2draw: dark.png: --nearest takes the nearest colour of the palette file for each\n");
    const CommandRun nearest = runCommand(dir, "make --nearest --palette-file colours.gpl dark.png -o dark.s2d");
    ASSERT_EQ(nearest.exitCode, 0) << nearest.errors;
    EXPECT_EQ(nearest.errors, "2 distinct tiles, 96 pattern bytes (128 with one pattern per distinct tile), 3 colours, "
                              "1 pixel took a nearest colour (largest distance 9216)\n");
    EXPECT_EQ(pictureOf(readFile(dir / "dark.s2d"))->at(1, 1), 0);
}

TEST(EditKinds, MakeTellsARawFileFromAPng) {
    TempDir dir;
    writeFile(dir / "picture.raw", std::string(512 + 512 * 512, '\0'));
    const CommandRun run = runCommand(dir, "make picture.raw -o new.s2d");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "s2draw: picture.raw: not a PNG; its size is that of a gray RAW of the dialogue (give --raw gray)\n");
    EXPECT_FALSE(fs::exists(dir / "new.s2d"));
}

}  // namespace
}  // namespace s2draw::test
