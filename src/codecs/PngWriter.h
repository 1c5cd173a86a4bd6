#pragma once
// Folder codecs/: the picture codecs, free of I/O (PNG in and out, the deflate stream of tile
// pictures, RAW in and out and its layout), and the files of the tile tools (palette files, the map as CSV,
// table files, the sheet of distinct tiles). It uses image/ and format/.
// The encoder of an indexed-colour PNG of 512 x 512 pixels, 8 bits per pixel, with a palette of 256
// colours: the picture of a screen file with its indices and its colours both kept.
//
// The PNG framing is ours (signature, IHDR, PLTE, one IDAT, IEND, each chunk with its CRC), and so
// is the compressed stream (TileDeflate; libdeflate gives the stored one and the checksums). The
// rows are never filtered: colour indices are names, not amounts, so the differences that filters
// code mean little, and what the Up filter gains on drawn art the parse gets from the row above.
// Whether and how to compress is chosen for each picture from a cheap look at it (encodingFor,
// whose reasons are beside it).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "format/ScreenFormat.h"
#include "image/Color.h"
#include "codecs/TileDeflate.h"

struct libdeflate_compressor;

namespace s2draw {

// How a picture's rows go into the stream, all unfiltered: stored, or compressed by TileDeflate
// with its matches looked for at the starts of tile rows alone or at every byte.
enum class PngEncoding { Stored, TileRows, EveryByte };

class PngWriter {
public:
    static constexpr int Side = 512;
    static constexpr std::size_t PixelCount = std::size_t{Side} * Side;

    PngWriter();
    ~PngWriter();
    PngWriter(PngWriter&&) noexcept;
    PngWriter& operator=(PngWriter&&) noexcept;

    // The whole PNG file of the indices (row by row from the top, each row from the left) and their
    // palette (8-bit components, as PLTE holds them). The bytes stay valid until the next call; the
    // buffers are kept for it.
    std::span<const std::uint8_t> encode(std::span<const std::uint8_t, PixelCount> indices,
                                         std::span<const Rgb, ColorCount> palette);

    // The same of indices of any size, width x height pixels (a sheet of tiles): width a multiple
    // of 8, the tiles' rows at its multiples of 8.
    std::span<const std::uint8_t> encode(std::span<const std::uint8_t> indices, std::size_t width, std::size_t height,
                                         std::span<const Rgb, ColorCount> palette);

    // The encoding that encode gives these indices. Which one never changes a pixel of the PNG.
    PngEncoding encodingFor(std::span<const std::uint8_t, PixelCount> indices);

private:
    PngEncoding encodingFor(std::span<const std::uint8_t> indices, std::size_t width);
    std::span<const std::uint8_t> encode(std::span<const std::uint8_t> indices, std::size_t width, std::size_t height,
                                         PngEncoding encoding, std::span<const Rgb, ColorCount> palette);

    struct FreeCompressor {
        void operator()(libdeflate_compressor* compressor) const;
    };
    std::unique_ptr<libdeflate_compressor, FreeCompressor> store_;
    std::vector<std::uint8_t> rows_;        // each row behind its filter type byte
    std::vector<std::uint8_t> file_;
    std::vector<std::uint32_t> lastSeen_;   // for counting repeated tile rows (encodingFor)
    TileDeflate tiles_;
};

}  // namespace s2draw
