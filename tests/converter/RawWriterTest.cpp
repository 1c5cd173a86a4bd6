// The RAW image writer: the output kind chosen from the answer, the pixel places of both kinds,
// the colour expansion, and an existing output file left alone outside the image.
#include "converter/RawWriter.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "support/ImageFixture.h"
#include "converter/InputScreenFile.h"
#include "format/ScreenFile.h"
#include "generator/ScreenFileBuilder.h"

namespace s2draw::test {
namespace {

// The cast to unsigned char keeps a byte such as 248 from reading as -8 where plain char is
// signed. An offset past the end throws from at() and so fails the test instead of reading outside
// the string.
unsigned byteOf(const std::string& file, std::size_t offset) {
    return static_cast<unsigned char>(file.at(offset));
}

TEST(RawWriterKind, OnlyAnAnswerOfExactlyOneIsGray8) {
    struct Case {
        float answer;
        OutputKind kind;
    };
    // The two nextafter values are the floats right beside 1, so a comparison with a tolerance, or
    // a rounding to int, would fail here. NaN equals nothing, itself included, and so lands on
    // Rgb24.
    const Case cases[] = {
        {1.0f, OutputKind::Gray8},
        {0.0f, OutputKind::Rgb24},
        {2.0f, OutputKind::Rgb24},
        {-1.0f, OutputKind::Rgb24},
        {0.5f, OutputKind::Rgb24},
        {std::nextafter(1.0f, 2.0f), OutputKind::Rgb24},
        {std::nextafter(1.0f, 0.0f), OutputKind::Rgb24},
        {std::numeric_limits<float>::quiet_NaN(), OutputKind::Rgb24},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outputKindFor(c.answer), c.kind) << c.answer;
    }
}

// Screen file whose colour 0x11 is 0x7FFF (all 248) and colour 0x22 is 0x0421 (all 8).
Bytes twoColours() {
    // All three components of both colours are non-zero, so in Rgb24 each written byte stands out
    // from a zero-filled gap. The two brightnesses differ, so swapped corners would show.
    ScreenFileBuilder builder;
    builder.setColor(0x11, 0x7FFF);
    builder.setColor(0x22, 0x0421);
    return builder.bytes();
}

TEST(RawWriterPlaces, AFreshOutputHoldsTheCornersAtTheirOffsetsAndNothingBefore) {
    struct Case {
        OutputKind kind;
        std::size_t size;
        std::vector<std::size_t> first;  // offsets of pixel (0, 0)
        std::vector<std::size_t> last;   // offsets of pixel (511, 511)
        unsigned firstByte, lastByte;
    };
    // Pixel (x, y) starts at lead + bytes per pixel * (512 * y + x). For (511, 511) that is 512 +
    // 262143 = 262655 in Gray8 and 1538 + 3 * 262143 = 787967 in Rgb24; the size is one past the
    // pixel's last byte.
    const Case cases[] = {
        {OutputKind::Gray8, 262656, {512}, {262655}, 0x11, 0x22},
        {OutputKind::Rgb24, 787970, {1538, 1539, 1540}, {787967, 787968, 787969}, 248, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ImageRun run;
        run.openInput(twoColours());
        run.openOutput();
        InputScreenFile screen(run.files());
        screen.readPlaces();
        RawWriter writer(run.files(), screen, c.kind);
        writer.writePixel(0, 0, 0x11);
        writer.writePixel(511, 511, 0x22);
        const std::string out = run.output();
        ASSERT_EQ(out.size(), c.size);
        EXPECT_EQ(static_cast<std::size_t>(freshImageSize(c.kind)), c.size);
        EXPECT_EQ(static_cast<std::size_t>(leadingAreaSize(c.kind)), c.first.front());
        for (std::size_t offset : c.first) EXPECT_EQ(byteOf(out, offset), c.firstByte) << offset;
        for (std::size_t offset : c.last) EXPECT_EQ(byteOf(out, offset), c.lastByte) << offset;
        // Everything else lies in the gap that the file system fills with zeros.
        const std::size_t written = c.first.size() + c.last.size();
        // The count works because no written byte is zero: Gray8 must leave 262656 - 2 zeros and
        // Rgb24 787970 - 6.
        EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\0')), c.size - written);
    }
}

TEST(RawWriterPlaces, NeighbouringPixelsFollowTheLayout) {
    struct Case {
        OutputKind kind;
        int x, y;
        std::size_t offset;
    };
    // One step in x moves 1 or 3 bytes and one step in y moves 512 or 1536, with no padding
    // between rows: in Rgb24, (511, 0) starts at 3071 and (0, 1) right behind it at 3074.
    const Case cases[] = {
        {OutputKind::Gray8, 1, 0, 513},      {OutputKind::Gray8, 511, 0, 1023},
        {OutputKind::Gray8, 0, 1, 1024},     {OutputKind::Rgb24, 1, 0, 1541},
        {OutputKind::Rgb24, 511, 0, 3071},   {OutputKind::Rgb24, 0, 1, 3074},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        ImageRun run;
        run.openInput(twoColours());
        run.openOutput();
        InputScreenFile screen(run.files());
        screen.readPlaces();
        RawWriter(run.files(), screen, c.kind).writePixel(c.x, c.y, 0x11);
        const std::string out = run.output();
        // Only one pixel is written, so the file must end right after it.
        ASSERT_EQ(out.size(), c.offset + static_cast<std::size_t>(bytesPerPixel(c.kind)));
        // A non-zero byte here and a zero just before it show that the pixel starts exactly at
        // this offset.
        EXPECT_NE(byteOf(out, c.offset), 0u);
        EXPECT_EQ(byteOf(out, c.offset - 1), 0u);
    }
}

TEST(RawWriterColours, EachComponentIsWrittenAsEightTimesItsValue) {
    struct Case {
        ColorWord word;
        unsigned red, green, blue;
    };
    // Red is the low five bits, green the next five, blue the five above, and the top bit has no
    // effect. 0x1234 splits into 20, 17 and 4, giving 160, 136 and 32, and 0x9234 gives the same.
    // The largest component, 31, becomes 248, not 255.
    const Case cases[] = {
        {0x7FFF, 248, 248, 248}, {0x001F, 248, 0, 0}, {0x03E0, 0, 248, 0},
        {0x7C00, 0, 0, 248},     {0x8000, 0, 0, 0},   {0xFFFF, 248, 248, 248},
        {0x1234, 160, 136, 32},  {0x9234, 160, 136, 32}, {0x0421, 8, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ScreenFileBuilder builder;
        builder.setColor(0xC5, c.word);
        ImageRun run;
        run.openInput(builder.bytes());
        run.openOutput();
        InputScreenFile screen(run.files());
        screen.readPlaces();
        RawWriter(run.files(), screen, OutputKind::Rgb24).writePixel(0, 0, 0xC5);
        const std::string out = run.output();
        ASSERT_EQ(out.size(), 1541u);
        EXPECT_EQ(byteOf(out, 1538), c.red);
        EXPECT_EQ(byteOf(out, 1539), c.green);
        EXPECT_EQ(byteOf(out, 1540), c.blue);
    }
}

TEST(RawWriterExistingOutput, KeepsItsSizeAndEveryByteOutsideTheImage) {
    // Larger than either image (262656 and 787970 bytes), so both kinds leave old bytes past the
    // end to compare.
    constexpr std::size_t OldSize = 1000000;
    std::string old(OldSize, '\0');
    // The pattern repeats every 251 bytes, out of step with the 512-pixel rows, so old bytes that
    // had been moved would rarely match.
    for (std::size_t i = 0; i < OldSize; ++i) old[i] = static_cast<char>((i * 7u + 3u) % 251u);

    // Colour i is red i / 8 and blue 31 - i / 8, so each index has its own bytes.
    ScreenFileBuilder builder;
    for (unsigned i = 0; i < 256; ++i) {
        // Index 100, for example, gets red 12, green 0 and blue 19, which are written as 96, 0 and
        // 152.
        builder.setColor(static_cast<std::uint8_t>(i), static_cast<ColorWord>((i / 8) | ((31 - i / 8) << 10)));
    }
    // The cast wraps modulo 256: (100, 0) gives 300, stored as 44. The unequal factors tell x from
    // y, as (1, 0) gives 3 and (0, 1) gives 5.
    const auto indexAt = [](int x, int y) { return static_cast<std::uint8_t>(x * 3 + y * 5); };

    for (const OutputKind kind : {OutputKind::Gray8, OutputKind::Rgb24}) {
        SCOPED_TRACE(kind == OutputKind::Gray8 ? "Gray8" : "Rgb24");
        ImageRun run;
        // The old file has to be in place before openOutput, since the test is about opening an
        // output that already exists.
        writeFile(run.outputPath(), old);
        run.openInput(builder.bytes());
        run.openOutput();
        InputScreenFile screen(run.files());
        screen.readPlaces();
        RawWriter writer(run.files(), screen, kind);
        for (int y = 0; y < ImageSide; ++y) {
            for (int x = 0; x < ImageSide; ++x) writer.writePixel(x, y, indexAt(x, y));
        }
        const std::string out = run.output();
        // An output truncated on opening would end with the image, at 262656 or 787970 bytes.
        ASSERT_EQ(out.size(), OldSize);

        const std::size_t lead = static_cast<std::size_t>(leadingAreaSize(kind));
        const std::size_t end = static_cast<std::size_t>(freshImageSize(kind));
        EXPECT_EQ(out.substr(0, lead), old.substr(0, lead)) << "leading area";
        EXPECT_EQ(out.substr(end), old.substr(end)) << "past the image";

        // The expected image is built row by row from the indices alone, without the writer or the
        // screen file.
        std::string image;
        for (int y = 0; y < ImageSide; ++y) {
            for (int x = 0; x < ImageSide; ++x) {
                const std::uint8_t index = indexAt(x, y);
                if (kind == OutputKind::Gray8) {
                    image += static_cast<char>(index);
                } else {
                    image += static_cast<char>(8 * (index / 8));
                    image += '\0';
                    image += static_cast<char>(8 * (31 - index / 8));
                }
            }
        }
        // The comparison also fails if the expected image is not exactly end - lead bytes long.
        EXPECT_TRUE(out.compare(lead, end - lead, image) == 0) << "the image itself";
    }
}

}  // namespace
}  // namespace s2draw::test
