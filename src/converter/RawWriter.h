#pragma once
// The writer of the output RAW image (file number 2): 512 x 512 pixels, each written at once as one
// or three one-byte puts at its own position. The leading area that image editors are told to skip
// is never written, and nothing else of an existing file is touched.
#include <cstdint>
#include <source_location>

#include "base/Bytes.h"
#include "files/BinaryFile.h"
#include "image/RawLayout.h"
#include "image/ScreenFile.h"

namespace s2draw {

// Gray8 only for an answer of exactly 1; every other answer (0, 2, 0.5, -1 ...) gives Rgb24.
OutputKind outputKindFor(float answer);

class RawWriter {
public:
    static constexpr int FileNumber = 2;

    // Rgb24 reads each pixel's colour through screen, which must have its places read.
    RawWriter(BinaryFile& files, ScreenFile& screen, OutputKind kind);

    // x and y from 0 at the top-left, both below 512 (see pixelPosition).
    // Inline, with the file transfers' own quick paths: it runs for every pixel.
    void writePixel(int x, int y, std::uint8_t index,
                    std::source_location where = std::source_location::current()) {
        if (kind_ == OutputKind::Gray8) {
            putByte(pixelPosition(kind_, x, y), index, where);
            return;
        }
        const ColorComponents color = colorComponents(screen_.readColor(index, where));
        const std::int32_t red = pixelPosition(kind_, x, y);
        putByte(red, static_cast<std::uint8_t>(ComponentScale * color.red), where);
        putByte(red + 1, static_cast<std::uint8_t>(ComponentScale * color.green), where);
        putByte(red + 2, static_cast<std::uint8_t>(ComponentScale * color.blue), where);
    }

private:
    void putByte(std::int32_t position, std::uint8_t value, const std::source_location& where) {
        const char byte = static_cast<char>(value);
        files_.put(FileNumber, position, ByteView(&byte, 1), where);
    }

    BinaryFile& files_;
    ScreenFile& screen_;
    OutputKind kind_;
};

}  // namespace s2draw
