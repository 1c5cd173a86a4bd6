// The four areas that a picture reads, held apart: where each lies, and that the picture read
// from them is the picture read from the whole file, whatever the fields say.
#include "image/ScreenAreas.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "generator/ScreenFileBuilder.h"
#include "image/MemorySource.h"
#include "image/ScreenPicture.h"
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
    }
}

// Only what the words use is read: a piece per 128 KB of the span that holds a used pattern, from
// its first used unit to its last; and a reader's failure ends the reading.
TEST(ScreenAreas, ThePatternsAreReadInPiecesOfWhatTheWordsUse) {
    ScreenFileBuilder screen(ScreenLayout{64, 8768, 8292});
    for (int tile = 0; tile < 4096; ++tile) screen.setMapEntry(tile % 64, tile / 64, static_cast<MapEntry>(10 + tile % 3));
    screen.setMapEntry(7, 7, 60000);
    screen.setMapEntry(8, 7, 62000);
    ScreenAreas areas;
    fill(areas, screen.bytes(), Area::Header);
    fill(areas, screen.bytes(), Area::Map);
    const std::int64_t first = 8768 + 52 + 32 * 10 + 1;
    ASSERT_EQ(areas.span(Area::Patterns), (AreaSpan{first, 32 * (62000 - 10) + 64}));
    std::vector<AreaSpan> pieces;
    EXPECT_EQ(areas.holdPatterns([&](std::int64_t position, std::span<std::uint8_t> into) {
        pieces.push_back({position, into.size()});
        return 0;
    }), 0);
    const std::int64_t piece = ScreenAreas::PieceSize;
    const std::vector<AreaSpan> expected{
        {first, 32 * 4},  // words 10, 11 and 12: units 10 to 13
        // Units 59,990 and 61,990 of the span: in its pieces of 4,096 units, the fifteenth and the
        // sixteenth.
        {first + 32 * (60000 - 10), 32 * 2},
        {first + 32 * (62000 - 10), 32 * 2},
    };
    EXPECT_EQ(pieces, expected) << "pieces of " << piece << " bytes";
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
