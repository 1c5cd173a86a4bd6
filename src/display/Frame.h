#pragma once
// One picture of the preview surface as a display draws it: the 64,000 colour indices, row after
// row (pixel (x, y) is element x + 320 * y), and the palette that gives them their colours.
#include <array>
#include <cstdint>

#include "display/Palette.h"

namespace s2draw {

constexpr int SurfaceWidth = 320;
constexpr int SurfaceHeight = 200;
constexpr int SurfacePixels = SurfaceWidth * SurfaceHeight;

struct Frame {
    std::array<std::uint8_t, SurfacePixels> pixels{};
    Palette palette{};
    bool operator==(const Frame&) const = default;

    // The pixel's 6-bit colour.
    Rgb colourAt(int x, int y) const { return palette[pixels[x + SurfaceWidth * y]]; }
};

}  // namespace s2draw
