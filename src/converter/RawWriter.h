#pragma once
// The writer of the output RAW image (file number 2): 512 x 512 pixels at their own positions,
// with the meaning of one-byte puts, each pixel written at once after its conversion. The leading
// area that image editors are told to skip is never written, and nothing else of an existing file
// is touched.
//
// A tile's cell rows lie at fixed distances in the file, so a tile goes out with one transfer. In
// Rgb24 each pixel's colour comes from the input's colour table. While the input is a disk file of
// its own the output cannot change that table, so each colour word is read once, at the first pixel
// that needs it (the pixels before it are written first, as one-byte puts would have been), and
// kept. When both numbers name one file (or the input is a device), every pixel reads its colour
// anew, so later pixels see what earlier ones wrote.
#include <array>
#include <bitset>
#include <cstdint>
#include <source_location>
#include <span>

#include "base/Bytes.h"
#include "files/BinaryFile.h"
#include "codecs/RawFile.h"
#include "format/ScreenFile.h"

namespace s2draw {

// The dialogue's answer to ".RAW format": which of the RAW kinds it writes.
using OutputKind = RawKind;

// Gray8 only for an answer of exactly 1; every other answer (0, 2, 0.5, -1 ...) gives Rgb24.
OutputKind outputKindFor(float answer);

class RawWriter {
public:
    static constexpr int FileNumber = 2;

    // Rgb24 reads colours through screen, which must have its places read. Both files are open:
    // whether the colours may be kept is decided here.
    RawWriter(BinaryFile& files, ScreenFile& screen, OutputKind kind);

    // x and y from 0 at the top-left, both below 512 (see pixelPosition).
    void writePixel(int x, int y, std::uint8_t index,
                    std::source_location where = std::source_location::current());
    // The tile whose top-left pixel is (x, y): the same as writePixel for each of its pixels in
    // turn, row by row.
    void writeTile(int x, int y, const TilePattern& pattern,
                   std::source_location where = std::source_location::current());

    // writeTile, done only where nothing on the way can fail or stop (see BinaryFile's
    // putEachRowsHeld), and in Rgb24 only when every colour it needs is kept already. True when it
    // was done; false when nothing was written.
    bool writeTileHeld(int x, int y, const TilePattern& pattern,
                       std::source_location where = std::source_location::current());

private:
    using PixelBytes = std::array<char, 3>;

    const PixelBytes& colorOf(std::uint8_t index, const std::source_location& where);
    void keepColor(std::uint8_t index, const std::source_location& where);
    void putPixels(int x, int y, std::span<const char> tileBytes, std::size_t from, std::size_t to,
                   const std::source_location& where);

    BinaryFile& files_;
    ScreenFile& screen_;
    OutputKind kind_;
    bool keepColors_;
    std::bitset<ColorCount> kept_;
    std::array<PixelBytes, ColorCount> rgb_{};  // the bytes of each kept colour
    PixelBytes read_{};                         // the bytes of the colour read last
};

}  // namespace s2draw
