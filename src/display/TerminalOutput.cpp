#include "display/TerminalOutput.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "display/TextColumns.h"
#include "display/modes/DrawingStyle.h"
#include "platform/StopWait.h"
#include "platform/TerminalSequences.h"

namespace s2draw {

namespace {

constexpr int SmallCellWidth = 6;
constexpr int SmallCellHeight = 12;

const std::string EnterGraphics = std::string(sequence::EnterAlternateScreen) + std::string(sequence::HideCursor);
const std::string EndPicture = std::string(sequence::ResetColours) + std::string(sequence::Home);
constexpr std::string_view EndCutSequence = sequence::StringTerminator;
constexpr std::string_view LeaveGraphics = sequence::LeaveGraphics;
constexpr std::string_view EraseRestOfRow = sequence::EraseRestOfRow;

}  // namespace

TerminalOutput::TerminalOutput(std::unique_ptr<TerminalLink> link, PreviewEnvironment environment,
                                 std::optional<DrawingMode> forced)
    : link_(std::move(link)), environment_(std::move(environment)), mode_(forced) {}

// Piece by piece: nothing is allocated on the way out.
TerminalOutput::~TerminalOutput() {
    if (!opened_) return;
    link_->write(EndCutSequence);
    if (mode_) link_->write(drawingStyle(*mode_).onLeave);
    link_->write(LeaveGraphics);
    link_->graphicsShown(false);
}

bool TerminalOutput::open() {
    if (!canShowGraphics(environment_)) return false;
    if (!mode_) {
        // tmux drops passthrough images, so its answer does not matter.
        const auto attributes = environment_.underTmux ? std::nullopt : link_->ask(sequence::AskDeviceAttributes, "c");
        mode_ = chooseDrawingMode(environment_, attributes);
    }
    if (drawingStyle(*mode_).needsCellPixels && !cellPixels_ && link_->geometry().cellWidth <= 0) {
        // A sixel picture is sized in pixels: one sized for the wrong cells could run past the
        // bottom and scroll the screen. Without an answer, cells are taken as small ones.
        cellPixels_ = {SmallCellWidth, SmallCellHeight};
        int height = 0;
        int width = 0;
        if (const auto reply = link_->ask(sequence::AskCellSize, "t");
            reply && std::sscanf(reply->c_str(), "\x1b[6;%d;%dt", &height, &width) == 2 && width > 0 &&
            height > 0) {
            cellPixels_ = {width, height};
        }
    }
    link_->graphicsShown(true);
    opened_ = true;
    seenContinuations_ = continuations();
    link_->write(EnterGraphics + blank());
    drawnFor_ = measure();  // a black screen of this size is what the surface shows now
    drawnBox_.reset();
    return true;
}

ScreenGeometry TerminalOutput::measure() {
    ScreenGeometry screen = link_->geometry();
    if (screen.cellWidth <= 0 && cellPixels_) {
        screen.cellWidth = cellPixels_->first;
        screen.cellHeight = cellPixels_->second;
    }
    return screen;
}

void TerminalOutput::draw(const Frame& frame) {
    const ScreenGeometry screen = measure();
    const Colours colours = widenPalette(frame.palette);
    const Picture picture = pictureOf(frame, colours);
    std::string caption;
    {
        std::lock_guard lock(captionMutex_);
        caption = caption_;
        captionShown_ = true;
    }
    if (caption.empty()) {
        compose(screen, &picture, fitPicture(screen, *mode_), nullptr);
        return;
    }
    const PictureBox box = boxAboveCaption(screen);
    const int length = textColumns(caption);
    const TextRow text{std::min(box.top + box.rows, screen.rows - 1), std::max(0, (screen.columns - length) / 2),
                       caption, false};
    compose(screen, &picture, box, &text);
}

// A picture that takes every row leaves none for the caption: it is made a row smaller instead, so
// that the caption shows in a row of its own whatever the mode (text over an image would hide, or
// be hidden by, its pixels there). Only a screen of one row gets the caption over the picture.
PictureBox TerminalOutput::boxAboveCaption(const ScreenGeometry& screen) const {
    const PictureBox box = fitPicture(screen, *mode_);
    if (box.top + box.rows < screen.rows || screen.rows < 2) return box;
    ScreenGeometry above = screen;
    --above.rows;
    return fitPicture(above, *mode_);
}

void TerminalOutput::show(const Picture* picture, const PictureBox& box, std::string_view statusRow) {
    const ScreenGeometry screen = measure();
    const TextRow text{screen.rows - 1, 0, statusRow, true};
    compose(screen, picture, box, &text);
}

void TerminalOutput::compose(const ScreenGeometry& screen, const Picture* picture, const PictureBox& box,
                             const TextRow* text) {
    // Made on the first picture (on the drawing thread for the preview): setting up libchafa takes
    // milliseconds that the walk need not wait for.
    const DrawingStyle& style = drawingStyle(*mode_);
    if (!encoder_) encoder_ = style.makeEncoder(environment_);
    buffer_.clear();
    const unsigned continued = continuations();
    // The old picture may lie outside the new box; after a stop the shell may have written.
    if (drawnFor_ != screen || (drawnBox_ && *drawnBox_ != box) || !picture || continued != seenContinuations_) {
        buffer_ += blank();
    }
    seenContinuations_ = continued;
    if (picture) {
        buffer_ += style.beforePicture;
        buffer_ += "\x1b[" + std::to_string(box.top + 1) + ";" + std::to_string(box.left + 1) + "H";
        encoder_->encode(*picture, box, buffer_);
    }
    if (text) {
        buffer_ += "\x1b[" + std::to_string(text->row + 1) + ";" + std::to_string(text->column + 1) + "H";
        buffer_ += style.text;
        // Cut to the row, so that the terminal never wraps it onto the next one (or scrolls). A row
        // that is full has no rest to clear: the erase would take its last character, where the
        // cursor waits.
        const int room = screen.columns - text->column;
        const std::string_view shown = leadingColumns(text->text, room);
        buffer_ += shown;
        if (text->clearRest && textColumns(shown) < room) buffer_ += EraseRestOfRow;
    }
    buffer_ += EndPicture;
    link_->write(buffer_);
    drawnFor_ = screen;
    drawnBox_ = box;
}

std::string TerminalOutput::blank() const {
    return std::string(drawingStyle(*mode_).background) + std::string(sequence::ClearScreen);
}

bool TerminalOutput::needsRedraw() {
    {
        std::lock_guard lock(captionMutex_);
        if (!captionShown_) return true;
    }
    return drawnFor_ && (*drawnFor_ != measure() || continuations() != seenContinuations_);
}

void TerminalOutput::setCaption(std::string_view text) {
    std::lock_guard lock(captionMutex_);
    if (caption_ == text) return;
    caption_ = text;
    captionShown_ = false;
}

void TerminalOutput::settle() {
    link_->write(std::string(EndCutSequence) + std::string(EndPicture));
}

void TerminalOutput::close() {
    std::string bytes(EndCutSequence);
    if (mode_) bytes += drawingStyle(*mode_).onLeave;
    bytes += LeaveGraphics;
    link_->graphicsShown(false);
    link_->write(bytes);
    opened_ = false;
    drawnFor_.reset();
    drawnBox_.reset();
}

}  // namespace s2draw
