// The PNG encoder: what it writes reads back through libpng (which checks every CRC and the zlib
// stream's checksum) as the same indices and palette, whichever way its stream is made: compressed
// for pictures with flat areas or repeated tiles, stored for random ones.
#include "image/PngWriter.h"

#include <gtest/gtest.h>

#include <png.h>

#include <random>
#include <string>
#include <vector>

#include "support/PngRead.h"

namespace s2draw::test {
namespace {

struct Picture {
    const char* what;
    std::vector<std::uint8_t> indices;
    std::size_t largestSize;  // the encoder's file must be no larger
};

std::vector<Picture> pictures() {
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(PngWriter::PixelCount);
    for (auto& index : noise) index = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> flat(PngWriter::PixelCount, 3);
    for (std::size_t i = 100000; i < 140000; ++i) flat[i] = 200;
    // Values as evenly spread as in noise, yet 4,096 pixels of noise over and over: a picture that
    // counting values alone would take for random.
    std::vector<std::uint8_t> repeated(PngWriter::PixelCount);
    for (std::size_t i = 0; i < repeated.size(); ++i) repeated[i] = noise[i % 4096];
    return {
        {"random", noise, PngWriter::PixelCount + 2000},
        {"flat", flat, 4000},
        {"repeated noise", repeated, PngWriter::PixelCount / 4},
    };
}

TEST(PngWriter, ReadsBackAsTheSameIndicesAndPalette) {
    std::array<Rgb, PngWriter::PaletteSize> palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)};
    }
    PngWriter writer;  // one writer for all: its buffers carry nothing from one picture to the next
    for (const Picture& picture : pictures()) {
        SCOPED_TRACE(picture.what);
        const auto bytes = writer.encode(std::span<const std::uint8_t, PngWriter::PixelCount>(picture.indices.data(),
                                                                                             PngWriter::PixelCount),
                                         palette);
        EXPECT_LE(bytes.size(), picture.largestSize);
        const PngImage image = readPngWithLibpng(std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(image.error, "");
        EXPECT_EQ(image.width, 512u);
        EXPECT_EQ(image.height, 512u);
        EXPECT_EQ(image.bitDepth, 8);
        EXPECT_EQ(image.colorType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_TRUE(image.pixels == picture.indices);
        ASSERT_EQ(image.palette.size(), 256u);
        for (std::size_t i = 0; i < palette.size(); ++i) {
            EXPECT_EQ(image.palette[i], (std::array{palette[i].red, palette[i].green, palette[i].blue})) << i;
        }
    }
}

}  // namespace
}  // namespace s2draw::test
