// Whole images: the tile walk over ScreenFile and RawWriter, and the dialogue's own walk, against
// an image computed straight from the file's bytes one byte at a time, for both output kinds, with
// the output a separate file or the input itself (under its name or through a hard link).
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/ImageFixture.h"
#include "converter/RawWriter.h"
#include "converter/InputScreenFile.h"
#include "format/ScreenFile.h"
#include "generator/ScreenFileBuilder.h"
#include "support/ReferenceImage.h"
#include "support/WholeRun.h"

namespace s2draw::test {
namespace {

// The converter's walk, through the services.
void walkTiles(BinaryFile& files, OutputKind kind) {
    InputScreenFile screen(files);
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

            const std::string expected = referenceImage(c.file, kind);
            ASSERT_EQ(expected.size(), static_cast<std::size_t>(freshImageSize(kind)));
            EXPECT_EQ(firstDifference(run.output(), expected), "");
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
        const std::string separate = referenceImage(original, kind);
        const std::size_t lead = static_cast<std::size_t>(leadingAreaSize(kind));
        const std::size_t end = static_cast<std::size_t>(freshImageSize(kind));
        ASSERT_NE(same.bytes.substr(lead, end - lead), separate.substr(lead, end - lead))
            << "the case does not show the difference";
        EXPECT_EQ(firstDifference(readFile(run.inputPath()), same.bytes), "");
    }
}

// The dialogue's walk moves patterns, tiles and colours in spans, and keeps colours only while the
// output is another file: a hard link is the same file too, so its pixels must see the pixels
// written before them as the one-byte transfers would.
TEST(Image, TheDialoguesWalkEqualsTheOneByteAtATimeImage) {
    const Bytes original = randomScreenFile(4321, 300 * 1024).bytes();
    enum class Output { Separate, TheInput, AHardLink };
    struct Case {
        const char* what;
        Output output;
        int preview;
    };
    const Case cases[] = {
        {"a separate output", Output::Separate, 0},
        {"the input as its output", Output::TheInput, 0},
        {"the input through a hard link", Output::AHardLink, 0},
        {"the input through a hard link, preview on", Output::AHardLink, 1},
    };
    for (const Case& c : cases) {
        for (const OutputKind kind : {OutputKind::Gray8, OutputKind::Rgb24}) {
            SCOPED_TRACE(std::string(c.what) + ", " + nameOf(kind));
            TempDir dir;
            writeFile(dir / "IN.S2D", original);
            std::filesystem::path output = dir / "OUT.RAW";
            if (c.output == Output::TheInput) output = dir / "IN.S2D";
            if (c.output == Output::AHardLink) std::filesystem::create_hard_link(dir / "IN.S2D", output);
            WholeRunSetup setup;
            setup.answers = answersFor((dir / "IN.S2D").string(), output.string(), c.preview,
                                       kind == OutputKind::Gray8 ? 1 : 0);
            const WholeRunResult result = runWhole(std::move(setup));
            ASSERT_EQ(result.end.kind, EndKind::Normal) << result.dialogue;

            MemoryFile in{original};
            MemoryFile out;
            if (c.output == Output::Separate) {
                computeImage(in, out, kind);
                EXPECT_EQ(firstDifference(readFile(output), out.bytes), "");
                EXPECT_EQ(readFile(dir / "IN.S2D"), original) << "the input changed";
            } else {
                computeImage(in, in, kind);
                EXPECT_EQ(firstDifference(readFile(output), in.bytes), "");
            }
        }
    }
}

}  // namespace
}  // namespace s2draw::test
