// The way back from any bytes: a PNG read by the reader that import and make use, or the screen
// file's own picture edited at pixels that the input names, then planned into the screen file that
// the rest of the input gives (after a correct signature). A plan that is refused says why; a plan
// that is not is applied and read back, and without --allocate and --palette it must read back as
// its target, since nothing else can then change a pixel; a read-back over the areas that passes
// must pass on the whole written file too. Made files are read back too.
//
// Input: byte 0 chooses --allocate (bit 0), --palette (bit 1), the picture (bit 2 set: edits of the
// file's own picture, else a PNG) and make (bit 3). Bytes 1 and 2 give the length of the picture's
// part (little-endian); the screen file is the rest. Edits are 4 bytes each: the pixel's number
// (18 bits, little-endian, the top bits ignored) and its new index.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "wayback/ImportPlan.h"
#include "format/MemorySource.h"
#include "codecs/PngReader.h"
#include "wayback/ScreenWriter.h"
#include "support/PictureOfBytes.h"

namespace {

using namespace s2draw;
using s2draw::test::pictureOf;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "wayback_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const ImportOptions options{.allocate = (data[0] & 1) != 0, .palette = (data[0] & 2) != 0};
    const bool edits = (data[0] & 4) != 0;
    const bool make = (data[0] & 8) != 0;
    const std::size_t pictureSize = std::min<std::size_t>(size - 3, data[1] | (std::size_t{data[2]} << 8));
    const std::span<const std::uint8_t> picturePart(data + 3, pictureSize);
    std::vector<std::uint8_t> file(ScreenSignature.begin(), ScreenSignature.end());
    file.insert(file.end(), data + 3 + pictureSize, data + size);

    InputPicture picture;
    if (edits) {
        const auto own = pictureOf(file);
        picture.kind = PictureKind::Gray;
        picture.values.assign(own->indices.begin(), own->indices.end());
        for (std::size_t at = 0; at + 4 <= picturePart.size(); at += 4) {
            const std::size_t pixel = (picturePart[at] | (std::size_t{picturePart[at + 1]} << 8) |
                                       (std::size_t{picturePart[at + 2]} << 16)) % ScreenPicture::PixelCount;
            picture.values[pixel] = picturePart[at + 3];
        }
    } else {
        PictureReading reading = readPng(picturePart);
        if (!reading.problem.empty()) return 0;
        const std::size_t pixels = ScreenPicture::PixelCount;
        if ((reading.picture.kind == PictureKind::Color ? reading.picture.colors.size() : reading.picture.values.size()) != pixels) {
            fail("a picture read without a problem lacks pixels");
        }
        if (reading.picture.kind == PictureKind::Indexed) {
            for (const std::uint8_t value : reading.picture.values) {
                if (value >= reading.picture.palette.size()) fail("an index past the palette was let through");
            }
        }
        picture = std::move(reading.picture);
    }

    if (make) {
        const MadePicture made = madePicture(picture, nullptr);
        if (!made.problem.empty()) return 0;
        const std::vector<std::uint8_t> bytes = writeScreenFile(*made.picture, {}).bytes;
        const auto back = pictureOf(bytes);
        if (back->indices != made.picture->indices || back->colors != made.picture->colors) {
            fail("a made file does not read back as its picture");
        }
        return 0;
    }

    ScreenReading screen;
    readScreen(file, screen);
    const ImportPlan plan = planImport(screen, picture, options);
    if (!plan.problems.empty()) {
        if (!plan.writes.empty()) fail("a refused plan holds writes");
        return 0;
    }
    const std::vector<std::uint8_t> written = applyImport(file, plan);
    const bool clean = readBackProblems(screen, plan).empty();
    if (clean) {
        // What import writes when the read-back over the areas passes: the whole file reads so too.
        const auto back = pictureOf(written);
        if (back->indices != plan.target->indices || back->colors != plan.target->colors) {
            fail("a plan read back clean over the areas does not read back from the whole file");
        }
    }
    if (!options.allocate && !options.palette && !clean) fail("a plan with no problems does not read back");
    if (plan.tilesChanged == 0 && plan.colorsChanged == 0 && written != file) fail("an unchanged picture changed bytes");
    return 0;
}
