#pragma once
// The writer of the output RAW image (file number 2): 512 x 512 pixels, each written at once as one
// or three one-byte puts at its own position. The leading area that image editors are told to skip
// is never written, and nothing else of an existing file is touched.
#include <cstdint>
#include <source_location>

#include "converter/ScreenFile.h"
#include "files/BinaryFile.h"
#include "runtime/Bytes.h"

namespace s2draw {


enum class OutputKind {
    Gray8,  // the colour index itself, one byte per pixel
    Rgb24,  // red, green and blue from the colour table, each 5-bit component times 8
};

// Gray8 only for an answer of exactly 1; every other answer (0, 2, 0.5, -1 ...) gives Rgb24.
OutputKind outputKindFor(float answer);

constexpr int ImageSide = 512;

// The bytes before pixel (0, 0), which the closing text tells the user to skip.
constexpr std::int32_t leadingAreaSize(OutputKind kind) {
    return kind == OutputKind::Gray8 ? 512 : 1538;
}

constexpr std::int32_t bytesPerPixel(OutputKind kind) { return kind == OutputKind::Gray8 ? 1 : 3; }

// The size of an output file that held nothing before the run.
constexpr std::int32_t freshImageSize(OutputKind kind) {
    return leadingAreaSize(kind) + bytesPerPixel(kind) * ImageSide * ImageSide;
}

class RawWriter {
public:
    static constexpr int FileNumber = 2;

    // Rgb24 reads each pixel's colour through screen, which must have its places read.
    RawWriter(BinaryFile& files, ScreenFile& screen, OutputKind kind);

    // x and y from 0 at the top-left, both below 512.
    // Positions are 1-based with x1 = x + 1 and y1 = y + 1, so the row above the image is the
    // leading area: Gray8 pixel (0, 0) lands at offset 512, Rgb24 pixel (0, 0) at offset 1538.
    // Inline, with the file transfers' own quick paths: it runs for every pixel.
    void writePixel(int x, int y, std::uint8_t index,
                    std::source_location where = std::source_location::current()) {
        const std::int32_t pixel = (x + 1) + ImageSide * (y + 1);
        if (kind_ == OutputKind::Gray8) {
            putByte(pixel, index, where);
            return;
        }
        const ColorComponents color = colorComponents(screen_.readColor(index, where));
        const std::int32_t red = 3 * pixel;
        putByte(red, static_cast<std::uint8_t>(ComponentScale * color.red), where);
        putByte(red + 1, static_cast<std::uint8_t>(ComponentScale * color.green), where);
        putByte(red + 2, static_cast<std::uint8_t>(ComponentScale * color.blue), where);
    }

    OutputKind kind() const { return kind_; }

private:
    // A 5-bit component becomes a byte by this factor alone: 31 gives 248, never 255.
    static constexpr unsigned ComponentScale = 8;

    void putByte(std::int32_t position, std::uint8_t value, const std::source_location& where) {
        const char byte = static_cast<char>(value);
        files_.put(FileNumber, position, ByteView(&byte, 1), where);
    }

    BinaryFile& files_;
    ScreenFile& screen_;
    OutputKind kind_;
};

}  // namespace s2draw
