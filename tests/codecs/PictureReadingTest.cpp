// The pictures that import and make take: PNGs of every colour type and bit depth that an editor
// may save (written here by libpng), and the dialogue's RAW layouts, each read to the values that
// the file means; and the refusals of a wrong size or a broken file.
#include <gtest/gtest.h>

#include <algorithm>

#include <png.h>

#include "codecs/PngReader.h"
#include "codecs/RawFile.h"
#include "support/PngWrite.h"

namespace s2draw::test {
namespace {

constexpr std::size_t Pixels = 512 * 512;

// The span only borrows the text. A temporary string passed here lives until the end of the full
// expression, which is long enough for a reader called in that same expression.
std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A sample that differs from pixel to pixel within the depth's range.
std::uint16_t sampleAt(std::size_t pixel, std::size_t channel, int bitDepth) {
    // The row term is needed because 512 * 7 is a multiple of 256, so without it all rows would be
    // alike at 8 bits or fewer and a mix-up of rows would go unseen. For pixel 513, channel 1 at 8
    // bits the sum is 3591 + 101 + 3 = 3695, and its low byte is 111.
    return static_cast<std::uint16_t>((pixel * 7 + channel * 101 + pixel / 512 * 3) & ((1u << bitDepth) - 1));
}

// The channels of a pixel lie side by side, so a sample is found at pixel * channels + channel.
// The width and height keep the defaults of PngContent.
PngContent contentOf(int colorType, int bitDepth, int channels) {
    PngContent content;
    content.colorType = colorType;
    content.bitDepth = bitDepth;
    for (std::size_t pixel = 0; pixel < Pixels; ++pixel) {
        for (int channel = 0; channel < channels; ++channel) {
            content.samples.push_back(sampleAt(pixel, static_cast<std::size_t>(channel), bitDepth));
        }
    }
    return content;
}

// The samples are compared unscaled: an indexed PNG's values are palette positions, so a 1-bit 1
// must stay 1 where a gray one would become 255.
TEST(PictureReading, IndexedPngsOfEveryDepthGiveTheirIndicesAndPalette) {
    for (const int depth : {1, 2, 4, 8}) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << depth << " bits" << (interlaced ? ", interlaced" : ""));
            PngContent content = contentOf(PNG_COLOR_TYPE_PALETTE, depth, 1);
            content.interlaced = interlaced;
            // The palette is filled to the depth's full range, so no sample can point past it. Red
            // rises and green falls with the index, so each entry is distinct; at 4 bits the last
            // is 15, 240, 7.
            for (int i = 0; i < (1 << depth); ++i) {
                content.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
            }
            const PictureReading reading = readPng(asBytes(writePngWithLibpng(content)));
            ASSERT_EQ(reading.problem, "");
            ASSERT_EQ(reading.picture.kind, PictureKind::Indexed);
            ASSERT_EQ(reading.picture.palette.size(), content.palette.size());
            EXPECT_EQ(reading.picture.palette.back(), (Rgb{static_cast<std::uint8_t>((1 << depth) - 1),
                                                           static_cast<std::uint8_t>(256 - (1 << depth)), 7}));
            for (std::size_t pixel = 0; pixel < Pixels; ++pixel) {
                ASSERT_EQ(reading.picture.values[pixel], content.samples[pixel]) << "pixel " << pixel;
            }
        }
    }
}

// In the types with alpha the last channel varies too, yet the expected values leave it out: it
// must neither blend into the gray or colour nor shift the channels.
TEST(PictureReading, GrayAndColourPngsGiveEightBitValues) {
    struct Case {
        int colorType, depth, channels;
        bool gray;
    };
    for (const Case c : {Case{PNG_COLOR_TYPE_GRAY, 8, 1, true}, Case{PNG_COLOR_TYPE_GRAY, 16, 1, true},
                         Case{PNG_COLOR_TYPE_GRAY, 1, 1, true}, Case{PNG_COLOR_TYPE_GRAY, 2, 1, true},
                         Case{PNG_COLOR_TYPE_GRAY, 4, 1, true},
                         Case{PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, true}, Case{PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, true},
                         Case{PNG_COLOR_TYPE_RGB, 8, 3, false}, Case{PNG_COLOR_TYPE_RGB, 16, 3, false},
                         Case{PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, false}, Case{PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, false}}) {
        SCOPED_TRACE(testing::Message() << "colour type " << c.colorType << ", " << c.depth << " bits");
        const PngContent content = contentOf(c.colorType, c.depth, c.channels);
        const PictureReading reading = readPng(asBytes(writePngWithLibpng(content)));
        ASSERT_EQ(reading.problem, "");
        // 16-bit samples keep their high byte; samples below 8 bits are widened: a 1-bit 1 is 255.
        auto eightBit = [&](std::size_t pixel, std::size_t channel) {
            const unsigned v = content.samples[pixel * static_cast<std::size_t>(c.channels) + channel];
            if (c.depth == 16) return static_cast<std::uint8_t>(v >> 8);
            // Scaling by the top sample keeps both ends of the range: at 2 bits, 2 becomes 2 * 255
            // / 3 = 170 and 3 becomes 255. At 8 bits the value is unchanged.
            return static_cast<std::uint8_t>(v * 255 / ((1u << c.depth) - 1));
        };
        // The step shares no factor with 512, so the pixels looked at move through all columns
        // while only about one in a hundred is checked.
        for (std::size_t pixel = 0; pixel < Pixels; pixel += 97) {
            if (c.gray) {
                ASSERT_EQ(reading.picture.kind, PictureKind::Gray);
                ASSERT_EQ(reading.picture.values[pixel], eightBit(pixel, 0)) << "pixel " << pixel;
            } else {
                ASSERT_EQ(reading.picture.kind, PictureKind::Color);
                ASSERT_EQ(reading.picture.colors[pixel], (Rgb{eightBit(pixel, 0), eightBit(pixel, 1), eightBit(pixel, 2)}))
                    << "pixel " << pixel;
            }
        }
    }
}

// A gray PNG's levels are the indices, and a sample of fewer bits is the level that it shows: the
// 4-bit PNG that a lossless optimiser makes of an 8-bit one whose levels are all multiples of 17
// gives the same indices, so the picture does not change under the tools that keep what it shows.
TEST(PictureReading, GrayPngsOfFewerBitsGiveTheLevelsTheyShow) {
    for (const int depth : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << depth << " bits");
        const unsigned top = (1u << depth) - 1;
        PngContent narrow = contentOf(PNG_COLOR_TYPE_GRAY, depth, 1);
        // Both pictures start from the same samples, so after scaling they show the same levels
        // and differ in bit depth alone.
        PngContent eightBit = narrow;
        eightBit.bitDepth = 8;
        // 255 divides evenly by the top sample at these depths, giving factors of 255, 85 and 17,
        // so the widening is exact.
        for (std::uint16_t& sample : eightBit.samples) sample = static_cast<std::uint16_t>(sample * (255 / top));
        const PictureReading fromNarrow = readPng(asBytes(writePngWithLibpng(narrow)));
        const PictureReading fromEightBit = readPng(asBytes(writePngWithLibpng(eightBit)));
        ASSERT_EQ(fromNarrow.problem, "");
        ASSERT_EQ(fromEightBit.problem, "");
        EXPECT_TRUE(fromNarrow.picture.values == fromEightBit.picture.values);
        EXPECT_EQ(*std::max_element(fromNarrow.picture.values.begin(), fromNarrow.picture.values.end()), 255)
            << "the top sample is white, index 255";
    }
}

// Covers a valid PNG of another size, then a file cut in half, one that is no PNG, one with a
// changed byte, and one whose indices run past its palette. Where the wording belongs to s2draw
// the full text is checked; elsewhere any message will do.
TEST(PictureReading, RefusesAnotherSizeAndBrokenFiles) {
    PngContent wide = contentOf(PNG_COLOR_TYPE_GRAY, 8, 1);
    wide.width = 256;
    // The samples are cut down along with the width so that the PNG itself is well formed and its
    // size is the one thing to refuse.
    wide.samples.resize(256 * 512);
    EXPECT_EQ(readPng(asBytes(writePngWithLibpng(wide))).problem, "the picture is 256 x 512 pixels; it must be 512 x 512");

    const std::string good = writePngWithLibpng(contentOf(PNG_COLOR_TYPE_GRAY, 8, 1));
    EXPECT_NE(readPng(asBytes(good.substr(0, good.size() / 2))).problem, "") << "cut short";
    EXPECT_NE(readPng(asBytes("GIF89a")).problem, "");
    std::string damaged = good;
    damaged[40] = static_cast<char>(damaged[40] ^ 0x55);  // inside the image data: its CRC no longer holds
    EXPECT_NE(readPng(asBytes(damaged)).problem, "");

    PngContent beyond = contentOf(PNG_COLOR_TYPE_PALETTE, 8, 1);
    // Samples in row 0 are pixel * 7, so pixel 14 gives 98, still inside 100 entries, and pixel 15
    // gives 105, the first outside.
    beyond.palette.assign(100, {1, 2, 3});
    EXPECT_EQ(readPng(asBytes(writePngWithLibpng(beyond))).problem, "pixel 15,0: index 105 is past the palette's 100 colours")
        << "the first index past the palette, in reading order";
}

TEST(PictureReading, RawLayoutsAndTheirExactSizes) {
    // The leading bytes are not 0, and 251 does not divide 512, so a wrong start shows:
    // values[513] must be 513 % 251 = 11, while a reader that kept the leading bytes would find 1
    // there.
    std::string gray(512, '\x11');
    for (std::size_t pixel = 0; pixel < Pixels; ++pixel) gray += static_cast<char>(pixel % 251);
    const PictureReading g = readRawFile(asBytes(gray), RawKind::Gray8);
    ASSERT_EQ(g.problem, "");
    EXPECT_EQ(g.picture.kind, PictureKind::Gray);
    EXPECT_EQ(g.picture.values[513], 513 % 251);

    // The colour layout has 1538 leading bytes, which with 3 * 262144 pixel bytes makes the 787970
    // named in the refusal below.
    std::string rgb(1538, '\0');
    for (std::size_t pixel = 0; pixel < Pixels; ++pixel) {
        // Red follows the column and green the row, so swapped components or rows show. Pixel 512
        // * 3 + 5 is column 5 of row 3 and must read as 5, 3, 7.
        rgb += static_cast<char>(pixel % 256);
        rgb += static_cast<char>(pixel / 512 % 256);
        rgb += '\x07';
    }
    const PictureReading c = readRawFile(asBytes(rgb), RawKind::Rgb24);
    ASSERT_EQ(c.problem, "");
    EXPECT_EQ(c.picture.colors[512 * 3 + 5], (Rgb{static_cast<std::uint8_t>((512 * 3 + 5) % 256), 3, 7}));

    // The size must match exactly: each layout is refused when read as the other, and so is a gray
    // file that is a single byte short.
    EXPECT_EQ(readRawFile(asBytes(rgb), RawKind::Gray8).problem,
              "the file is 787970 bytes; a gray RAW picture is 262656 (512 leading bytes, then 512 x 512 pixels)");
    EXPECT_EQ(readRawFile(asBytes(gray.substr(1)), RawKind::Gray8).problem,
              "the file is 262655 bytes; a gray RAW picture is 262656 (512 leading bytes, then 512 x 512 pixels)");
    EXPECT_NE(readRawFile(asBytes(gray), RawKind::Rgb24).problem, "");
}

}  // namespace
}  // namespace s2draw::test
