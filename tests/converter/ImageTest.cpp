// Whole images: the tile walk over ScreenFile and RawWriter against an image computed straight
// from the file's bytes, for both output kinds, with the output a separate file or the input itself.
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "ImageFixture.h"
#include "converter/RawWriter.h"
#include "converter/ScreenFile.h"
#include "converter/ScreenFileBuilder.h"

namespace s2draw::test {
namespace {

// A file in memory: reads past the end give 0, writes past the end make it longer (zeros between).
struct MemoryFile {
    std::string bytes;

    unsigned at(std::size_t offset) const {
        return offset < bytes.size() ? static_cast<unsigned char>(bytes[offset]) : 0u;
    }
    unsigned word(std::size_t offset) const { return at(offset) * 256u + at(offset + 1); }
    void set(std::size_t offset, unsigned value) {
        if (offset >= bytes.size()) bytes.resize(offset + 1, '\0');
        bytes[offset] = static_cast<char>(value);
    }
};

// The image by the file format's own arithmetic, in the order of the walk, so that an output that
// is the input itself changes later reads exactly as it does on disk.
void computeImage(MemoryFile& in, MemoryFile& out, OutputKind kind) {
    const std::size_t patternStart = in.at(49) + 256u * in.at(50) + 52u;
    const std::size_t mapStart = in.at(33) + 256u * in.at(34) + 36u;
    const std::uint32_t colorField = (in.at(65) << 16) | (in.at(66) << 8) | in.at(67);
    const std::size_t colorStart = static_cast<std::size_t>(static_cast<float>(colorField + 17u)) - 1u;

    for (std::size_t tile = 0; tile < 64 * 64; ++tile) {
        const unsigned word = in.word(mapStart + 2 * tile);
        unsigned char pattern[64];
        for (std::size_t i = 0; i < 64; ++i) pattern[i] = static_cast<unsigned char>(in.at(patternStart + 32u * word + i));
        for (std::size_t i = 0; i < 64; ++i) {
            const std::size_t x = 8 * (tile % 64) + i % 8;
            const std::size_t y = 8 * (tile / 64) + i / 8;
            if (kind == OutputKind::Gray8) {
                out.set(512 + 512 * y + x, pattern[i]);
                continue;
            }
            const unsigned color = in.word(colorStart + 2u * pattern[i]);
            const std::size_t red = 1538 + 1536 * y + 3 * x;
            out.set(red, 8 * (color & 31));
            out.set(red + 1, 8 * ((color >> 5) & 31));
            out.set(red + 2, 8 * ((color >> 10) & 31));
        }
    }
}

// The converter's walk, through the services.
void walkTiles(BinaryFile& files, OutputKind kind) {
    ScreenFile screen(files);
    ASSERT_TRUE(screen.checkSignature());
    screen.readPlaces();
    RawWriter writer(files, screen, kind);
    for (int ty = 0; ty < MapTiles; ++ty) {
        for (int tx = 0; tx < MapTiles; ++tx) {
            const TilePattern pattern = screen.readPattern(screen.nextMapEntry());
            for (int r = 0; r < CellSize; ++r) {
                for (int c = 0; c < CellSize; ++c) {
                    writer.writePixel(8 * tx + c, 8 * ty + r, pattern[static_cast<std::size_t>(8 * r + c)]);
                }
            }
        }
    }
}

// Where two files first differ, or "" when they are equal.
std::string firstDifference(const std::string& actual, const std::string& expected) {
    if (actual.size() != expected.size()) {
        return "size " + std::to_string(actual.size()) + " instead of " + std::to_string(expected.size());
    }
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin());
    if (a == actual.end()) return "";
    return "offset " + std::to_string(a - actual.begin()) + " holds " +
           std::to_string(static_cast<unsigned char>(*a)) + " instead of " +
           std::to_string(static_cast<unsigned char>(*e));
}

const char* nameOf(OutputKind kind) { return kind == OutputKind::Gray8 ? "Gray8" : "Rgb24"; }

TEST(Image, MatchesTheImageComputedFromTheBytes) {
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"random patterns over 256 KB", randomScreenFile(20261222, 256 * 1024).bytes()},
        {"random patterns over the whole 2 MB", randomScreenFile(7, 1u << 21).bytes()},
        {"the signature alone", Bytes(ScreenFile::Signature)},
    };
    for (const Case& c : cases) {
        for (const OutputKind kind : {OutputKind::Gray8, OutputKind::Rgb24}) {
            SCOPED_TRACE(std::string(c.what) + ", " + nameOf(kind));
            ImageRun run;
            run.openInput(c.file);
            run.openOutput();
            walkTiles(run.files(), kind);

            MemoryFile in{c.file};
            MemoryFile expected;
            computeImage(in, expected, kind);
            ASSERT_EQ(expected.bytes.size(), static_cast<std::size_t>(freshImageSize(kind)));
            EXPECT_EQ(firstDifference(run.output(), expected.bytes), "");
            EXPECT_EQ(readFile(run.inputPath()), c.file) << "the input changed";
        }
    }
}

// Written pixels land on the map, the colour table and the patterns before they are read.
TEST(Image, AnOutputThatIsTheInputIsReadBackAsItIsWritten) {
    const Bytes original = randomScreenFile(1234, 300 * 1024).bytes();
    for (const OutputKind kind : {OutputKind::Gray8, OutputKind::Rgb24}) {
        SCOPED_TRACE(nameOf(kind));
        ImageRun run;
        run.openInput(original);
        run.openOutputAs(run.inputPath());
        walkTiles(run.files(), kind);
        run.closeFiles();

        MemoryFile same{original};
        computeImage(same, same, kind);
        MemoryFile separate;
        MemoryFile in{original};
        computeImage(in, separate, kind);
        const std::size_t lead = static_cast<std::size_t>(leadingAreaSize(kind));
        const std::size_t end = static_cast<std::size_t>(freshImageSize(kind));
        ASSERT_NE(same.bytes.substr(lead, end - lead), separate.bytes.substr(lead, end - lead))
            << "the case does not show the difference";
        EXPECT_EQ(firstDifference(readFile(run.inputPath()), same.bytes), "");
    }
}

}  // namespace
}  // namespace s2draw::test
