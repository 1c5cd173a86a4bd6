#include "display/PreviewSurface.h"

#include <cmath>

#include "console/ConsoleOut.h"
#include "platform/Signals.h"
#include "runtime/FatalError.h"

namespace s2draw {

PreviewSurface::PreviewSurface(ConsoleOut& console, FatalError& fatal, std::unique_ptr<Display> display,
                               std::chrono::milliseconds frameInterval)
    : console_(console),
      fatal_(fatal),
      display_(std::move(display)),
      pacer_(*display_, [this](Frame& into) { takeSnapshot(into); }, frameInterval) {
    for (int entry = 0; entry < PaletteSize; ++entry) {
        palette_[entry].store(packPaletteValue(defaultPalette()[entry]), std::memory_order_relaxed);
    }
}

PreviewSurface::~PreviewSurface() { pacer_.stop(false); }

void PreviewSurface::handEndSteps() {
    fatal_.setStep(EndStep::SettleDisplay, [this] { settle(); });
    fatal_.setStep(EndStep::RestoreDisplay, [this] { enterTextMode(); });
}

void PreviewSurface::enterGraphicsMode(std::source_location where) {
    if (graphics_) {
        pacer_.stop(false);
    } else if (!display_->open()) {
        fatal_.raise(IllegalFunctionCall, where);
    }
    graphics_ = true;
    for (auto& pixel : pixels_) pixel.store(0, std::memory_order_relaxed);
    for (int entry = 0; entry < PaletteSize; ++entry) {
        palette_[entry].store(packPaletteValue(defaultPalette()[entry]), std::memory_order_relaxed);
    }
    // The black screen shows at once; the drawing thread follows the changes from there.
    auto black = std::make_unique<Frame>();
    takeSnapshot(*black);
    display_->draw(*black);
    initialFrames_ = 1;
    console_.homeCursor();  // before the drawing thread starts: the two never write at once
    pacer_.start(*black);
}

void PreviewSurface::setPalette(int entry, std::int32_t value, std::source_location where) {
    if (entry < 0 || entry >= PaletteSize) fatal_.raise(IllegalFunctionCall, where);
    if (value == KeepEntry) return;
    const auto colour = unpackPaletteValue(value);
    if (!colour) fatal_.raise(IllegalFunctionCall, where);
    palette_[entry].store(packPaletteValue(*colour), std::memory_order_relaxed);
}

void PreviewSurface::plot(float x, float y, int index, std::source_location where) {
    if (!graphics_) fatal_.raise(IllegalFunctionCall, where);
    // nearbyint rounds in the default mode, to nearest with halves to even. NaN fails every test.
    const float column = std::nearbyint(x);
    const float row = std::nearbyint(y);
    if (!(column >= 0 && column < Width && row >= 0 && row < Height)) return;
    if (index < 0 || index >= PaletteSize) fatal_.raise(IllegalFunctionCall, where);
    pixels_[static_cast<int>(column) + Width * static_cast<int>(row)].store(
        static_cast<std::uint8_t>(index), std::memory_order_relaxed);
}

void PreviewSurface::enterTextMode() {
    if (!graphics_) return;
    pacer_.stop(false);
    display_->close();
    graphics_ = false;
    console_.homeCursor();
}

void PreviewSurface::settle() {
    if (!graphics_ || !pacer_.running()) return;
    // A run ended by a signal does not wait for one more frame.
    pacer_.stop(pendingSignal() == 0);
    display_->settle();
}

std::uint8_t PreviewSurface::pixel(int x, int y) const {
    return pixels_[x + Width * y].load(std::memory_order_relaxed);
}

Rgb6 PreviewSurface::paletteEntry(int entry) const {
    const std::uint32_t packed = palette_[entry].load(std::memory_order_relaxed);
    return *unpackPaletteValue(static_cast<std::int32_t>(packed));
}

Frame PreviewSurface::frame() const {
    Frame result;
    takeSnapshot(result);
    return result;
}

void PreviewSurface::takeSnapshot(Frame& into) const {
    for (int i = 0; i < SurfacePixels; ++i) into.pixels[i] = pixels_[i].load(std::memory_order_relaxed);
    for (int entry = 0; entry < PaletteSize; ++entry) into.palette[entry] = paletteEntry(entry);
}

}  // namespace s2draw
