#pragma once
// The preview on a terminal: the alternate screen, the picture drawn in the best mode the terminal
// offers, redrawn when the terminal changes size.
//
// Sequences sent: ESC [?1049h and ESC [?25l on entering (the alternate screen, no cursor),
// the mode's black and ESC [2J to blank it (ESC [0;48;5;16m, or ESC [0;40m with 16 colours) on
// entering and when the picture's box changes (a resize), the mode's sequence before a picture
// (kitty: ESC _Ga=d ESC \, deleting the last image), ESC [row;colH to place the picture, the
// picture itself (sixel DCS, kitty APC, or SGR colours and block symbols), a line of text where
// there is one (ESC [row;colH, the mode's text colours, the text, ESC [K for a status row),
// ESC [0m and ESC [H after it; on leaving ESC \ (ends a picture cut short), the mode's leaving
// sequence (kitty: ESC _Ga=d ESC \), ESC [0m ESC [?1049l ESC [2J ESC [H ESC [?25h. Asked once on
// entering: ESC [c (device attributes: sixel?), and for sixel, where the terminal does not tell
// its pixel size with its window size, ESC [16t (the character cell's size in pixels).
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "display/FrameOutput.h"
#include "display/modes/DrawingMode.h"
#include "display/PictureBox.h"
#include "display/Picture.h"
#include "display/modes/PictureEncoder.h"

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
    // Still open (a run that ends by an exception, out of memory): the text screen back.
    ~TerminalOutput() override;
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    bool open() override;
    void draw(const Frame& frame) override;
    bool needsRedraw() override;
    void settle() override;
    void close() override;
    bool shownOnTerminal() const override { return true; }
    // Centred on the row below the picture; a picture that takes every row is drawn a row smaller
    // while there is a caption.
    void setCaption(std::string_view text) override;

    // For a caller that places its own picture (the viewer): the picture in box (none: only the
    // black screen), and the text on the screen's last row, over its whole width.
    void show(const Picture* picture, const PictureBox& box, std::string_view statusRow);

    // Known once open has chosen it.
    std::optional<DrawingMode> mode() const { return mode_; }
    // The terminal's size, with the cell's size in pixels where it was asked.
    ScreenGeometry measure();

private:
    struct TextRow {
        int row = 0;
        int column = 0;
        std::string_view text;
        bool clearRest = false;
    };
    std::string blank() const;
    PictureBox boxAboveCaption(const ScreenGeometry& screen) const;
    void compose(const ScreenGeometry& screen, const Picture* picture, const PictureBox& box, const TextRow* text);

    std::unique_ptr<TerminalLink> link_;
    PreviewEnvironment environment_;
    std::optional<DrawingMode> mode_;
    std::unique_ptr<PictureEncoder> encoder_;
    bool opened_ = false;                     // between open and close
    std::optional<ScreenGeometry> drawnFor_;  // the size that the screen was last drawn for
    std::optional<PictureBox> drawnBox_;      // the box of the last picture
    std::mutex captionMutex_;                 // the caption is set while the drawing thread runs
    std::string caption_;
    bool captionShown_ = true;                // the last frame drawn shows the caption of now
    std::optional<std::pair<int, int>> cellPixels_;  // width, height from ESC [16t
    std::string buffer_;                      // one frame, written with one call
    unsigned seenContinuations_ = 0;          // after a stop the screen is drawn again whole
};

}  // namespace s2draw
