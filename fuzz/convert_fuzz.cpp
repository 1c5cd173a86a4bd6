// The convert command's path for any file's bytes: the picture read from the four areas that it
// uses, which must be the picture read from the whole file, both RAW kinds (which must be the image
// computed straight from the bytes), the PNG encoded (whose stream must inflate to the picture's
// rows), and info's facts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "format/MemorySource.h"
#include "codecs/PngWriter.h"
#include "codecs/RawFile.h"
#include "format/ScreenAreas.h"
#include "wayback/ScreenFacts.h"
#include "format/ScreenPicture.h"
#include "support/ReferenceImage.h"

using namespace s2draw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const ScreenFacts facts = screenFacts(bytes);
    MemorySource source(bytes);
    ScreenFile screen(source);
    if (screen.checkSignature() != facts.screenFile) std::abort();
    if (!facts.screenFile) return 0;
    if (screen.readPlaces() != facts.places) std::abort();

    auto picture = std::make_unique<ScreenPicture>();
    readPicture(screen, *picture);

    ScreenAreas areas;
    auto fromFile = [&](std::int64_t position, std::span<std::uint8_t> into) {
        for (std::size_t i = 0; i < into.size(); ++i) {
            const auto at = static_cast<std::size_t>(position - 1) + i;
            into[i] = at < size ? data[at] : 0;
        }
        return 0;
    };
    for (const auto area : {ScreenAreas::Area::Header, ScreenAreas::Area::Map, ScreenAreas::Area::Colors}) {
        const AreaSpan where = areas.span(area);
        fromFile(where.position, areas.hold(area));
    }
    areas.holdPatterns(fromFile);
    ScreenFile held(areas);
    held.readPlaces();
    auto fromAreas = std::make_unique<ScreenPicture>();
    readPicture(held, *fromAreas);
    if (fromAreas->indices != picture->indices || fromAreas->colors != picture->colors) std::abort();
    const std::string file(reinterpret_cast<const char*>(data), size);
    std::vector<std::uint8_t> raw;
    for (const RawKind kind : {RawKind::Gray8, RawKind::Rgb24}) {
        writeRawFile(kind, *picture, raw);
        if (std::string(raw.begin(), raw.end()) != test::referenceImage(file, kind)) std::abort();
    }

    std::array<Rgb, ColorCount> palette{};
    PngWriter png;
    const auto encoded = png.encode(picture->indices, palette);
    // The stream of the one IDAT chunk, after the signature, IHDR and PLTE, inflates by zlib to the
    // unfiltered rows of the picture, however it was compressed.
    constexpr std::size_t IdatAt = 8 + 25 + 780;
    if (encoded.size() < IdatAt + 12 + 12) std::abort();
    const std::size_t length = std::size_t{encoded[IdatAt]} << 24 | std::size_t{encoded[IdatAt + 1]} << 16 |
                               std::size_t{encoded[IdatAt + 2]} << 8 | encoded[IdatAt + 3];
    if (IdatAt + 12 + length + 12 != encoded.size()) std::abort();
    std::vector<std::uint8_t> rows(PngWriter::Side * (1 + PngWriter::Side) + 1);
    uLongf inflated = rows.size();
    if (uncompress(rows.data(), &inflated, &encoded[IdatAt + 8], length) != Z_OK) std::abort();
    if (inflated != rows.size() - 1) std::abort();
    for (std::size_t y = 0; y < PngWriter::Side; ++y) {
        const std::uint8_t* row = &rows[y * (1 + PngWriter::Side)];
        if (row[0] != 0 || !std::equal(row + 1, row + 1 + PngWriter::Side, &picture->indices[y * PngWriter::Side])) {
            std::abort();
        }
    }
    return 0;
}
