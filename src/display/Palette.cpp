#include "display/Palette.h"

namespace s2draw {

namespace {

constexpr Rgb TextColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr std::uint8_t GreyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The five component levels of each hue group, from the weakest to the strongest: for each of the
// three intensities, high, medium and low saturation.
constexpr std::uint8_t HueLevels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// 24 hues round the colour circle from blue through magenta, red, yellow, green and cyan: each step
// moves one component one level while the other two stay at the group's extremes.
void appendHueGroup(Palette& palette, int& next, const std::uint8_t (&level)[5]) {
    const std::uint8_t low = level[0];
    const std::uint8_t high = level[4];
    auto put = [&](std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        palette[next++] = Rgb{red, green, blue};
    };
    for (int i = 0; i <= 4; ++i) put(level[i], low, high);  // red rises
    for (int i = 3; i >= 0; --i) put(high, low, level[i]);  // blue falls
    for (int i = 1; i <= 4; ++i) put(high, level[i], low);  // green rises
    for (int i = 3; i >= 0; --i) put(level[i], high, low);  // red falls
    for (int i = 1; i <= 4; ++i) put(low, high, level[i]);  // blue rises
    for (int i = 3; i >= 1; --i) put(low, level[i], high);  // green falls
}

Palette makeDefaultPalette() {
    Palette palette{};
    int next = 0;
    for (const Rgb& colour : TextColours) palette[next++] = colour;
    for (std::uint8_t grey : GreyRamp) palette[next++] = Rgb{grey, grey, grey};
    for (const auto& levels : HueLevels) appendHueGroup(palette, next, levels);
    // The last eight entries stay black.
    return palette;
}

}  // namespace

const Palette& defaultPalette() {
    static const Palette palette = makeDefaultPalette();
    return palette;
}

}  // namespace s2draw
