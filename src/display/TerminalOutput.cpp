#include "display/TerminalOutput.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/StopWait.h"
#include "platform/TerminalSequences.h"

namespace s2draw {

namespace {

constexpr int SmallCellWidth = 6;
constexpr int SmallCellHeight = 12;

const std::string EnterGraphics = std::string(sequence::EnterAlternateScreen) + std::string(sequence::HideCursor);
const std::string BlankBlack = std::string(sequence::BlackBackground) + std::string(sequence::ClearScreen);
const std::string BlankBlack16 = std::string(sequence::BlackBackground16) + std::string(sequence::ClearScreen);
const std::string EndPicture = std::string(sequence::ResetColours) + std::string(sequence::Home);
constexpr std::string_view EndCutSequence = sequence::StringTerminator;
constexpr std::string_view DeleteKittyImages = sequence::DeleteKittyImages;
constexpr std::string_view LeaveGraphics = sequence::LeaveGraphics;

}  // namespace

TerminalOutput::TerminalOutput(std::unique_ptr<TerminalLink> link, PreviewEnvironment environment,
                                 std::optional<DrawingMode> forced)
    : link_(std::move(link)), environment_(std::move(environment)), mode_(forced) {}

bool TerminalOutput::open() {
    if (!canShowGraphics(environment_)) return false;
    if (!mode_) {
        // tmux drops passthrough images, so its answer does not matter.
        const auto attributes = environment_.underTmux ? std::nullopt : link_->ask(sequence::AskDeviceAttributes, "c");
        mode_ = chooseDrawingMode(environment_, attributes);
    }
    if (*mode_ == DrawingMode::Sixel && !cellPixels_ && link_->geometry().cellWidth <= 0) {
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
    seenContinuations_ = continuations();
    link_->write(std::string(EnterGraphics) + std::string(blank()));
    drawnFor_ = measure();  // a black screen of this size is what the surface shows now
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
    // Made on the first frame, on the drawing thread: setting up libchafa takes milliseconds
    // that the walk need not wait for.
    if (!encoder_) encoder_ = makePictureEncoder(*mode_, environment_);
    const ScreenGeometry screen = measure();
    buffer_.clear();
    const unsigned continued = continuations();
    // The old picture may lie outside the new box; after a stop the shell may have written.
    if (drawnFor_ != screen || continued != seenContinuations_) buffer_ += blank();
    seenContinuations_ = continued;
    if (*mode_ == DrawingMode::Kitty) buffer_ += DeleteKittyImages;
    const PictureBox box = fitPicture(screen, *mode_);
    buffer_ += "\x1b[" + std::to_string(box.top + 1) + ";" + std::to_string(box.left + 1) + "H";
    encoder_->encode(frame, box, buffer_);
    buffer_ += EndPicture;
    link_->write(buffer_);
    drawnFor_ = screen;
}

std::string_view TerminalOutput::blank() const {
    return mode_ == DrawingMode::Symbols16 ? BlankBlack16 : BlankBlack;
}

bool TerminalOutput::needsRedraw() {
    return drawnFor_ && (*drawnFor_ != measure() || continuations() != seenContinuations_);
}

void TerminalOutput::settle() {
    link_->write(std::string(EndCutSequence) + std::string(EndPicture));
}

void TerminalOutput::close() {
    std::string bytes(EndCutSequence);
    if (mode_ == DrawingMode::Kitty) bytes += DeleteKittyImages;
    bytes += LeaveGraphics;
    link_->graphicsShown(false);
    link_->write(bytes);
    drawnFor_.reset();
}

}  // namespace s2draw
