#pragma once
// Folder display/: the preview surface, its drawing modes and the terminal and off-screen outputs.
// It uses base/, format/, image/, platform/ and console/.
// The preview's display: a 320 x 200 surface of 8-bit colour indices shown through a palette of
// 256 six-bit colours, in place of the console's text while the graphics mode is on.
//
// The surface stores indices only; the display draws them in the palette's colours of the moment,
// so a changed entry recolours every pixel that holds it. Frames are drawn by a FramePacer on its
// own thread; plot only stores a byte. Every operation that can fail ends the run with error 5
// ("Illegal function call") at the caller's site, or error 7 ("Out of memory") where the display
// cannot get the memory for the graphics mode.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string_view>

#include "display/FrameOutput.h"
#include "display/FramePacer.h"
#include "display/Frame.h"
#include "display/Palette.h"

namespace s2draw {

class ConsoleOut;
class FatalError;

class PreviewSurface {
public:
    static constexpr int Width = SurfaceWidth;
    static constexpr int Height = SurfaceHeight;
    static constexpr std::chrono::milliseconds FrameInterval{50};

    // The frames are paced by clock: tests give one that moves only when they move it.
    PreviewSurface(ConsoleOut& console, FatalError& fatal, std::unique_ptr<FrameOutput> display,
                   std::chrono::milliseconds frameInterval = FrameInterval, PacingClock& clock = steadyPacingClock());
    ~PreviewSurface();
    PreviewSurface(const PreviewSurface&) = delete;
    PreviewSurface& operator=(const PreviewSurface&) = delete;

    // Hands FatalError the display's end steps: the last frame drawn before a report (so that the
    // report stays readable on the graphics screen until the pause's key), and the text mode back
    // when the run ends in graphics mode.
    void handEndSteps();

    // A cleared surface in the default palette; error 5 when the display cannot show it.
    void enterGraphicsMode(std::source_location where = std::source_location::current());
    // Sets one entry from its packed value; KeepEntry (-1) leaves it as it is.
    void setPalette(int entry, std::int32_t value,
                    std::source_location where = std::source_location::current());
    // Rounds x and y to the nearest whole numbers (halves to even) and sets that pixel; a point
    // outside the surface is dropped silently. Error 5 in text mode.
    void plot(float x, float y, int index, std::source_location where = std::source_location::current());
    // Back to the text screen, cleared; nothing at all happens in text mode.
    void enterTextMode();
    // Draws the last frame and stops redrawing; the graphics screen stays.
    void settle();
    // A moment where the caller can draw a frame, for when no drawing thread could be started
    // (FramePacer::drawIfDue); with the thread, nothing.
    void drawIfDue() { pacer_.drawIfDue(); }

    bool inGraphicsMode() const { return graphics_; }
    // The graphics mode is on and a person can see it on a terminal.
    bool shownOnTerminal() const { return graphics_ && display_->shownOnTerminal(); }
    // One line of text below the picture on the graphics screen, drawn at once with the latest
    // state of the surface.
    void showCaption(std::string_view text);
    std::uint8_t pixel(int x, int y) const;
    Rgb paletteEntry(int entry) const;  // 6-bit components
    Frame frame() const;
    // Frames the display has been given since the graphics mode began.
    int framesDrawn() const { return pacer_.framesDrawn(); }

private:
    bool openDisplay(std::source_location where);
    void takeSnapshot(Frame& into) const;

    ConsoleOut& console_;
    FatalError& fatal_;
    std::unique_ptr<FrameOutput> display_;
    bool graphics_ = false;
    // Written by the converter's thread, read by the drawing thread: relaxed single-byte stores,
    // which cost what a plain store costs.
    std::array<std::atomic<std::uint8_t>, SurfacePixels> pixels_{};
    std::array<std::atomic<std::uint32_t>, ColorCount> palette_{};  // packed values
    FramePacer pacer_;
};

}  // namespace s2draw
