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

// Each area filled as a reader of the file fills it: its bytes, 0 past the end.
void fill(ScreenAreas& areas, const std::string& file, Area area) {
    const AreaSpan where = areas.span(area);
    const std::span<std::uint8_t> into = areas.hold(area);
    for (std::size_t i = 0; i < into.size(); ++i) {
        const auto at = static_cast<std::size_t>(where.position - 1) + i;
        into[i] = at < file.size() ? static_cast<std::uint8_t>(file[at]) : 0;
    }
}

void fillAll(ScreenAreas& areas, const std::string& file) {
    areas.clear();
    for (const Area area : {Area::Header, Area::Map, Area::Patterns, Area::Colors}) fill(areas, file, area);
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

TEST(ScreenAreas, AReadOutsideTheAreasIsAFault) {
    ScreenAreas areas;
    fillAll(areas, ScreenFileBuilder().bytes());
    std::array<std::uint8_t, 4> into{};
    EXPECT_THROW(areas.read(90, into, std::source_location::current()), std::logic_error);
}

}  // namespace
}  // namespace s2draw::test
