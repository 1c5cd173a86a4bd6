// The four areas that a picture reads, held apart: where each lies, and that the picture (and the
// reading of the ways back) read from them is the whole file's, whatever the fields say.
#include "format/ScreenAreas.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "generator/ScreenFileBuilder.h"
#include "format/MemorySource.h"
#include "format/ScreenPicture.h"
#include "format/ScreenReading.h"
#include "format/TileWalk.h"
#include "support/GeneratedInputs.h"

namespace s2draw::test {
namespace {

using Area = ScreenAreas::Area;

std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The file's bytes from a 1-based position on, 0 past the end, as a reader of the file gives them.
void copyFrom(const std::string& file, std::int64_t position, std::span<std::uint8_t> into) {
    for (std::size_t i = 0; i < into.size(); ++i) {
        const auto at = static_cast<std::size_t>(position - 1) + i;
        into[i] = at < file.size() ? static_cast<std::uint8_t>(file[at]) : 0;
    }
}

void fill(ScreenAreas& areas, const std::string& file, Area area) {
    const AreaSpan where = areas.span(area);
    copyFrom(file, where.position, areas.hold(area));
}

void fillAll(ScreenAreas& areas, const std::string& file) {
    areas.clear();
    fill(areas, file, Area::Header);
    fill(areas, file, Area::Map);
    fill(areas, file, Area::Colors);
    ASSERT_EQ(areas.holdPatterns([&file](std::int64_t position, std::span<std::uint8_t> into) {
        copyFrom(file, position, into);
        return 0;
    }), 0);
}

std::unique_ptr<ScreenPicture> pictureOf(ScreenSource& source) {
    ScreenFile screen(source);
    screen.readPlaces();
    auto picture = std::make_unique<ScreenPicture>();
    readPicture(screen, *picture);
    return picture;
}

TEST(ScreenAreas, EachAreaLiesWhereTheFieldsAndTheMapWordsSay) {
    ScreenFileBuilder screen(ScreenLayout{200, 1000, 9000});
    screen.setMapEntry(0, 0, 7);
    for (int tile = 1; tile < 4096; ++tile) screen.setMapEntry(tile % 64, tile / 64, 300);
    screen.setMapEntry(63, 63, 2);
    ScreenAreas areas;
    EXPECT_EQ(areas.span(Area::Header), (AreaSpan{1, 68}));
    EXPECT_THROW(areas.span(Area::Map), std::logic_error) << "the header comes first";
    fill(areas, screen.bytes(), Area::Header);
    EXPECT_EQ(areas.span(Area::Map), (AreaSpan{200 + 37, 8192}));
    EXPECT_EQ(areas.span(Area::Colors), (AreaSpan{9000 + 17, 512}));
    EXPECT_THROW(areas.span(Area::Patterns), std::logic_error) << "then the map";
    fill(areas, screen.bytes(), Area::Map);
    EXPECT_EQ(areas.span(Area::Patterns), (AreaSpan{1000 + 52 + 32 * 2 + 1, 32 * (300 - 2) + 64}))
        << "from the lowest map word's pattern to the end of the highest's";
}

TEST(ScreenAreas, ThePictureIsTheWholeFilesWhateverTheFieldsSay) {
    std::vector<GeneratedInput> inputs = generatedInputs();
    ScreenFileBuilder far(ScreenLayout{0xFFFF, 0xFFFF, ScreenFileBuilder::ColorFieldLimit - 1});
    for (int index = 0; index < 256; ++index) far.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(index * 97));
    far.setMapEntry(5, 5, 0xFFFF);
    inputs.push_back({"the colour table near 16 MB, word 0xFFFF", far.bytes()});
    ScreenFileBuilder before(ScreenLayout{0, 0, 0});  // the colours first, overlapping the header and the map
    before.setMapEntry(1, 0, 1);
    inputs.push_back({"every area from the start", before.bytes()});
    ScreenAreas areas;  // one for every file, as a worker keeps it
    for (const GeneratedInput& input : inputs) {
        SCOPED_TRACE(input.name);
        MemorySource whole(asBytes(input.bytes));
        fillAll(areas, input.bytes);
        const auto expected = pictureOf(whole);
        const auto held = pictureOf(areas);
        EXPECT_TRUE(held->indices == expected->indices);
        EXPECT_TRUE(held->colors == expected->colors);

        // The reading that the ways back use gives the same from its one walk, and the words too.
        ScreenReading reading;
        ASSERT_TRUE(readScreen(asBytes(input.bytes), reading));
        EXPECT_TRUE(reading.picture->indices == expected->indices);
        EXPECT_TRUE(reading.picture->colors == expected->colors);
        ScreenFile again(whole);
        EXPECT_EQ(reading.places, again.readPlaces());
        EXPECT_TRUE(reading.words == readMapWords(again));
        EXPECT_EQ(reading.size, input.bytes.size());
    }
}

// Only what the words use is read: each piece from a used unit to the last used one within 128 KB
// of it, a run of used units longer than that in pieces of its own; a reader's failure ends it.
TEST(ScreenAreas, ThePatternsAreReadInPiecesOfWhatTheWordsUse) {
    constexpr std::int64_t Piece = ScreenAreas::PieceSize;
    struct Case {
        const char* what;
        std::vector<MapEntry> words;
        std::vector<AreaSpan> pieces;  // from the lowest word's pattern on (position 1)
    };
    const Case cases[] = {
        {"near words, then two far ones within a piece of each other", {10, 11, 12, 60000, 62000},
         {{1, 32 * 4}, {1 + 32 * (60000 - 10), 32 * (62000 - 60000 + 2)}}},
        {"two far ones more than a piece apart", {0, 10000, 30000}, {{1, 64}, {1 + 32 * 10000, 64}, {1 + 32 * 30000, 64}}},
        {"a run of 4,096 words, longer than a piece", {}, {{1, Piece}, {1 + Piece, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenFileBuilder screen(ScreenLayout{64, 8768, 8292});
        // The last tiles take the words after the first; with none, tile k takes word k.
        const int others = c.words.empty() ? 0 : static_cast<int>(c.words.size()) - 1;
        for (int tile = 0; tile < 4096; ++tile) {
            const MapEntry word = c.words.empty()           ? static_cast<MapEntry>(tile)
                                  : tile >= 4096 - others ? c.words[static_cast<std::size_t>(tile - (4096 - others) + 1)]
                                                          : c.words[0];
            screen.setMapEntry(tile % 64, tile / 64, word);
            TilePattern pattern;
            for (int i = 0; i < PatternBytes; ++i) pattern[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word * 7 + i);
            screen.setPattern(word, pattern);
        }
        ScreenAreas areas;
        fill(areas, screen.bytes(), Area::Header);
        fill(areas, screen.bytes(), Area::Map);
        const std::int64_t first = areas.span(Area::Patterns).position;
        std::vector<AreaSpan> pieces;
        EXPECT_EQ(areas.holdPatterns([&](std::int64_t position, std::span<std::uint8_t> into) {
            pieces.push_back({position - first + 1, into.size()});
            copyFrom(screen.bytes(), position, into);
            return 0;
        }), 0);
        EXPECT_EQ(pieces, c.pieces);
        fill(areas, screen.bytes(), Area::Colors);
        MemorySource whole(asBytes(screen.bytes()));
        EXPECT_TRUE(pictureOf(areas)->indices == pictureOf(whole)->indices);
    }
    ScreenAreas areas;
    fillAll(areas, ScreenFileBuilder().bytes());
    EXPECT_EQ(areas.holdPatterns([](std::int64_t, std::span<std::uint8_t>) { return 5; }), 5);
    EXPECT_FALSE(areas.holds(Area::Patterns));
}

TEST(ScreenAreas, AReadOutsideTheAreasIsAFault) {
    ScreenAreas areas;
    fillAll(areas, ScreenFileBuilder().bytes());
    std::array<std::uint8_t, 4> into{};
    EXPECT_THROW(areas.read(90, into, std::source_location::current()), std::logic_error);
}

}  // namespace
}  // namespace s2draw::test
