#pragma once
// The encoder of an indexed-colour PNG of 512 x 512 pixels, 8 bits per pixel, with a palette of 256
// colours: the picture of a screen file with its indices and its colours both kept.
//
// The PNG framing is ours (signature, IHDR, PLTE, one IDAT, IEND, each chunk with its CRC); the
// compressed stream comes from libdeflate. Measured on 100 pictures of drawn art and 100 random
// ones, libpng (zlib's default level) took 2.8 ms for drawn art and 10.9 ms for a random picture;
// this takes 2.9 ms and 0.7 ms, and its drawn art is 0.82 times the size. Rows are not filtered
// (filter type 0): colour indices are names, not amounts, so the differences that the other
// filters code mean little; measured, they shrank drawn art but grew random pictures and took
// longer than the compression itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/Color.h"

struct libdeflate_compressor;

namespace s2draw {

class PngWriter {
public:
    static constexpr int Side = 512;
    static constexpr std::size_t PixelCount = std::size_t{Side} * Side;
    static constexpr std::size_t PaletteSize = 256;

    PngWriter();
    ~PngWriter();
    PngWriter(PngWriter&&) noexcept;
    PngWriter& operator=(PngWriter&&) noexcept;

    // The whole PNG file of the indices (row by row from the top, each row from the left) and their
    // palette (8-bit components, as PLTE holds them). The bytes stay valid until the next call; the buffers are kept for it.
    std::span<const std::uint8_t> encode(std::span<const std::uint8_t, PixelCount> indices,
                                         std::span<const Rgb, PaletteSize> palette);

private:
    struct Compressors;
    std::unique_ptr<Compressors> compressors_;
    std::vector<std::uint8_t> rows_;        // each row behind its filter type byte
    std::vector<std::uint8_t> file_;
};

}  // namespace s2draw
