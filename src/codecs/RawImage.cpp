#include "codecs/RawImage.h"

#include <algorithm>

namespace s2draw {

void rawImage(OutputKind kind, const ScreenPicture& picture, std::vector<std::uint8_t>& out) {
    out.assign(static_cast<std::size_t>(freshImageSize(kind)), 0);
    std::array<Rgb, ColorCount> colors;
    std::transform(picture.colors.begin(), picture.colors.end(), colors.begin(), rawColor);
    for (int y = 0; y < ImageSide; ++y) {
        // A row's pixels lie side by side, so only its first pixel's place is looked up.
        std::uint8_t* place = &out[static_cast<std::size_t>(pixelPosition(kind, 0, y) - 1)];
        for (int x = 0; x < ImageSide; ++x) {
            const std::uint8_t index = picture.at(x, y);
            if (kind == OutputKind::Gray8) {
                *place++ = index;
            } else {
                const Rgb color = colors[index];
                *place++ = color.red;
                *place++ = color.green;
                *place++ = color.blue;
            }
        }
    }
}

}  // namespace s2draw
