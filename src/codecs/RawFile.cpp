/*
 * Turns a screen's picture into the bytes of a RAW file, and such bytes back into a picture. Both
 * directions take the offset of a row's first pixel from pixelPosition, less 1 because positions
 * are 1-based, and walk along the row from there, so a change to the layout functions moves
 * reading and writing together. The way back is not a full inverse: Gray8 gives colour indices
 * without their colours, Rgb24 colours without their indices.
 */
#include "codecs/RawFile.h"

#include <algorithm>
#include <array>
#include <string>

namespace s2draw {

void writeRawFile(RawKind kind, const ScreenPicture& picture, std::vector<std::uint8_t>& out) {
    out.assign(static_cast<std::size_t>(freshImageSize(kind)), 0);
    std::array<Rgb, ColorCount> colors;
    std::transform(picture.colors.begin(), picture.colors.end(), colors.begin(), rawColor);
    for (int y = 0; y < ImageSide; ++y) {
        // A row's pixels lie side by side, so only its first pixel's place is looked up.
        std::uint8_t* place = &out[static_cast<std::size_t>(pixelPosition(kind, 0, y) - 1)];
        for (int x = 0; x < ImageSide; ++x) {
            const std::uint8_t index = picture.at(x, y);
            if (kind == RawKind::Gray8) {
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

// Read back by the same place function that writes the file.
PictureReading readRawFile(std::span<const std::uint8_t> file, RawKind kind) {
    PictureReading reading;
    const auto expected = static_cast<std::size_t>(freshImageSize(kind));
    // The loops below index file unchecked, so this test must come first. Gray8 needs 512 + 262144
    // = 262656 bytes, Rgb24 1538 + 786432 = 787970.
    if (file.size() != expected) {
        reading.problem = "the file is " + std::to_string(file.size()) + " bytes; a " +
                          (kind == RawKind::Gray8 ? "gray" : "rgb") + " RAW picture is " + std::to_string(expected) +
                          " (" + std::to_string(leadingAreaSize(kind)) + " leading bytes, then 512 x 512 pixels)";
        return reading;
    }
    InputPicture& picture = reading.picture;
    const std::size_t pixels = std::size_t{ImageSide} * ImageSide;
    if (kind == RawKind::Gray8) {
        picture.kind = PictureKind::Gray;
        picture.values.resize(pixels);
    } else {
        picture.kind = PictureKind::Color;
        picture.colors.resize(pixels);
    }
    for (int y = 0; y < ImageSide; ++y) {
        // A row's pixels lie one after another, so a row is one copy.
        const auto row = static_cast<std::size_t>(pixelPosition(kind, 0, y) - 1);
        // The picture has no leading area, so the two offsets differ: for row 2 of Gray8 the
        // file's is 512 x 3 = 1536, the picture's 1024.
        const std::size_t first = static_cast<std::size_t>(y) * ImageSide;
        if (kind == RawKind::Gray8) {
            std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(row), ImageSide, picture.values.begin() + static_cast<std::ptrdiff_t>(first));
        } else {
            for (std::size_t x = 0; x < ImageSide; ++x) {
                const std::uint8_t* at = &file[row + 3 * x];
                picture.colors[first + x] = {at[0], at[1], at[2]};
            }
        }
    }
    return reading;
}

}  // namespace s2draw
