#pragma once
// A zlib stream (RFC 1950 around one dynamic-Huffman deflate block, RFC 1951) of a picture's
// unfiltered rows, parsed for the matches that pictures of tiles have.
//
// A general compressor looks for matches among every earlier byte of its window. In a picture of
// 8 x 8 tiles the matches worth having are few and known: a run of the byte before, the row above
// (what the Up filter would make zeros of), the distance of the match before (a picture that
// repeats goes on repeating), and a tile's row of 8 used again (the same pattern twice, or an odd
// map word's half of the pattern before it), which is found at the tile row's start through a hash
// of its 8 bytes. Looking at those alone gives smaller streams than zlib's default level on drawn
// art and on tiles of runs, at a fraction of the time; for random tiles, where the tile rows are
// all there is, it looks only at their starts, one look per 8 bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace s2draw {

class TileDeflate {
public:
    // Where matches are looked for: at every byte, or at the starts of tile rows alone (and where a
    // match ended, for the same distance again).
    enum class Look { EveryByte, TileRowStarts };

    TileDeflate();

    // Appends the zlib stream of rows to out: rows of rowBytes each, a filter type byte and then the
    // pixels, whose tile rows of 8 start at the pixels' offsets 0, 8, 16, ...
    void append(std::span<const std::uint8_t> rows, std::size_t rowBytes, Look look, std::vector<std::uint8_t>& out);

    // A match: the stream's bytes from at on are length bytes from distance back. The bytes between
    // one match and the next go as literals.
    struct Copy {
        std::uint32_t at;
        std::uint16_t length;
        std::uint16_t distance;
    };

private:
    std::vector<Copy> copies_;
    std::vector<std::uint32_t> lastAt_;  // 1 + the stream offset of the last tile row of each hash
};

}  // namespace s2draw
