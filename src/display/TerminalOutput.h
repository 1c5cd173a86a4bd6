#pragma once
// The preview on a terminal: the alternate screen, the picture drawn in the best mode the terminal
// offers, redrawn when the terminal changes size.
//
// Sequences sent: ESC [?1049h and ESC [?25l on entering (the alternate screen, no cursor),
// ESC [0;48;5;16m ESC [2J to blank it black (ESC [0;40m with 16 colours) on entering and after a
// resize, ESC [row;colH to place the picture, the picture itself
// (sixel DCS, kitty APC, or SGR colours and block symbols), ESC [0m and ESC [H after it; on
// leaving ESC \ (ends a picture cut short), ESC _Ga=d ESC \ (kitty only: deletes the images),
// ESC [0m ESC [?1049l ESC [2J ESC [H ESC [?25h. Asked once on entering: ESC [c (device
// attributes: sixel?), and for sixel, where the terminal does not tell its pixel size with its
// window size, ESC [16t (the character cell's size in pixels).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/FrameOutput.h"
#include "display/DrawingMode.h"
#include "display/PictureBox.h"
#include "display/PictureEncoder.h"

namespace s2draw {

// What the display needs of its terminal.
class TerminalLink {
public:
    virtual ~TerminalLink() = default;
    virtual void write(std::string_view bytes) = 0;
    // Called from the drawing thread too.
    virtual ScreenGeometry geometry() = 0;
    // Sends a query and returns the reply (ESC ... one of finalBytes), or nothing when none came
    // in time.
    virtual std::optional<std::string> ask(std::string_view request, std::string_view finalBytes) = 0;
    // The alternate screen is shown (between open and close): a stop and continue take it back.
    virtual void graphicsShown(bool) {}
};

class TerminalOutput final : public FrameOutput {
public:
    // Without a forced mode, the mode is chosen on the first open.
    TerminalOutput(std::unique_ptr<TerminalLink> link, PreviewEnvironment environment,
                    std::optional<DrawingMode> forced = std::nullopt);

    bool open() override;
    void draw(const Frame& frame) override;
    bool needsRedraw() override;
    void settle() override;
    void close() override;

    std::optional<DrawingMode> mode() const { return mode_; }

private:
    std::string_view blank() const;
    ScreenGeometry measure();

    std::unique_ptr<TerminalLink> link_;
    PreviewEnvironment environment_;
    std::optional<DrawingMode> mode_;
    std::unique_ptr<PictureEncoder> encoder_;
    std::optional<ScreenGeometry> drawnFor_;  // the size that the screen was last drawn for
    std::optional<std::pair<int, int>> cellPixels_;  // width, height from ESC [16t
    std::string buffer_;                      // one frame, written with one call
    unsigned seenContinuations_ = 0;          // after a stop the screen is drawn again whole
};

}  // namespace s2draw
