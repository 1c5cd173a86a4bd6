// The plan of an import: which tiles may change where they are and which conflict (a table of
// map layouts), the colour rules, --allocate's reuse and new patterns, --palette; every accepted
// plan applied and read back through the reader, with every byte outside its writes as it was.
#include "wayback/ImportPlan.h"

#include <gtest/gtest.h>

#include <memory>

#include "generator/ScreenFileBuilder.h"
#include "format/HeldBytes.h"
#include "format/MemorySource.h"
#include "format/TileWalk.h"
#include "support/PictureOfBytes.h"
#include "wayback/PatternPacking.h"

namespace s2draw::test {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

InputPicture grayOf(const ScreenPicture& picture) {
    InputPicture input;
    input.kind = PictureKind::Gray;
    input.values.assign(picture.indices.begin(), picture.indices.end());
    return input;
}

// The picture as an indexed PNG of convert's gives it: its indices, and its colours times 8.
InputPicture indexedOf(const ScreenPicture& picture) {
    InputPicture input;
    input.kind = PictureKind::Indexed;
    input.values.assign(picture.indices.begin(), picture.indices.end());
    for (const ColorWord word : picture.colors) input.palette.push_back(rawColor(word));
    return input;
}

// A pattern whose halves differ from every half of another seed's, and from each other.
TilePattern patternOf(int seed) {
    TilePattern pattern;
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 3 + 1);
    pattern[0] = static_cast<std::uint8_t>(seed);
    pattern[1] = static_cast<std::uint8_t>(seed >> 8);
    pattern[32] = static_cast<std::uint8_t>(seed ^ 0x55);
    pattern[33] = static_cast<std::uint8_t>(seed >> 8);
    return pattern;
}

void setTile(ScreenPicture& picture, int tile, const TilePattern& pattern) {
    placeTile(Tile{.left = tile % MapTiles * CellSize, .top = tile / MapTiles * CellSize, .pattern = pattern}, picture);
}

// A file whose tiles each have a word of their own, two apart (so no two share), except where
// words are given; every pattern of the map in the file.
ScreenFileBuilder fileWithWords(const std::vector<std::pair<int, MapEntry>>& words, ScreenLayout layout = {},
                                MapEntry firstFree = 100) {
    ScreenFileBuilder file(layout);
    for (int tile = 0; tile < TileCount; ++tile) {
        const auto word = static_cast<MapEntry>(firstFree + 2 * tile);
        file.setMapEntry(tile % 64, tile / 64, word);
        file.setPattern(word, patternOf(tile % 200));
    }
    for (const auto& [tile, word] : words) file.setMapEntry(tile % 64, tile / 64, word);
    return file;
}

// The file's bytes read as import reads a screen file: by their areas.
std::unique_ptr<ScreenReading> readingOf(const std::vector<std::uint8_t>& file) {
    auto screen = std::make_unique<ScreenReading>();
    EXPECT_TRUE(readScreen(file, *screen));
    return screen;
}

ImportPlan planOf(const std::vector<std::uint8_t>& file, const InputPicture& picture, ImportOptions options = {}) {
    return planImport(*readingOf(file), picture, options);
}

// A problem in short, for the tables: what it is about and the count.
std::string brief(const ImportProblem& problem) {
    using Kind = ImportProblem::Kind;
    const std::string tile = std::to_string(problem.tile);
    switch (problem.kind) {
        case Kind::PaletteWithoutOne: return "no palette";
        case Kind::ColorNotInTable:
            return "pixel " + std::to_string(problem.pixel) + " lacks " + std::to_string(problem.pixelColor.red) + "," +
                   std::to_string(problem.pixelColor.green) + "," + std::to_string(problem.pixelColor.blue);
        case Kind::ColorsNotInTable: return std::to_string(problem.count) + " pixels lack colours";
        case Kind::SharedPatternBytes: {
            static const char* const areas[] = {"header", "map", "patterns", "colours"};
            return "tile " + tile + " with " +
                   (problem.area ? areas[static_cast<int>(*problem.area)] : "tile " + std::to_string(problem.otherTile));
        }
        case Kind::CannotChangeInPlace: return std::to_string(problem.count) + " cannot change";
        case Kind::DidNotFit: return std::to_string(problem.count) + " did not fit";
        case Kind::SignatureLost: return "signature lost";
        case Kind::TileDoesNotReadBack: return "tile " + tile + " reads back otherwise";
        case Kind::ColorDoesNotReadBack: return "colour " + std::to_string(problem.color) + " reads back otherwise";
    }
    return {};
}

std::vector<std::string> briefs(const std::vector<ImportProblem>& problems) {
    std::vector<std::string> all;
    for (const ImportProblem& problem : problems) all.push_back(brief(problem));
    return all;
}

// The plan is applied, read back as its target, and changed no byte that its writes do not cover.
void expectSoundPlan(const std::vector<std::uint8_t>& file, const ImportPlan& plan) {
    ASSERT_TRUE(plan.problems.empty()) << brief(plan.problems.front());
    const std::vector<std::uint8_t> written = applyImport(file, plan);
    EXPECT_TRUE(readBackProblems(*readingOf(file), plan).empty());
    const auto back = pictureOf(written);
    EXPECT_TRUE(back->indices == plan.target->indices && back->colors == plan.target->colors)
        << "the whole written file reads back as the target too";
    std::vector<bool> covered(written.size(), false);
    for (const ByteWrite& write : plan.writes) {
        for (std::size_t i = 0; i < write.bytes.size(); ++i) covered[static_cast<std::size_t>(write.offset) + i] = true;
    }
    for (std::size_t at = 0; at < written.size(); ++at) {
        const std::uint8_t before = at < file.size() ? file[at] : 0;
        if (!covered[at]) {
            ASSERT_EQ(written[at], before) << "offset " << at;
        }
    }
}

struct ConflictCase {
    const char* name;
    std::vector<std::pair<int, MapEntry>> words;
    ScreenLayout layout;
    std::vector<std::pair<int, std::vector<int>>> edits;  // tile, pattern bytes that change (+1)
    std::vector<std::string> problems;                     // empty: the plan is sound
};

TEST(ImportPlan, ConflictsOfSharedPatternBytes) {
    // For the areas: patterns counted from offset 52, so word 0 starts inside the header, word 2
    // inside the map (100 ... 8291) and word 258 at the colour table (8308 ... 8819).
    const ScreenLayout low{64, 0, 8292};
    const std::vector<ConflictCase> cases = {
        {"the same word twice, one tile edited", {{0, 10}, {1, 10}}, {}, {{0, {5}}}, {"tile 0 with tile 1", "1 cannot change"}},
        {"the same word twice, both edited alike", {{0, 10}, {4095, 10}}, {}, {{0, {5}}, {4095, {5}}}, {}},
        {"the same word twice, edited apart", {{0, 10}, {4095, 10}}, {}, {{0, {5}}, {4095, {6}}},
         {"tile 0 with tile 4095", "tile 4095 with tile 0", "2 cannot change"}},
        {"an odd word over an even one: its bottom half edited", {{0, 10}, {70, 11}}, {}, {{0, {40}}},
         {"tile 0 with tile 70", "1 cannot change"}},
        {"an odd word over an even one: its top half edited", {{0, 10}, {70, 11}}, {}, {{0, {3}}}, {}},
        {"an even word under an odd one: its top half edited", {{0, 11}, {1, 10}}, {}, {{0, {0}}},
         {"tile 0 with tile 1", "1 cannot change"}},
        {"neighbours edited alike where they overlap", {{0, 10}, {1, 11}}, {}, {{0, {40}}, {1, {8}}}, {}},
        {"a pattern on the header", {{0, 0}}, low, {{0, {2}}}, {"tile 0 with header", "1 cannot change"}},
        {"a pattern on the header, edited past it", {{0, 0}}, low, {{0, {40}}}, {}},
        {"a pattern on the map", {{7, 2}}, low, {{7, {63}}}, {"tile 7 with map", "1 cannot change"}},
        {"a pattern on the colour table", {{9, 258}}, low, {{9, {1}}}, {"tile 9 with colours", "1 cannot change"}},
        {"a tile past the end of the file grows it", {{300, 60000}}, {}, {{300, {1, 60}}}, {}},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file = bytesOf(fileWithWords(c.words, c.layout, c.layout.patternField == 0 ? 400 : 100).bytes());
        auto picture = pictureOf(file);
        for (const auto& [tile, changes] : c.edits) {
            TilePattern pattern = tilePatternOf(picture->indices, tile);
            for (const int at : changes) ++pattern[static_cast<std::size_t>(at)];
            setTile(*picture, tile, pattern);
        }
        const ImportPlan plan = planOf(file, grayOf(*picture));
        if (c.problems.empty()) {
            expectSoundPlan(file, plan);
            EXPECT_EQ(plan.tilesChanged, static_cast<int>(c.edits.size()));
        } else {
            EXPECT_EQ(briefs(plan.problems), c.problems);
            EXPECT_TRUE(plan.writes.empty());
        }
    }
}

TEST(ImportPlan, TheUnchangedPictureChangesNoByte) {
    const std::vector<std::uint8_t> file = bytesOf(randomScreenFile(5, 40000).bytes());
    const ImportPlan plan = planOf(file, grayOf(*pictureOf(file)));
    ASSERT_TRUE(plan.problems.empty());
    EXPECT_TRUE(plan.writes.empty());
    EXPECT_EQ(plan.tilesChanged, 0);
    EXPECT_EQ(applyImport(file, plan), file);
    EXPECT_FALSE(changesBytes(*readingOf(file), plan));
}

TEST(ImportPlan, ColourRulesKeepTheOwnIndexElseTakeTheLowest) {
    ScreenFileBuilder builder = fileWithWords({});
    for (int index = 0; index < 256; ++index) builder.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(index | 0x100));
    builder.setColor(3, 0x001F);           // red, and again at 7 and 200 (bit 15 set: the same colour)
    builder.setColor(7, 0x001F);
    builder.setColor(200, 0x801F);
    const std::vector<std::uint8_t> file = bytesOf(builder.bytes());
    const auto current = pictureOf(file);
    // The picture's colours as convert's RGB gives them; three pixels painted red.
    InputPicture input;
    input.kind = PictureKind::Color;
    for (std::size_t pixel = 0; pixel < ScreenPicture::PixelCount; ++pixel) input.colors.push_back(rawColor(current->colors[current->indices[pixel]]));
    std::size_t wasSeven = 0, wasTwoHundred = 0, other = 0;
    for (std::size_t pixel = 0; pixel < ScreenPicture::PixelCount; ++pixel) {
        if (current->indices[pixel] == 7 && !wasSeven) wasSeven = pixel;
        if (current->indices[pixel] == 200 && !wasTwoHundred) wasTwoHundred = pixel;
        if (current->indices[pixel] == 9 && !other) other = pixel;
    }
    ASSERT_TRUE(wasSeven && wasTwoHundred && other);
    input.colors[other] = {255, 7, 0};  // red at 8 bits: >> 3 gives 31, 0, 0
    const ImportPlan plan = planOf(file, input);
    expectSoundPlan(file, plan);
    EXPECT_EQ(plan.target->indices[wasSeven], 7) << "a shared colour keeps the pixel's own index";
    EXPECT_EQ(plan.target->indices[wasTwoHundred], 200);
    EXPECT_EQ(plan.target->indices[other], 3) << "a new colour takes the lowest index that has it";
    EXPECT_EQ(plan.tilesChanged, 1);

    input.colors[5] = {0x12, 0x34, 0x56};
    EXPECT_EQ(briefs(planOf(file, input).problems), std::vector<std::string>{"pixel 5 lacks 18,52,86"});
    for (std::size_t pixel = 0; pixel < 12; ++pixel) input.colors[512 * 9 + pixel] = {0x12, 0x34, 0x56};
    const auto problems = briefs(planOf(file, input).problems);
    ASSERT_EQ(problems.size(), 11u);
    EXPECT_EQ(problems[1], "pixel 4608 lacks 18,52,86");
    EXPECT_EQ(problems[10], "13 pixels lack colours");
}

TEST(ImportPlan, AnIndexedPictureOfTheTablesPaletteGivesItsIndices) {
    ScreenFileBuilder builder = fileWithWords({});
    for (int index = 0; index < 256; ++index) builder.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(index * 97 % 200));
    const std::vector<std::uint8_t> file = bytesOf(builder.bytes());
    const auto current = pictureOf(file);
    InputPicture input = indexedOf(*current);
    input.values[1000] = static_cast<std::uint8_t>(input.values[1000] + 1);  // a colour the table may hold twice
    for (const auto expand : {rawColor, fullRangeColor}) {
        input.palette.clear();
        for (const ColorWord word : current->colors) input.palette.push_back(expand(word));
        const ImportPlan plan = planOf(file, input);
        expectSoundPlan(file, plan);
        EXPECT_EQ(plan.target->indices[1000], input.values[1000]);
    }
    // Another palette: its colours go through the colour rules, and some are not in the table.
    input.palette[0] = {1, 2, 255};
    input.values[0] = 0;
    const auto problems = briefs(planOf(file, input).problems);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0], "pixel 0 lacks 1,2,255");
}

TEST(ImportPlan, PaletteBecomesTheColourTableKeepingBit15) {
    ScreenFileBuilder builder = fileWithWords({});
    builder.setColor(1, 0x8000);
    builder.setColor(2, 0x1234);
    const std::vector<std::uint8_t> file = bytesOf(builder.bytes());
    const auto current = pictureOf(file);
    InputPicture input = indexedOf(*current);
    input.palette[1] = {255, 0, 8};
    input.palette.resize(3);  // the entries past the palette stay as they are
    const ImportPlan plan = planOf(file, input, {.palette = true});
    expectSoundPlan(file, plan);
    EXPECT_EQ(plan.colorsChanged, 1);
    EXPECT_EQ(plan.target->colors[1], 0x8000 | (1 << 10) | 31);
    EXPECT_EQ(plan.target->colors[2], 0x1234);

    EXPECT_EQ(briefs(planOf(file, grayOf(*current), {.palette = true}).problems), std::vector<std::string>{"no palette"});
}

TEST(ImportPlan, APaletteGrowsTheFileOnlyAsFarAsTheWordsThatChange) {
    // The patterns end at 274,164; the colour table starts 50 bytes later, and the file ends 100
    // bytes into it: colours 50 and on read as 0.
    const std::size_t tableStart = 274164 + 50;
    ScreenFileBuilder builder = fileWithWords({}, ScreenLayout{64, 8768, static_cast<std::uint32_t>(tableStart - 16)});
    builder.place(274164, std::string(150, '\x01'));
    const std::vector<std::uint8_t> file = bytesOf(builder.bytes());
    ASSERT_EQ(file.size(), tableStart + 100);
    const auto current = pictureOf(file);
    InputPicture input = indexedOf(*current);
    input.palette[10] = {8, 8, 8};
    ImportPlan plan = planOf(file, input, {.palette = true});
    expectSoundPlan(file, plan);
    EXPECT_EQ(applyImport(file, plan).size(), file.size()) << "a word inside the file";
    input.palette[70] = {8, 0, 0};
    plan = planOf(file, input, {.palette = true});
    expectSoundPlan(file, plan);
    EXPECT_EQ(plan.colorsChanged, 2);
    EXPECT_EQ(applyImport(file, plan).size(), tableStart + 2 * 70 + 2) << "up to colour 70's low byte, no further";
}

TEST(ImportPlan, AllocateReusesAnEqualPatternElseAppends) {
    // Tiles 0, 1 and 2 read word 10; tile 3 reads word 11, whose top half is word 10's bottom half.
    const std::vector<std::uint8_t> file = bytesOf(fileWithWords({{0, 10}, {1, 10}, {2, 10}, {3, 11}}).bytes());
    auto picture = pictureOf(file);
    setTile(*picture, 0, tilePatternOf(picture->indices, 9));  // an equal pattern lies in the file, at tile 9's word
    setTile(*picture, 1, patternOf(250));   // nowhere in the file before, but tile 4000 gets it in place
    setTile(*picture, 4000, patternOf(250));
    setTile(*picture, 2, patternOf(300));   // nowhere at all

    ASSERT_EQ(planOf(file, grayOf(*picture)).problems.size(), 4u) << "three conflicts and the advice";
    const ImportPlan plan = planOf(file, grayOf(*picture), {.allocate = true});
    expectSoundPlan(file, plan);
    EXPECT_EQ(plan.tilesChanged, 4);
    EXPECT_EQ(plan.patternsAllocated, 3) << "tiles 0, 1 and 2 move; tile 4000 changes in place";
    EXPECT_EQ(plan.patternBytesWritten, 128u) << "tile 4000's pattern and the new one";
    const std::vector<std::uint8_t> written = applyImport(file, plan);
    MemorySource source(written);
    ScreenFile screen(source);
    screen.readPlaces();
    std::vector<MapEntry> words;
    for (int tile = 0; tile < TileCount; ++tile) words.push_back(screen.nextMapEntry());
    EXPECT_EQ(words[0], 100 + 2 * 9) << "tile 9's word";
    EXPECT_EQ(words[1], words[4000]) << "the equal pattern that tile 4000 got in place";
    EXPECT_EQ(words[3], 11) << "an unchanged tile keeps its word";
    EXPECT_EQ(8820 + 32 * std::size_t{words[2]}, file.size()) << "a new pattern right after the end of the file";
    EXPECT_EQ(written.size(), file.size() + 64);
}

TEST(ImportPlan, AllocateReusesAnEqualPatternThatNoMapWordReaches) {
    // Tiles 0 and 1 share word 10; tile 0 is edited to a pattern that the file holds at word 8300,
    // past every pattern that the map reaches: found there where the bytes that words reach are
    // known, else a new pattern.
    ScreenFileBuilder builder = fileWithWords({{0, 10}, {1, 10}});
    builder.setPattern(8300, patternOf(333));
    const std::vector<std::uint8_t> file = bytesOf(builder.bytes());
    const auto screen = readingOf(file);
    auto picture = pictureOf(file);
    setTile(*picture, 0, patternOf(333));
    const auto reach = std::span(file).subspan(8820);
    const HeldBytes reached(screen->areas, 8820, reach, file.size());
    const ImportPlan found = planImport(*screen, grayOf(*picture), {.allocate = true}, reached);
    ASSERT_TRUE(found.problems.empty());
    EXPECT_TRUE(readBackProblems(reached, file.size(), found).empty()) << "read back over what is known";
    EXPECT_TRUE(pictureOf(applyImport(file, found))->indices == picture->indices);
    EXPECT_EQ(found.patternBytesWritten, 0u);
    EXPECT_EQ(found.writes.back().bytes, (std::vector<std::uint8_t>{8300 >> 8, 8300 & 0xFF}));
    const ImportPlan added = planImport(*screen, grayOf(*picture), {.allocate = true});
    expectSoundPlan(file, added);
    EXPECT_EQ(added.patternBytesWritten, 64u) << "the areas alone do not hold word 8300's bytes";
}

TEST(ImportPlan, AMovedTileNoLongerHoldsBackTheTilesAfterIt) {
    // Tiles 0, 1 and 2 alone read word 10; all three change, each otherwise. Tile 0 moves, as tiles
    // 1 and 2 want its bytes otherwise; tile 1 moves for tile 2; tile 2 is then alone and stays.
    const std::vector<std::uint8_t> file = bytesOf(fileWithWords({{0, 10}, {1, 10}, {2, 10}}).bytes());
    auto picture = pictureOf(file);
    for (const int tile : {0, 1, 2}) setTile(*picture, tile, patternOf(400 + tile));
    const ImportPlan plan = planOf(file, grayOf(*picture), {.allocate = true});
    expectSoundPlan(file, plan);
    EXPECT_EQ(plan.patternsAllocated, 2);
    EXPECT_EQ(plan.patternBytesWritten, 3u * 64) << "tile 2 in place, two new patterns";

    // Every tile on word 0 and each one changed alike: no tile conflicts, one pattern is written.
    ScreenFileBuilder one;
    const std::vector<std::uint8_t> single = bytesOf(one.bytes());
    auto blank = pictureOf(single);
    for (int tile = 0; tile < TileCount; ++tile) setTile(*blank, tile, patternOf(9));
    const ImportPlan alike = planOf(single, grayOf(*blank));
    expectSoundPlan(single, alike);
    EXPECT_EQ(alike.tilesChanged, TileCount);
    EXPECT_EQ(alike.patternBytesWritten, 64u);
}

TEST(ImportPlan, AllocatedPatternsKeepClearOfWhatOtherTilesReadPastTheEnd) {
    // Tile 5 reads zeros past the end of the file, at the first word that a new pattern could take.
    ScreenFileBuilder builder = fileWithWords({{0, 10}, {1, 10}});
    const auto firstNew = static_cast<MapEntry>((builder.bytes().size() - 8820 + 31) / 32);
    builder.setMapEntry(5, 0, firstNew);
    const std::vector<std::uint8_t> file = bytesOf(builder.bytes());
    auto picture = pictureOf(file);
    setTile(*picture, 0, patternOf(301));
    const ImportPlan plan = planOf(file, grayOf(*picture), {.allocate = true});
    expectSoundPlan(file, plan);
    EXPECT_EQ(plan.writes.back().offset, builder.mapOffset());
    EXPECT_EQ(plan.writes.back().bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>((firstNew + 2) >> 8),
                                                                 static_cast<std::uint8_t>((firstNew + 2) & 0xFF)}))
        << "the first word whose pattern no other tile reads";
}

TEST(ImportPlan, AllocateRefusesPastTheLastMapWord) {
    // The last word's pattern ends the file, so a new pattern would need a word past 65535.
    ScreenFileBuilder builder = fileWithWords({{0, 10}, {1, 10}, {2, 0xFFFF}});
    builder.setPattern(0xFFFF, patternOf(77));
    const std::vector<std::uint8_t> file = bytesOf(builder.bytes());
    auto picture = pictureOf(file);
    setTile(*picture, 0, patternOf(251));
    EXPECT_EQ(briefs(planOf(file, grayOf(*picture), {.allocate = true}).problems), std::vector<std::string>{"1 did not fit"});
}

TEST(ImportPlan, AllocateFindsRoomBelowAFarWriteInPlace) {
    // Tile 2 reads word 65535, its pattern past the end; editing it writes there and grows the file
    // to the last place that a word reaches. Tiles 0 and 1 share word 10, and tile 0 is edited too:
    // its new pattern goes in the room past the file's old end, below the far pattern.
    ScreenFileBuilder builder = fileWithWords({{0, 10}, {1, 10}, {2, 0xFFFF}});
    const std::vector<std::uint8_t> file = bytesOf(builder.bytes());
    ASSERT_LT(file.size(), builder.patternOffset(0xFFFF));
    auto picture = pictureOf(file);
    setTile(*picture, 2, patternOf(252));
    setTile(*picture, 0, patternOf(253));
    const ImportPlan plan = planOf(file, grayOf(*picture), {.allocate = true});
    expectSoundPlan(file, plan);
    EXPECT_EQ(plan.patternsAllocated, 1);
    const ByteWrite& mapWord = plan.writes.back();
    EXPECT_EQ(mapWord.offset, builder.mapOffset());
    EXPECT_EQ((mapWord.bytes[0] << 8 | mapWord.bytes[1]), (file.size() - 8820 + 31) / 32) << "the first word past the old end";
    EXPECT_EQ(applyImport(file, plan).size(), builder.patternOffset(0xFFFF) + 64) << "the far write alone grows the file";
}

TEST(ImportPlan, TheReadBackNamesTheTileOfASpoiledWrite) {
    // A plan with a pattern in place (tile 4000), a new pattern and a map word (tile 2), a colour.
    ScreenFileBuilder builder = fileWithWords({{1, 10}, {2, 10}});
    const std::vector<std::uint8_t> file = bytesOf(builder.bytes());
    const auto screen = readingOf(file);
    auto picture = pictureOf(file);
    setTile(*picture, 4000, patternOf(254));
    setTile(*picture, 2, patternOf(255));
    InputPicture input = indexedOf(*picture);
    input.palette[7] = {8, 16, 24};
    const ImportPlan plan = planImport(*screen, input, {.allocate = true, .palette = true});
    ASSERT_TRUE(plan.problems.empty());
    ASSERT_TRUE(readBackProblems(*screen, plan).empty());
    struct Spoil {
        const char* what;
        std::int64_t offset;  // of the write spoiled
        std::vector<std::string> named;
    };
    const auto mapOffset = static_cast<std::int64_t>(builder.mapOffset());
    const std::vector<Spoil> spoils = {
        {"a pattern in place", static_cast<std::int64_t>(builder.patternOffset(100 + 2 * 4000)), {"tile 4000 reads back otherwise"}},
        {"a map word", mapOffset + 2 * 2, {"tile 2 reads back otherwise"}},
        {"a colour word", static_cast<std::int64_t>(builder.colorOffset(7)), {"colour 7 reads back otherwise"}},
    };
    for (const Spoil& spoil : spoils) {
        SCOPED_TRACE(spoil.what);
        ImportPlan spoiled;
        spoiled.target = std::make_unique<ScreenPicture>(*plan.target);
        spoiled.writes = plan.writes;
        const auto write = std::find_if(spoiled.writes.begin(), spoiled.writes.end(),
                                        [&](const ByteWrite& each) { return each.offset == spoil.offset; });
        ASSERT_NE(write, spoiled.writes.end());
        write->bytes.back() ^= 1;
        EXPECT_EQ(briefs(readBackProblems(*screen, spoiled)), spoil.named);
    }
}

}  // namespace
}  // namespace s2draw::test
