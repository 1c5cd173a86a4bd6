#include "view/Viewer.h"

#include <cstdint>
#include <new>
#include <utility>

#include "base/StopRequest.h"
#include "console/TerminalKeys.h"
#include "display/FrameOutputChoice.h"
#include "display/Picture.h"
#include "display/modes/DrawingStyle.h"
#include "platform/Signals.h"
#include "platform/StopWait.h"
#include "view/Inspector.h"
#include "view/ViewLayout.h"

namespace s2draw {

namespace {

// How often a wait for a key looks whether a file read on its thread is done.
constexpr int LoadCheckMs = 50;

Colours grayLevels() {
    Colours grays;
    for (int index = 0; index < ColorCount; ++index) {
        const auto level = static_cast<std::uint8_t>(index);
        grays[index] = {level, level, level};
    }
    return grays;
}

enum class Action { None, Quit, ZoomIn, ZoomOut, Left, Right, Up, Down, Next, Previous, Colours, Inspect, Shade };

Action actionFor(const Key& key) {
    switch (key.name) {
        case KeyName::Left: return Action::Left;
        case KeyName::Right: return Action::Right;
        case KeyName::Up: return Action::Up;
        case KeyName::Down: return Action::Down;
        case KeyName::PageDown: return Action::Next;
        case KeyName::PageUp: return Action::Previous;
        case KeyName::Character: break;
        default: return Action::None;
    }
    switch (key.byte) {
        case 'q': case 'Q': case 27: case 13: case 3: return Action::Quit;  // 3: Ctrl+C
        case '+': case '=': return Action::ZoomIn;
        case '-': case '_': return Action::ZoomOut;
        case 'h': return Action::Left;
        case 'l': return Action::Right;
        case 'k': return Action::Up;
        case 'j': return Action::Down;
        case 'n': return Action::Next;
        case 'p': return Action::Previous;
        case 'c': return Action::Colours;
        case 'i': return Action::Inspect;
        case 's': return Action::Shade;
        default: return Action::None;
    }
}

class Viewer {
public:
    Viewer(TerminalOutput& output, ViewerSettings settings, const ViewerServices& services)
        : output_(output), names_(std::move(settings.names)), gray_(settings.gray), services_(services) {}

    // Runs until a key ends it; returns the signal that ended it instead, or 0.
    int run(TerminalKeys& keys) {
        load();
        draw();
        for (;;) {
            const KeySource::Result got = keys.nextKey();
            if (const int signalNumber = pendingSignal()) return signalNumber;
            if (got.status == KeySource::Status::End) return 0;
            if (got.status == KeySource::Status::Interrupted) {
                if (loading_ && loading_->done()) {
                    std::swap(file_, loading_->shown());
                    loading_.reset();
                    draw();
                    continue;
                }
                // After a stop and fg the shell may have written over the screen: drawn again at once.
                if (!(output_.measure() == drawnFor_) || continuations() != drawnAfter_) draw();
                continue;
            }
            const Action action = actionFor(got.key);
            if (action == Action::Quit) return 0;
            if (act(action)) draw();
        }
    }

    // A file is being read on its thread: the wait for a key looks now and then whether it is done.
    bool loading() const { return loading_ != nullptr; }

private:
    // True when the screen must change.
    bool act(Action action) {
        const double stepX = layout_.sourceWidth / 4.0;
        const double stepY = layout_.sourceHeight / 4.0;
        switch (action) {
            case Action::ZoomIn:
                if (zoom_ == MaxZoom) return false;
                zoom_ *= 2;
                return true;
            case Action::ZoomOut:
                if (zoom_ == 1) return false;
                zoom_ /= 2;
                return true;
            // With the inspector on, the arrows move its cursor (the view follows it).
            case Action::Left: return inspector_.on() ? inspector_.move(-1, 0) : pan(-stepX, 0);
            case Action::Right: return inspector_.on() ? inspector_.move(1, 0) : pan(stepX, 0);
            case Action::Up: return inspector_.on() ? inspector_.move(0, -1) : pan(0, -stepY);
            case Action::Down: return inspector_.on() ? inspector_.move(0, 1) : pan(0, stepY);
            case Action::Next:
                if (current_ + 1 >= names_.size()) return false;
                ++current_;
                load();
                return true;
            case Action::Previous:
                if (current_ == 0) return false;
                --current_;
                load();
                return true;
            case Action::Colours:
                gray_ = !gray_;
                return true;
            case Action::Inspect:
                inspector_.toggle(layout_);
                return true;
            case Action::Shade:
                if (!inspector_.on()) return false;
                inspector_.nextShading();
                return true;
            case Action::None:
            case Action::Quit: return false;
        }
        return false;
    }

    // True when the part shown moved: at an edge, or in the fitted picture, nothing does.
    bool pan(double dx, double dy) {
        centreX_ += dx;
        centreY_ += dy;
        const ViewLayout moved = layoutView(output_.measure(), *output_.mode(), zoom_, centreX_, centreY_);
        return moved.sourceLeft != layout_.sourceLeft || moved.sourceTop != layout_.sourceTop;
    }

    void load() {
        loading_.reset();  // a load in progress ends here
        try {
            auto next = std::make_unique<FileLoad>(names_[current_], services_.read);
            if (!next->start()) {
                loading_ = std::move(next);
                return;
            }
            std::swap(file_, next->shown());
        } catch (const std::bad_alloc&) {
            file_->tiles.reset();
            file_->picture.reset();
            file_->state = ViewStatus::State::NoMemory;
        }
    }

    void draw() {
        drawnFor_ = output_.measure();
        drawnAfter_ = continuations();
        layout_ = layoutView(drawnFor_, *output_.mode(), zoom_, centreX_, centreY_);
        const bool inspecting = inspector_.on() && !loading_ && file_->shown();
        const bool image = drawingStyle(*output_.mode()).image;
        if (inspecting && inspector_.keepInSight(layout_, image, centreX_, centreY_)) {
            layout_ = layoutView(drawnFor_, *output_.mode(), zoom_, centreX_, centreY_);
        }
        const ViewStatus status = statusNow(inspecting);
        const std::string row = services_.statusRow(status);
        if (status.state != ViewStatus::State::Shown) {
            output_.show(nullptr, layout_.box, row);
            return;
        }
        Picture picture{file_->picture->indices.data() + layout_.sourceTop * ImageSide + layout_.sourceLeft,
                        layout_.sourceWidth, layout_.sourceHeight, ImageSide, gray_ ? &grays_ : &file_->colours};
        if (inspecting) picture = inspector_.mark(picture, layout_, image, *file_->tiles);
        try {
            output_.show(&picture, layout_.box, row);
        } catch (const std::bad_alloc&) {
            // The drawing could not get its memory: the row says so, and the keys still work (a
            // smaller window, another file, q).
            ViewStatus failed = status;
            failed.state = ViewStatus::State::NoMemory;
            output_.show(nullptr, layout_.box, services_.statusRow(failed));
        }
    }

    ViewStatus statusNow(bool inspecting) const {
        ViewStatus status;
        status.name = names_[current_];
        status.place = current_ + 1;
        status.count = names_.size();
        status.state = loading_ ? ViewStatus::State::Waiting : file_->state;
        status.reason = file_->reason;
        status.error = file_->error;
        status.zoom = zoom_;
        status.left = layout_.sourceLeft;
        status.top = layout_.sourceTop;
        status.gray = gray_;
        if (inspecting) status.tile = inspector_.status(*file_->tiles);
        status.columns = drawnFor_.columns;
        return status;
    }

    TerminalOutput& output_;
    std::vector<std::string> names_;
    bool gray_;
    const ViewerServices& services_;
    std::size_t current_ = 0;
    std::unique_ptr<ShownFile> file_ = std::make_unique<ShownFile>();
    const Colours grays_ = grayLevels();
    int zoom_ = 1;
    double centreX_ = ImageSide / 2.0;
    double centreY_ = ImageSide / 2.0;
    ViewLayout layout_;
    ScreenGeometry drawnFor_;
    unsigned drawnAfter_ = 0;  // the continuations after a stop when the screen was last drawn
    Inspector inspector_;
    std::unique_ptr<FileLoad> loading_;  // the file being read on its thread, if any
};

}  // namespace

ViewerTerminals openViewerTerminals() {
    ViewerTerminals terminals;
    terminals.screen = Terminal::attach(1);
    if (!terminals.screen) terminals.screen = Terminal::openControlling();
    terminals.keyboard = Terminal::attach(0);
    if (!terminals.keyboard) terminals.keyboard = Terminal::openControlling();
    return terminals;
}

int runViewer(ViewerTerminals& terminals, PreviewEnvironment environment, ViewerSettings settings,
              const ViewerServices& services) {
    Terminal& keyboard = *terminals.keyboard;
    keyboard.allowSuspend();  // Ctrl+Z stops the viewer, fg shows it again
    keyboard.enterRawMode();  // from here a crash puts the terminal right too
    // A change of the window's size ends a wait for a key as "interrupted", so that it is redrawn.
    keyboard.setWakeOnResize(true);
    std::unique_ptr<TerminalOutput> output =
        chooseTerminalOutput(*terminals.screen, keyboard, std::move(environment), settings.mode);
    int signalNumber = 0;
    if (output->open()) {
        Viewer viewer(*output, std::move(settings), services);
        // While a file is read on its thread, a wait for a key ends now and then as "interrupted",
        // so that the picture is shown soon after it has come.
        TerminalKeys keys(TerminalKeys::Keyboard{
            [&keyboard, &viewer](int timeoutMs) {
                if (timeoutMs >= 0 || !viewer.loading()) return keyboard.readByte(timeoutMs);
                const Terminal::ReadResult read = keyboard.readByte(LoadCheckMs);
                if (read.status == Terminal::ReadStatus::Timeout) {
                    return Terminal::ReadResult{Terminal::ReadStatus::Interrupted};
                }
                return read;
            },
            [&keyboard] { keyboard.discardInput(); },
            [&keyboard](bool isKey) { keyboard.setBreakIsKey(isKey); }});
        signalNumber = viewer.run(keys);
        output->close();
    }
    keyboard.restoreModes();
    return signalNumber;
}

}  // namespace s2draw
