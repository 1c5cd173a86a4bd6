#pragma once
// What shows the preview surface: the terminal, or nothing at all when there is no terminal.
#include <string_view>

#include "display/Frame.h"

namespace s2draw {

class FrameOutput {
public:
    virtual ~FrameOutput() = default;

    // Switches to the graphics screen, all black, as a cleared surface in the default palette
    // shows. False, with nothing changed, when this display cannot show the graphics mode.
    virtual bool open() = 0;
    // Shows a frame. Called from the drawing thread between open and close, never concurrently.
    virtual void draw(const Frame& frame) = 0;
    // True when the display needs the last frame drawn again (its size changed).
    virtual bool needsRedraw() { return false; }
    // Ends an unfinished frame and leaves the cursor where console text starts (top-left), so that
    // a report written next shows on the graphics screen.
    virtual void settle() {}
    // Back to the text screen, cleared, with the cursor at the top-left.
    virtual void close() = 0;
    // Whether a person can see the frames (a terminal), so that holding the picture makes sense.
    virtual bool shownOnTerminal() const { return false; }
    // A line of text on the graphics screen below the picture, kept through redraws; empty: none.
    virtual void setCaption(std::string_view) {}
};

// Keeps nothing but the surface itself: a run without any terminal completes as scripts expect.
class OffScreenOutput final : public FrameOutput {
public:
    bool open() override { return true; }
    void draw(const Frame&) override {}
    void close() override {}
};

}  // namespace s2draw
