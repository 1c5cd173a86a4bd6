#include "converter/PreviewDrawing.h"

#include <utility>

#include "base/StopRequest.h"
#include "console/KeySource.h"
#include "display/Palette.h"
#include "image/Color.h"
#include "display/PreviewSurface.h"

namespace s2draw {

PreviewDrawing::PreviewDrawing(PreviewSurface& surface, ColorSource readColor, KeySource* keys,
                               std::function<void()> pollSignals, std::function<void()> writeBack)
    : surface_(surface),
      readColor_(std::move(readColor)),
      keys_(keys),
      pollSignals_(std::move(pollSignals)),
      writeBack_(std::move(writeBack)) {}

std::int32_t PreviewDrawing::paletteValue(std::uint16_t colorWord) {
    return static_cast<std::int32_t>(packPaletteValue(displayColor(colorWord)));
}

void PreviewDrawing::start() {
    surface_.enterGraphicsMode();
    for (int colour = 0; colour < ColorCount; ++colour) {
        surface_.setPalette(colour, paletteValue(readColor_(colour)));
    }
}

void PreviewDrawing::plotPixel(int x, int y, int index) {
    surface_.plot(static_cast<float>(x + 1), static_cast<float>(y + 1), index);
}

void PreviewDrawing::plotTile(int x, int y, std::span<const std::uint8_t, 64> pattern) {
    constexpr int Side = 8;
    // Most tiles lie wholly outside the surface, whose pixels come from the top-left 319 x 199.
    if (x + 1 >= PreviewSurface::Width || y + 1 >= PreviewSurface::Height) return;
    for (int row = 0; row < Side; ++row) {
        for (int column = 0; column < Side; ++column) plotPixel(x + column, y + row, pattern[static_cast<std::size_t>(Side * row + column)]);
    }
}

void PreviewDrawing::rowDone() { surface_.drawIfDue(); }

void PreviewDrawing::end() {
    if (keys_ && keys_->fromTerminal() && surface_.shownOnTerminal()) holdUntilKey();
    surface_.enterTextMode();
}

void PreviewDrawing::holdUntilKey() {
    if (writeBack_) writeBack_();
    // The drawing thread goes on meanwhile: the last change and a resize still show.
    surface_.showCaption(HoldHint);
    keys_->discardTypedAhead();
    for (;;) {
        const KeySource::Result result = keys_->nextKey();
        if (result.status == KeySource::Status::Key) {
            keys_->discardArriving();
            // A stop request that ended the discarding ends the run here, not after the closing text.
            if (pendingSignal() != 0 && pollSignals_) pollSignals_();
        }
        if (result.status != KeySource::Status::Interrupted) return;  // a key, or no terminal left
        if (pollSignals_) pollSignals_();
    }
}

}  // namespace s2draw
