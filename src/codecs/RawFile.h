#pragma once
// A RAW file of the dialogue's two kinds, for the commands: its layout written once (the leading
// area that image editors are told to skip, and where each pixel's bytes lie; the dialogue's
// RawWriter places its pixels by it too), a whole file made from a screen's picture, and a whole
// file read back as a picture.
#include <cstdint>
#include <span>
#include <vector>

#include "format/ScreenFormat.h"
#include "format/ScreenPicture.h"
#include "image/Color.h"
#include "image/InputPicture.h"

namespace s2draw {

enum class RawKind {
    Gray8,  // the colour index itself, one byte per pixel
    Rgb24,  // red, green and blue from the colour table, each 5-bit component times 8
};

// The bytes before pixel (0, 0), which the closing text tells the user to skip.
constexpr std::int32_t leadingAreaSize(RawKind kind) { return kind == RawKind::Gray8 ? 512 : 1538; }

constexpr std::int32_t bytesPerPixel(RawKind kind) { return kind == RawKind::Gray8 ? 1 : 3; }

// The size of an output file that held nothing before the run.
constexpr std::int32_t freshImageSize(RawKind kind) {
    return leadingAreaSize(kind) + bytesPerPixel(kind) * ImageSide * ImageSide;
}

// The 1-based position of the first byte of pixel (x, y), x and y from 0 at the top-left.
// Positions count pixels with x1 = x + 1 and y1 = y + 1, so the row above the image is the
// leading area: Gray8 pixel (0, 0) lands at offset 512, Rgb24 pixel (0, 0) at offset 1538.
constexpr std::int32_t pixelPosition(RawKind kind, int x, int y) {
    return bytesPerPixel(kind) * ((x + 1) + ImageSide * (y + 1));
}

// The bytes of a fresh RAW file, as the dialogue writes them into a file that held nothing: the
// leading area as zeros, then every pixel at its place. Replaces out: freshImageSize(kind) bytes.
void writeRawFile(RawKind kind, const ScreenPicture& picture, std::vector<std::uint8_t>& out);

// A RAW file of one kind: the leading area, then the pixels. Its size must be exactly that of the
// layout, so that an RGB file read as gray (or the reverse) is refused.
PictureReading readRawFile(std::span<const std::uint8_t> file, RawKind kind);

}  // namespace s2draw
