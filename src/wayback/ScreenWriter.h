#pragma once
// A new screen file made from a picture: the header, then the map, the colour table and the
// patterns, one after another, the patterns packed into the least area (PatternPacking). The
// header's three fields are the only header bytes that s2draw gives a meaning; every other one
// comes from a template file when one is given (a game may read them), else it is 0.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "image/InputPicture.h"
#include "format/ScreenPicture.h"
#include "format/ScreenPlaces.h"

namespace s2draw {

// Where a made file puts its areas (0-based offsets): right behind the header, in this order.
constexpr std::size_t MadeMapOffset = HeaderSize;
constexpr std::size_t MadeColorOffset = MadeMapOffset + 2 * TileCount;
constexpr std::size_t MadePatternOffset = MadeColorOffset + 2 * ColorCount;
constexpr ScreenPlaces MadePlaces{.patternBase = MadePatternOffset,
                                  .mapStart = MadeMapOffset + 1,
                                  .colorBase = MadeColorOffset + 1};

struct MadeFile {
    std::vector<std::uint8_t> bytes;
    std::size_t patternBytes = 0;  // the pattern area, packed
    std::size_t plainBytes = 0;    // the pattern area with one pattern for each distinct tile
};

// The bytes of a screen file that reads back as picture (its indices and colour words). header,
// when not empty, gives the header bytes that the three fields do not take (up to 68 of them).
MadeFile writeScreenFile(const ScreenPicture& picture, std::span<const std::uint8_t> header);

// The indices and colours that make gives a picture: an indexed one keeps its indices and palette,
// a gray one gives its indices and takes the template's colours (without one, a gray ramp: index i
// is i >> 3 in every component); a colour one gets a table of its distinct 5-bit colours in the
// order in which they first appear, and is refused past 256 of them.
struct MadePicture {
    std::unique_ptr<ScreenPicture> picture = std::make_unique<ScreenPicture>();
    int colorsUsed = 0;    // the colour table entries that the picture defines
    std::string problem;   // the words after "s2draw: PICTURE: ", when refused
};
MadePicture madePicture(const InputPicture& input, const std::array<ColorWord, ColorCount>* templateColors);

}  // namespace s2draw
