#pragma once
// The preview drawing: the image shown in the screen file's own colours while it is converted.
// start() before the tile walk (graphics mode, then the palette from the colour table),
// plotPixel() for every image pixel before it is written, end() after the walk in every run.
//
// The walk takes milliseconds, so a picture that vanished with the walk's end would never be seen:
// where a person can see it (the preview is on a terminal) and answer (the keys come from the
// terminal), end() keeps the finished picture, with a hint below it, until one key is pressed.
// The bytes that the output file holds back are written first, so the picture shows finished only
// when the file is, however long the person looks. Keys typed during the walk do not count, and
// the key is used up with everything that came with it (a paste). Otherwise nothing waits.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace s2draw {

class KeySource;
class PreviewSurface;

class PreviewDrawing {
public:
    // The colour table's word for colour c = 0 ... 255 (ScreenFile::readColor).
    using ColorSource = std::function<std::uint16_t(int colour)>;

    static constexpr std::string_view HoldHint = "press any key";

    // keys: where the hold's key comes from (none: nothing waits); pollSignals ends the run when a
    // signal interrupted the wait; writeBack puts the output file's held bytes on disk before it.
    PreviewDrawing(PreviewSurface& surface, ColorSource readColor, KeySource* keys = nullptr,
                   std::function<void()> pollSignals = {}, std::function<void()> writeBack = {});

    void start();
    // The image pixel (x, y) shows at display column x + 1 and row y + 1, so the display's column 0
    // and row 0 keep index 0; pixels from column 319 or row 199 on fall outside and are dropped.
    void plotPixel(int x, int y, int index);
    // plotPixel for each pixel of the tile whose top-left pixel is (x, y), row by row.
    void plotTile(int x, int y, std::span<const std::uint8_t, 64> pattern);
    // After each row of tiles: where no drawing thread could start, the frames are drawn here.
    void rowDone();
    // Holds the picture where it is seen (see above), then back to the text screen.
    void end();

    // A colour word as the display shows it (image/Color's displayColor: 2 * v + 1 for each 5-bit
    // component), packed as display/Palette packs it: blue * 65536 + green * 256 + red.
    static std::int32_t paletteValue(std::uint16_t colorWord);

private:
    void holdUntilKey();

    PreviewSurface& surface_;
    ColorSource readColor_;
    KeySource* keys_;
    std::function<void()> pollSignals_;
    std::function<void()> writeBack_;
};

}  // namespace s2draw
