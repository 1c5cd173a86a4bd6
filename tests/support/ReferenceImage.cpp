/*
 * Walks the 64 x 64 tiles row by row and writes each one's 8 x 8 pixels as grey bytes or colour
 * triples, with the table offsets read once, before any write.
 */
#include "support/ReferenceImage.h"

#include <cstdint>

namespace s2draw::test {

void computeImage(MemoryFile& in, MemoryFile& out, RawKind kind) {
    const std::size_t patternStart = in.at(49) + 256u * in.at(50) + 52u;
    const std::size_t mapStart = in.at(33) + 256u * in.at(34) + 36u;
    const std::uint32_t colorField = (in.at(65) << 16) | (in.at(66) << 8) | in.at(67);
    // A float keeps 24 significant bits, so large sums round: field 16777200 gives 16777217, held
    // as 16777216, and the start is 16777215.
    const std::size_t colorStart = static_cast<std::size_t>(static_cast<float>(colorField + 17u)) - 1u;

    for (std::size_t tile = 0; tile < 64 * 64; ++tile) {
        const unsigned word = in.word(mapStart + 2 * tile);
        unsigned char pattern[64];
        // Copied whole before the tile's first write: if in and out are one object, its own pixels
        // cannot alter the pattern, though they can alter colours.
        for (std::size_t i = 0; i < 64; ++i) pattern[i] = static_cast<unsigned char>(in.at(patternStart + 32u * word + i));
        for (std::size_t i = 0; i < 64; ++i) {
            const std::size_t x = 8 * (tile % 64) + i % 8;
            const std::size_t y = 8 * (tile / 64) + i / 8;
            if (kind == RawKind::Gray8) {
                out.set(512 + 512 * y + x, pattern[i]);
                continue;
            }
            const unsigned color = in.word(colorStart + 2u * pattern[i]);
            const std::size_t red = 1538 + 1536 * y + 3 * x;
            // Red is the low five bits; 31 becomes 248, not 255.
            out.set(red, 8 * (color & 31));
            out.set(red + 1, 8 * ((color >> 5) & 31));
            out.set(red + 2, 8 * ((color >> 10) & 31));
        }
    }
}

std::string referenceImage(const std::string& screenFile, RawKind kind) {
    MemoryFile in{screenFile};
    MemoryFile out;
    computeImage(in, out, kind);
    return out.bytes;
}

}  // namespace s2draw::test
