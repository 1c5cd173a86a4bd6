#pragma once
// The colour table's entry nearest to a colour that the table lacks, for the edits that ask for it:
// nearest by the squared distance of the colours as convert shows them (each 5-bit component
// times 8), the lowest index among equals. A picture's colours are taken to 5 bits first (v >> 3),
// as every colour put back is, so that a colour that the table holds is at distance 0.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "image/Color.h"
#include "image/InputPicture.h"

namespace s2draw {

struct NearestEntry {
    std::uint8_t index = 0;
    int distance = 0;  // squared, of 8-bit components
};

class NearestColors {
public:
    explicit NearestColors(std::span<const ColorWord, ColorCount> table);

    // Whether some entry holds the colour's 5-bit components.
    bool holds(Rgb eightBit) const { return lowest_[key(fiveBitColor(eightBit))] >= 0; }
    NearestEntry nearest(Rgb eightBit) const;

private:
    static std::size_t key(Rgb five) { return std::size_t{five.red} << 10 | std::size_t{five.green} << 5 | five.blue; }
    std::array<Rgb, ColorCount> shown_{};         // convert's colour of each entry
    std::vector<std::int16_t> lowest_;            // by 15-bit key: the lowest entry that holds it, or -1
};

// What the nearest colours did to a picture.
struct NearestTaken {
    int pixels = 0;           // pixels that took a nearest colour
    int largestDistance = 0;  // the largest squared distance among them
};

// Gives every pixel of picture whose colour the table lacks the colour of its nearest entry, so
// that the colour rules of the way back find it: an RGB picture pixel by pixel, an indexed one by
// its palette's entries. A grayscale picture's values are indices, and stay.
NearestTaken takeNearestColors(InputPicture& picture, std::span<const ColorWord, ColorCount> table);

}  // namespace s2draw
