#include "display/PreviewSurface.h"

#include <new>

#include "base/ErrorNumber.h"
#include "base/FatalError.h"
#include "base/StopRequest.h"
#include "console/ConsoleOut.h"

namespace s2draw {

namespace {

// Adding and taking away 1.5 * 2^23 leaves no bits below the units, and the sum is rounded in the
// default rounding mode: to nearest, halves to even. Exact for |v| < 2^22, and without the library
// call that nearbyint costs on every plot.
inline float roundHalfEven(float v) {
    constexpr float Shift = 12582912.0f;
    return (v + Shift) - Shift;
}

}  // namespace

PreviewSurface::PreviewSurface(ConsoleOut& console, FatalError& fatal, std::unique_ptr<FrameOutput> display,
                               std::chrono::milliseconds frameInterval, PacingClock& clock)
    : console_(console),
      fatal_(fatal),
      display_(std::move(display)),
      pacer_(*display_, [this](Frame& into) { takeSnapshot(into); }, frameInterval, clock) {
    for (int entry = 0; entry < ColorCount; ++entry) {
        palette_[entry].store(packPaletteValue(defaultPalette()[entry]), std::memory_order_relaxed);
    }
}

PreviewSurface::~PreviewSurface() { pacer_.stop(false); }

void PreviewSurface::handEndSteps() {
    fatal_.setStep(EndStep::SettleDisplay, [this] { settle(); });
    fatal_.setStep(EndStep::RestoreDisplay, [this] { enterTextMode(); });
}

void PreviewSurface::enterGraphicsMode(std::source_location where) {
    pacer_.stop(false);
    // Opening again in graphics mode blanks the screen again, as the cleared surface must show.
    if (!openDisplay(where)) fatal_.raise(error::IllegalFunctionCall, where);
    graphics_ = true;
    for (auto& pixel : pixels_) pixel.store(0, std::memory_order_relaxed);
    for (int entry = 0; entry < ColorCount; ++entry) {
        palette_[entry].store(packPaletteValue(defaultPalette()[entry]), std::memory_order_relaxed);
    }
    // The display opened black, which is what the cleared surface shows; the drawing thread
    // follows the changes from there.
    auto black = std::make_unique<Frame>();
    takeSnapshot(*black);
    console_.homeCursor();  // before the drawing thread starts: the two never write at once
    pacer_.start(*black);
}

// Choosing how to draw asks the drawing library, which may find no memory.
bool PreviewSurface::openDisplay(std::source_location where) {
    try {
        return display_->open();
    } catch (const std::bad_alloc&) {
        fatal_.raise(error::OutOfMemory, where);
    }
}

void PreviewSurface::setPalette(int entry, std::int32_t value, std::source_location where) {
    if (entry < 0 || entry >= ColorCount) fatal_.raise(error::IllegalFunctionCall, where);
    if (value == KeepEntry) return;
    const auto colour = unpackPaletteValue(value);
    if (!colour) fatal_.raise(error::IllegalFunctionCall, where);
    palette_[entry].store(packPaletteValue(*colour), std::memory_order_relaxed);
}

void PreviewSurface::plot(float x, float y, int index, std::source_location where) {
    if (!graphics_) fatal_.raise(error::IllegalFunctionCall, where);
    // Only -0.5 ... 319.5 and -0.5 ... 199.5 can round to a place on the surface; NaN fails too.
    if (!(x >= -0.5f && x <= Width - 0.5f && y >= -0.5f && y <= Height - 0.5f)) return;
    const float column = roundHalfEven(x);
    const float row = roundHalfEven(y);
    if (!(column >= 0 && column < Width && row >= 0 && row < Height)) return;
    if (index < 0 || index >= ColorCount) fatal_.raise(error::IllegalFunctionCall, where);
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

void PreviewSurface::showCaption(std::string_view text) {
    display_->setCaption(text);
    pacer_.drawSoon();
}

std::uint8_t PreviewSurface::pixel(int x, int y) const {
    return pixels_[x + Width * y].load(std::memory_order_relaxed);
}

Rgb PreviewSurface::paletteEntry(int entry) const {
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
    for (int entry = 0; entry < ColorCount; ++entry) into.palette[entry] = paletteEntry(entry);
}

}  // namespace s2draw
