// The PNG encoder: what it writes reads back through libpng (which checks every CRC and the zlib
// stream's checksum) as the same indices and palette, whichever encoding the picture gets: stored,
// or compressed with matches looked for at tile rows' starts or at every byte. And none comes out
// more than 1 % larger than zlib's default level makes the rows, as Pillow writes them.
#include "codecs/PngWriter.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "format/ScreenPicture.h"
#include "format/TileWalk.h"
#include "support/PngRead.h"

namespace s2draw::test {
namespace {

constexpr int Side = PngWriter::Side;

struct Picture {
    const char* what;
    std::vector<std::uint8_t> indices;
    PngEncoding encoding;  // the one this picture is meant to reach
};

// A picture as a screen file's tiles make it: the map word of each tile picks 64 pattern bytes
// from 32 times the word on, out of span.
std::vector<std::uint8_t> tiled(const std::vector<std::uint8_t>& span, std::mt19937& random) {
    auto picture = std::make_unique<ScreenPicture>();
    const std::uint32_t words = static_cast<std::uint32_t>((span.size() - 64) / 32) + 1;
    for (int tileY = 0; tileY < 64; ++tileY) {
        for (int tileX = 0; tileX < 64; ++tileX) {
            const std::size_t from = 32 * std::size_t{random() % words};
            TilePattern pattern;
            std::copy_n(span.begin() + static_cast<std::ptrdiff_t>(from), pattern.size(), pattern.begin());
            placeTile(Tile{.left = CellSize * tileX, .top = CellSize * tileY, .pattern = pattern}, *picture);
        }
    }
    return {picture->indices.begin(), picture->indices.end()};
}

std::vector<Picture> pictures() {
    std::mt19937 random(7);
    const auto bytes = [&](std::size_t count, std::uint32_t values) {
        std::vector<std::uint8_t> out(count);
        for (auto& byte : out) byte = static_cast<std::uint8_t>(random() % values);
        return out;
    };
    std::vector<std::uint8_t> noise = bytes(PngWriter::PixelCount, 256);
    std::vector<std::uint8_t> flat(PngWriter::PixelCount, 3);
    for (std::size_t i = 100000; i < 140000; ++i) flat[i] = 200;
    // Values as evenly spread as in noise, yet 4,096 pixels of noise over and over: a picture that
    // counting values alone would take for random.
    std::vector<std::uint8_t> repeated(PngWriter::PixelCount);
    for (std::size_t i = 0; i < repeated.size(); ++i) repeated[i] = noise[i % 4096];
    // Drawn art: a background with rectangles of other colours over it, and a ramp.
    std::vector<std::uint8_t> drawn(PngWriter::PixelCount, 17);
    for (int k = 0; k < 40; ++k) {
        const int x = int(random() % 480), y = int(random() % 480), w = 1 + int(random() % 100), h = 1 + int(random() % 100);
        const auto colour = static_cast<std::uint8_t>(random());
        for (int row = y; row < std::min(Side, y + h); ++row) {
            for (int column = x; column < std::min(Side, x + w); ++column) drawn[std::size_t(row) * Side + column] = colour;
        }
    }
    for (int x = 0; x < Side; ++x) drawn[400 * Side + x] = static_cast<std::uint8_t>(x / 2);
    // Runs of 32 bytes of one value: each half of a tile one colour.
    std::vector<std::uint8_t> runSpan = bytes(65536, 256);
    for (std::size_t i = 0; i < runSpan.size(); ++i) runSpan[i] = runSpan[i / 32 * 32];
    return {
        {"random", noise, PngEncoding::Stored},
        {"random tiles over 2 MB", tiled(bytes(2 << 20, 256), random), PngEncoding::Stored},
        {"random tiles over 64 KB", tiled(bytes(65536, 256), random), PngEncoding::TileRows},
        {"random tiles of 64 values over 256 KB", tiled(bytes(262144, 64), random), PngEncoding::TileRows},
        {"repeated noise", repeated, PngEncoding::TileRows},
        {"flat", flat, PngEncoding::EveryByte},
        {"one colour", std::vector<std::uint8_t>(PngWriter::PixelCount, 9), PngEncoding::EveryByte},
        {"runs of tiles", tiled(runSpan, random), PngEncoding::EveryByte},
        {"drawn", drawn, PngEncoding::EveryByte},
    };
}

// The size of the rows unfiltered at zlib's default level, as Pillow writes an indexed PNG.
std::size_t zlibDefaultSize(const std::vector<std::uint8_t>& indices) {
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < Side; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), indices.begin() + y * Side, indices.begin() + (y + 1) * Side);
    }
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, rows.data(), static_cast<uLong>(rows.size()), Z_DEFAULT_COMPRESSION), Z_OK);
    return size;
}

TEST(PngWriter, EveryEncodingReadsBackAsTheSameIndicesAndPalette) {
    std::array<Rgb, ColorCount> palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)};
    }
    PngWriter writer;  // one writer for all: its buffers carry nothing from one picture to the next
    for (const Picture& picture : pictures()) {
        SCOPED_TRACE(picture.what);
        const std::span<const std::uint8_t, PngWriter::PixelCount> indices(picture.indices.data(), PngWriter::PixelCount);
        EXPECT_EQ(writer.encodingFor(indices), picture.encoding);
        const auto bytes = writer.encode(indices, palette);
        // The signature and the chunks around the stream: IHDR, PLTE, the IDAT's framing and IEND.
        constexpr std::size_t Framing = 8 + 25 + (12 + 768) + 12 + 12;
        EXPECT_LE(bytes.size() - Framing, zlibDefaultSize(picture.indices) * 101 / 100);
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

// Pictures of other sizes (sheets of tiles): wider than 512 (a row counted in stretches), one tile
// across, each drawn and random, read back as they were, after a 512 x 512 one by the same writer.
TEST(PngWriter, PicturesOfAnySizeReadBackAsTheirIndices) {
    std::array<Rgb, ColorCount> palette{};
    palette[1] = {8, 16, 24};
    std::mt19937 random(3);
    PngWriter writer;
    writer.encode(std::vector<std::uint8_t>(PngWriter::PixelCount, 9), 512, 512, palette);
    for (const auto& [width, height] : {std::pair<std::size_t, std::size_t>{32768, 8}, {8, 16384}, {40, 24}}) {
        for (const bool drawn : {true, false}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + (drawn ? " drawn" : " random"));
            std::vector<std::uint8_t> indices(width * height);
            for (std::size_t i = 0; i < indices.size(); ++i) {
                indices[i] = static_cast<std::uint8_t>(drawn ? (i / width / 3 + i % width / 5) % 4 : random());
            }
            const auto bytes = writer.encode(indices, width, height, palette);
            const PngImage image = readPngWithLibpng(std::string(bytes.begin(), bytes.end()));
            ASSERT_EQ(image.error, "");
            EXPECT_EQ(image.width, width);
            EXPECT_EQ(image.height, height);
            EXPECT_TRUE(image.pixels == indices);
            EXPECT_EQ(image.palette[1], (std::array<std::uint8_t, 3>{8, 16, 24}));
        }
    }
}

}  // namespace
}  // namespace s2draw::test
