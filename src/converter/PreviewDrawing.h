#pragma once
// The preview drawing: the image shown in the screen file's own colours while it is converted.
// start() before the tile walk (graphics mode, then the palette from the colour table),
// plotPixel() for every image pixel before it is written, end() after the walk in every run.
#include <cstdint>
#include <functional>

namespace s2draw {

class PreviewSurface;

class PreviewDrawing {
public:
    // The colour table's word for colour c = 0 ... 255 (ScreenFile::readColor).
    using ColorSource = std::function<std::uint16_t(int colour)>;

    PreviewDrawing(PreviewSurface& surface, ColorSource readColor);

    void start();
    // The image pixel (x, y) shows at display column x + 1 and row y + 1, so the display's column 0
    // and row 0 keep index 0; pixels from column 319 or row 199 on fall outside and are dropped.
    void plotPixel(int x, int y, int index);
    void end();

    // A colour word's 5-bit components as the palette's 6-bit ones, 2 * v + 1 each: blue * 65536 +
    // green * 256 + red.
    static std::int32_t paletteValue(std::uint16_t colorWord);

private:
    PreviewSurface& surface_;
    ColorSource readColor_;
};

}  // namespace s2draw
