/*
 * Gives a picture's colours that the table lacks the colours of their nearest entries. The
 * constructor prepares the table twice, as shown colours for the distance search and as a 15-bit
 * lookup for exact hits; takeNearestColors asks the lookup first and searches the whole table only
 * on a miss.
 */
#include "wayback/NearestColor.h"

#include <algorithm>
#include <limits>

namespace s2draw {

NearestColors::NearestColors(std::span<const ColorWord, ColorCount> table) : lowest_(std::size_t{1} << 15, -1) {
    // Counts down so that the lowest index is stored last: if entries 3 and 9 hold the same
    // colour, 3 remains.
    for (int index = ColorCount - 1; index >= 0; --index) {
        const ColorWord word = table[static_cast<std::size_t>(index)];
        shown_[static_cast<std::size_t>(index)] = rawColor(word);
        lowest_[key(colorComponents(word))] = static_cast<std::int16_t>(index);
    }
}

NearestEntry NearestColors::nearest(Rgb eightBit) const {
    // Dropping the low three bits puts the colour on the entries' own scale: red 100 becomes 12,
    // then 96.
    const Rgb five = fiveBitColor(eightBit);
    const int red = five.red * int{ComponentScale}, green = five.green * int{ComponentScale},
              blue = five.blue * int{ComponentScale};
    NearestEntry best{0, std::numeric_limits<int>::max()};
    for (std::size_t index = 0; index < ColorCount; ++index) {
        const Rgb entry = shown_[index];
        const int distance = (entry.red - red) * (entry.red - red) + (entry.green - green) * (entry.green - green) +
                             (entry.blue - blue) * (entry.blue - blue);
        // Strictly less, so the earlier entry wins a tie.
        if (distance < best.distance) best = {static_cast<std::uint8_t>(index), distance};
    }
    return best;
}

NearestTaken takeNearestColors(InputPicture& picture, std::span<const ColorWord, ColorCount> table) {
    const NearestColors colors(table);
    NearestTaken taken;
    auto note = [&](const NearestEntry& entry, int pixels) {
        taken.pixels += pixels;
        taken.largestDistance = std::max(taken.largestDistance, entry.distance);
    };
    if (picture.kind == PictureKind::Color) {
        for (Rgb& color : picture.colors) {
            if (colors.holds(color)) continue;
            const NearestEntry entry = colors.nearest(color);
            note(entry, 1);
            color = rawColor(table[entry.index]);
        }
    } else if (picture.kind == PictureKind::Indexed) {
        std::array<int, ColorCount> uses{};
        for (const std::uint8_t value : picture.values) ++uses[value];
        for (std::size_t value = 0; value < picture.palette.size(); ++value) {
            Rgb& color = picture.palette[value];
            if (colors.holds(color)) continue;
            const NearestEntry entry = colors.nearest(color);
            // A palette entry that no pixel uses is still recoloured, but must not raise the pixel
            // count or the largest distance.
            if (uses[value] > 0) note(entry, uses[value]);
            color = rawColor(table[entry.index]);
        }
    }
    return taken;
}

}  // namespace s2draw
