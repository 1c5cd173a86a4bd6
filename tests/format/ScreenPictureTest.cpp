// The commands' whole-picture reading and their RAW files, against the image computed straight
// from the file's bytes; and the limit past which a reader needs no byte of the file.
#include "format/ScreenPicture.h"

#include <gtest/gtest.h>

#include "generator/ScreenFileBuilder.h"
#include "format/MemorySource.h"
#include "support/PictureOfBytes.h"
#include "codecs/RawFile.h"
#include "support/GeneratedInputs.h"
#include "support/ReferenceImage.h"

namespace s2draw::test {
namespace {

std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ScreenPicture, RawFilesOfBothKindsAreTheReferenceImages) {
    std::vector<std::uint8_t> raw;
    for (const GeneratedInput& input : generatedInputs()) {
        SCOPED_TRACE(input.name);
        const auto picture = pictureOf(asBytes(input.bytes));
        for (const RawKind kind : {RawKind::Gray8, RawKind::Rgb24}) {
            writeRawFile(kind, *picture, raw);
            EXPECT_TRUE(std::string(raw.begin(), raw.end()) == referenceImage(input.bytes, kind));
        }
    }
}

TEST(ScreenPicture, NoBytePastTheFurthestPositionChangesThePicture) {
    // Word 0xFFFF reaches the last pattern a header can place; the colour table lies after it.
    ScreenFileBuilder screen(ScreenLayout{0xFFFF, 0xFFFF, 2200000});
    screen.setMapEntry(63, 63, 0xFFFF);
    TilePattern pattern;
    pattern.fill(9);
    screen.setPattern(0xFFFF, pattern);
    for (int index = 0; index < 256; ++index) screen.setColor(static_cast<std::uint8_t>(index), 0x7FFF);
    std::string bytes = screen.bytes() + std::string(1000, '\x55');
    MemorySource header(asBytes(bytes));
    ScreenFile places(header);
    const auto furthest = static_cast<std::size_t>(furthestEnd(places.readPlaces()));
    ASSERT_LT(furthest, bytes.size());

    const auto whole = pictureOf(asBytes(bytes));
    const auto cut = pictureOf(asBytes(bytes.substr(0, furthest)));
    EXPECT_TRUE(whole->indices == cut->indices);
    EXPECT_TRUE(whole->colors == cut->colors);
    EXPECT_EQ(whole->at(511, 511), 9);
    EXPECT_EQ(cut->colors[255], 0x7FFF) << "the last colour's low byte is at the furthest position";
    EXPECT_NE(pictureOf(asBytes(bytes.substr(0, furthest - 1)))->colors[255], 0x7FFF);
}

}  // namespace
}  // namespace s2draw::test
