// Where things lie in a screen file: the header's fields and the places that they give, both ways,
// and the spans that the places give the areas.
#include "format/ScreenPlaces.h"

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "format/MemorySource.h"
#include "format/ScreenFile.h"

namespace s2draw::test {
namespace {

TEST(ScreenPlaces, WrittenFieldsReadBackAsTheirPlacesThroughTheReader) {
    // Each place is its field plus a fixed amount: 52 for the pattern, 37 for the map, 17 for the
    // colours. The largest colour base is 0xFFFFFF + 17 = 2^24 + 16.
    const ScreenPlaces cases[] = {
        {.patternBase = 52, .mapStart = 37, .colorBase = 17},  // every field 0
        {.patternBase = 65587, .mapStart = 65572, .colorBase = (1 << 24) + 16},  // every field at its largest
        {.patternBase = 8772, .mapStart = 69, .colorBase = 8261},  // a made file's
        {.patternBase = 52 + 0x1234, .mapStart = 37 + 0xABCD, .colorBase = 17 + 0x12345},
    };
    for (const ScreenPlaces& places : cases) {
        // The header carries no signature, as neither placesOf nor readPlaces needs one here.
        std::array<std::uint8_t, HeaderSize> header{};
        writePlaces(header, places);
        EXPECT_EQ(placesOf(header), places);
        MemorySource source(header);
        EXPECT_EQ(ScreenFile(source).readPlaces(), places) << "the reader and placesOf agree";
    }
}

TEST(ScreenPlaces, FieldsAreLowByteFirstAndWordsHighByteFirst) {
    std::array<std::uint8_t, HeaderSize> header{};
    // All seven field bytes differ, so two swapped bytes cannot go unnoticed.
    writePlaces(header, {.patternBase = 52 + 0x0102, .mapStart = 37 + 0x0304, .colorBase = 17 + 0x050607});
    // The field constants are 1-based positions, hence the - 1 for the array index.
    EXPECT_EQ(header[PatternFieldLow - 1], 0x02);
    EXPECT_EQ(header[PatternFieldHigh - 1], 0x01);
    EXPECT_EQ(header[MapFieldLow - 1], 0x04);
    EXPECT_EQ(header[MapFieldHigh - 1], 0x03);
    // The colour field runs the other way from the two above, with its high byte first.
    EXPECT_EQ(header[ColorFieldHigh - 1], 0x05);
    EXPECT_EQ(header[ColorFieldMiddle - 1], 0x06);
    EXPECT_EQ(header[ColorFieldLow - 1], 0x07);

    const std::array<std::uint8_t, 2> word{0xAB, 0xCD};
    EXPECT_EQ(wordAt(word.data()), 0xABCD);
    EXPECT_EQ(wordBytes(0xABCD), word);
}

TEST(ScreenPlaces, AreasLieWhereThePlacesSay) {
    // The pattern base is itself a 0-based offset, while the map start and colour base are
    // 1-based: 201 gives offset 200.
    const ScreenPlaces places{.patternBase = 1000, .mapStart = 201, .colorBase = 9001};
    EXPECT_EQ(headerSpan(), (ByteSpan{0, 68}));
    EXPECT_EQ(mapSpan(places), (ByteSpan{200, 200 + 8192}));
    EXPECT_EQ(places.mapWordOffset(4095), 200 + 8190);
    EXPECT_EQ(colorSpan(places), (ByteSpan{9000, 9000 + 512}));
    EXPECT_EQ(places.colorOffset(255), 9000 + 510);
    EXPECT_EQ(places.patternOf(3), (ByteSpan{1000 + 96, 1000 + 96 + 64}));
    // The span runs from word 2's first byte to the end of word 300's 64 bytes: 1064 to 10664.
    EXPECT_EQ(patternSpan(places, 2, 300), (ByteSpan{1000 + 64, 1000 + 32 * 300 + 64}));
    EXPECT_EQ(furthestEnd(places), 1000 + 32LL * 0xFFFF + 64) << "no 32-bit overflow";
}

}  // namespace
}  // namespace s2draw::test
