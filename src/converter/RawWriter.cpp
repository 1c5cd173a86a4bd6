/*
 * Puts converted pixels into the output file, as bare indices in Gray8 and as red, green, blue
 * triples in Rgb24. There are three ways in: single pixels, whole tiles that read missing colours
 * as they go, and held tiles that give up when a colour is missing. In Rgb24 they share kept_ and
 * rgb_, which only keepColor fills, so a held tile can succeed only after the other two have met
 * its colours. Without keepColors_ both stay unused and writeTile goes pixel by pixel.
 */
#include "converter/RawWriter.h"

#include <algorithm>

#include "converter/InputScreenFile.h"

namespace s2draw {

namespace {

// The bytes that the commands' RGB output holds too.
std::array<char, 3> bytesOf(ColorWord word) {
    const Rgb color = rawColor(word);
    return {static_cast<char>(color.red), static_cast<char>(color.green), static_cast<char>(color.blue)};
}

}  // namespace

// The comparison is exact, so 1.5 and NaN both give Rgb24.
OutputKind outputKindFor(float answer) {
    return answer == 1.0f ? OutputKind::Gray8 : OutputKind::Rgb24;
}

// A device gives its bytes in turn, so its colours are read at every pixel like a shared file's.
RawWriter::RawWriter(BinaryFile& files, ScreenFile& screen, OutputKind kind)
    : files_(files),
      screen_(screen),
      kind_(kind),
      keepColors_(files.keepable(InputScreenFile::FileNumber, FileNumber)) {}

void RawWriter::keepColor(std::uint8_t index, const std::source_location& where) {
    rgb_[index] = bytesOf(screen_.readColor(index, where));
    // Set only after the bytes are stored: if the read throws, the colour still counts as missing
    // and is read again at its next use.
    kept_[index] = true;
}

// The result refers to a member. Without kept colours that is read_, which the next call
// overwrites, so it must be used before another colour is asked for.
const RawWriter::PixelBytes& RawWriter::colorOf(std::uint8_t index, const std::source_location& where) {
    if (!keepColors_) {
        read_ = bytesOf(screen_.readColor(index, where));
        return read_;
    }
    if (!kept_[index]) keepColor(index, where);
    return rgb_[index];
}

void RawWriter::writePixel(int x, int y, std::uint8_t index, std::source_location where) {
    const std::int32_t position = pixelPosition(kind_, x, y);
    if (kind_ == OutputKind::Gray8) {
        const char byte = static_cast<char>(index);
        files_.putEach(FileNumber, position, {&byte, 1}, where);
        return;
    }
    files_.putEach(FileNumber, position, colorOf(index, where), where);
}

void RawWriter::writeTile(int x, int y, const TilePattern& pattern, std::source_location where) {
    if (kind_ == OutputKind::Gray8) {
        files_.putEachRows(FileNumber, pixelPosition(kind_, x, y),
                           {reinterpret_cast<const char*>(pattern.data()), pattern.size()}, CellSize,
                           ImageSide, where);
        return;
    }
    if (!keepColors_) {
        for (std::size_t i = 0; i < PatternBytes; ++i) {
            // Pixel i = 11 is column 3 of row 1 (11 % 8 and 11 / 8).
            writePixel(x + static_cast<int>(i % CellSize), y + static_cast<int>(i / CellSize), pattern[i], where);
        }
        return;
    }
    std::array<char, 3 * PatternBytes> bytes;
    std::size_t written = 0;  // pixels of the tile already put
    for (std::size_t i = 0; i < PatternBytes; ++i) {
        // If the first missing colour is at i = 10, pixels 0 to 9 go out and written becomes 10.
        // If none is missing, written stays 0 and the call after the loop puts the whole tile.
        if (!kept_[pattern[i]]) {
            // The pixels before this one reach the file before its colour is read.
            putPixels(x, y, bytes, written, i, where);
            written = i;
            keepColor(pattern[i], where);
        }
        std::copy_n(rgb_[pattern[i]].begin(), 3, &bytes[3 * i]);
    }
    putPixels(x, y, bytes, written, PatternBytes, where);
}

bool RawWriter::writeTileHeld(int x, int y, const TilePattern& pattern, std::source_location where) {
    if (kind_ == OutputKind::Gray8) {
        return files_.putEachRowsHeld(FileNumber, pixelPosition(kind_, x, y),
                                      {reinterpret_cast<const char*>(pattern.data()), pattern.size()}, CellSize,
                                      ImageSide, where);
    }
    if (!keepColors_) return false;
    std::array<char, 3 * PatternBytes> bytes;
    for (std::size_t i = 0; i < PatternBytes; ++i) {
        // The triples are gathered in a local buffer, so leaving here, even halfway through the
        // tile, has put nothing in the file.
        if (!kept_[pattern[i]]) return false;
        std::copy_n(rgb_[pattern[i]].begin(), 3, &bytes[3 * i]);
    }
    return files_.putEachRowsHeld(FileNumber, pixelPosition(kind_, x, y), bytes, 3 * CellSize, 3 * ImageSide, where);
}

// The tile's pixels from ... to - 1 in the walk's order, whole rows together.
void RawWriter::putPixels(int x, int y, std::span<const char> tileBytes, std::size_t from,
                          std::size_t to, const std::source_location& where) {
    constexpr std::size_t RowBytes = 3 * CellSize;
    // From 5 to 30 this puts pixels 5 to 7, then rows 1 and 2 together (8 to 23), then 24 to 29.
    // An empty range puts nothing.
    while (from < to) {
        const int column = static_cast<int>(from % CellSize);
        const int row = static_cast<int>(from / CellSize);
        const std::int32_t position = pixelPosition(kind_, x + column, y + row);
        if (column == 0 && to - from >= CellSize) {
            const std::size_t rows = (to - from) / CellSize;
            files_.putEachRows(FileNumber, position, tileBytes.subspan(3 * from, rows * RowBytes), RowBytes,
                               3 * ImageSide, where);
            from += rows * CellSize;
            continue;
        }
        const std::size_t end = std::min(to, (from / CellSize + 1) * CellSize);
        files_.putEach(FileNumber, position, tileBytes.subspan(3 * from, 3 * (end - from)), where);
        from = end;
    }
}

}  // namespace s2draw
