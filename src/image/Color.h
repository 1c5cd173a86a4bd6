#pragma once
// Folder image/: the picture and colour types that every way shares (the colour and its expansions,
// a picture given to an edit). It uses format/ only.
// The one colour type, and every way that a screen file's colour word becomes a colour and back:
// its 5-bit components as the file means them, the RAW file's bytes (each component times 8), the
// full-range bytes of a PNG palette (where 31 gives 255), and the preview display's 6-bit
// components (2 * v + 1). A picture read back into a screen file takes 8-bit components down to 5
// bits by v >> 3, which undoes both 8-bit forms.
#include <cstdint>

#include "format/ScreenFormat.h"

namespace s2draw {

// Red, green and blue, in whatever range the name of the function that made it says.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The word's three 5-bit components (0 ... 31). Blue is the high byte's bits 2-6, which is bits
// 10-14 of the word; bit 15 is ignored.
constexpr Rgb colorComponents(ColorWord word) {
    const unsigned high = word >> 8;
    return {static_cast<std::uint8_t>(word & 31u), static_cast<std::uint8_t>((word >> 5) & 31u),
            static_cast<std::uint8_t>((high / 4) & 31u)};
}

// A 5-bit component becomes a RAW byte by this factor alone: 31 gives 248, never 255.
constexpr unsigned ComponentScale = 8;

// The bytes of the RGB RAW kind and of the default PNG palette: each component times 8.
constexpr Rgb rawColor(ColorWord word) {
    const Rgb c = colorComponents(word);
    return {static_cast<std::uint8_t>(ComponentScale * c.red), static_cast<std::uint8_t>(ComponentScale * c.green),
            static_cast<std::uint8_t>(ComponentScale * c.blue)};
}

// Full range: the low bits repeat the high ones, (v << 3) | (v >> 2), so 31 gives 255.
constexpr Rgb fullRangeColor(ColorWord word) {
    const Rgb c = colorComponents(word);
    auto full = [](std::uint8_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); };
    return {full(c.red), full(c.green), full(c.blue)};
}

// The preview display's 6-bit components (1 ... 63): 2 * v + 1, so 0 shows as 1.
constexpr Rgb displayColor(ColorWord word) {
    const Rgb c = colorComponents(word);
    auto six = [](std::uint8_t v) { return static_cast<std::uint8_t>(2 * v + 1); };
    return {six(c.red), six(c.green), six(c.blue)};
}

// A 6-bit display component widened to 0 ... 255, so that 63 is full intensity on an 8-bit screen.
constexpr std::uint8_t widenDisplayComponent(std::uint8_t component) {
    return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

// A 6-bit display colour widened to 8 bits, each component by widenDisplayComponent.
constexpr Rgb widenDisplayColor(Rgb sixBit) {
    return {widenDisplayComponent(sixBit.red), widenDisplayComponent(sixBit.green), widenDisplayComponent(sixBit.blue)};
}

// An 8-bit colour taken down to the 5-bit components of a colour word: v >> 3.
constexpr Rgb fiveBitColor(Rgb eightBit) {
    return {static_cast<std::uint8_t>(eightBit.red >> 3), static_cast<std::uint8_t>(eightBit.green >> 3),
            static_cast<std::uint8_t>(eightBit.blue >> 3)};
}

// The colour word of 5-bit components, with bit 15 as given (kept from the word it replaces).
constexpr ColorWord colorWordOf(Rgb fiveBit, bool bit15 = false) {
    return static_cast<ColorWord>((bit15 ? 0x8000u : 0u) | ((fiveBit.blue & 31u) << 10) |
                                  ((fiveBit.green & 31u) << 5) | (fiveBit.red & 31u));
}

}  // namespace s2draw
