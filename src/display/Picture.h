#pragma once
// What a drawing mode draws: a rectangle of 8-bit colour indices, row after row with a stride (so a
// part of a larger image is drawn without a copy), and the 256 colours that the indices show.
// The preview's frames (320 x 200) and the viewer's 512 x 512 images are both drawn as pictures.
#include <array>
#include <cstdint>

#include "display/Frame.h"
#include "display/Palette.h"

namespace s2draw {

// Every entry in 8-bit components, as a terminal takes them.
using Colours = std::array<Rgb, ColorCount>;

struct Picture {
    const std::uint8_t* pixels = nullptr;  // pixel (x, y) is pixels[x + stride * y]
    int width = 0;
    int height = 0;
    int stride = 0;
    const Colours* colours = nullptr;

    std::uint8_t index(int x, int y) const { return pixels[x + stride * y]; }
    const std::uint8_t* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(stride) * y; }
};

// The palette's 6-bit components widened to 8 bits.
inline Colours widenPalette(const Palette& palette) {
    Colours colours;
    for (int entry = 0; entry < ColorCount; ++entry) {
        colours[entry] = widenDisplayColor(palette[entry]);
    }
    return colours;
}

// The whole frame as a picture; colours must outlive it.
inline Picture pictureOf(const Frame& frame, const Colours& colours) {
    return {frame.pixels.data(), SurfaceWidth, SurfaceHeight, SurfaceWidth, &colours};
}

}  // namespace s2draw
