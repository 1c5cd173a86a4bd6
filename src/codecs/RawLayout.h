#pragma once
// The RAW image's layout, written once: the two kinds, the leading area that image editors are
// told to skip, and where each pixel's bytes lie. The dialogue's RawWriter and the commands' RAW
// output both place pixels by it.
#include <cstdint>

#include "image/Color.h"
#include "format/ScreenFormat.h"

namespace s2draw {

enum class OutputKind {
    Gray8,  // the colour index itself, one byte per pixel
    Rgb24,  // red, green and blue from the colour table, each 5-bit component times 8
};

// The bytes before pixel (0, 0), which the closing text tells the user to skip.
constexpr std::int32_t leadingAreaSize(OutputKind kind) {
    return kind == OutputKind::Gray8 ? 512 : 1538;
}

constexpr std::int32_t bytesPerPixel(OutputKind kind) { return kind == OutputKind::Gray8 ? 1 : 3; }

// The size of an output file that held nothing before the run.
constexpr std::int32_t freshImageSize(OutputKind kind) {
    return leadingAreaSize(kind) + bytesPerPixel(kind) * ImageSide * ImageSide;
}

// The 1-based position of the first byte of pixel (x, y), x and y from 0 at the top-left.
// Positions count pixels with x1 = x + 1 and y1 = y + 1, so the row above the image is the
// leading area: Gray8 pixel (0, 0) lands at offset 512, Rgb24 pixel (0, 0) at offset 1538.
constexpr std::int32_t pixelPosition(OutputKind kind, int x, int y) {
    return bytesPerPixel(kind) * ((x + 1) + ImageSide * (y + 1));
}

}  // namespace s2draw
