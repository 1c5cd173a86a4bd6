#pragma once
// The preview's colours: 256 entries of 6-bit red, green and blue (0 ... 63, 63 full intensity),
// the packed form that setPalette takes, and the default palette of the 320 x 200 graphics mode.
// A screen file's colour word becomes such an entry by image/Color's displayColor.
#include <array>
#include <cstdint>
#include <optional>

#include "format/ScreenFormat.h"
#include "image/Color.h"

namespace s2draw {

// Every entry in 6-bit components: one for each colour of a screen file's table.
using Palette = std::array<Rgb, ColorCount>;

// A packed value is blue * 65536 + green * 256 + red. -1 means "leave the entry as it is".
constexpr std::int32_t KeepEntry = -1;

// The 6-bit colour of a packed value, or nothing when a component is above 63 or the top byte is
// set.
constexpr std::optional<Rgb> unpackPaletteValue(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    if ((bits & 0xFFC0C0C0u) != 0) return std::nullopt;
    return Rgb{static_cast<std::uint8_t>(bits & 0x3F), static_cast<std::uint8_t>((bits >> 8) & 0x3F),
                static_cast<std::uint8_t>((bits >> 16) & 0x3F)};
}

// A 6-bit colour packed.
constexpr std::uint32_t packPaletteValue(Rgb colour) {
    return static_cast<std::uint32_t>(colour.blue) << 16 | static_cast<std::uint32_t>(colour.green) << 8 |
           colour.red;
}

// Entry 0 black, 1 ... 15 the text colours, 16 ... 31 a grey ramp, 32 ... 247 nine groups of 24
// hues (three intensities, each in three saturations), 248 ... 255 black.
const Palette& defaultPalette();

}  // namespace s2draw
