#include "commands/ViewCommand.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "commands/CommandOptions.h"
#include "view/Inspector.h"
#include "commands/Messages.h"
#include "commands/PictureLoading.h"
#include "view/ViewLayout.h"
#include "base/StopRequest.h"
#include "console/TerminalKeys.h"
#include "display/modes/DrawingStyle.h"
#include "display/FrameOutputChoice.h"
#include "display/Picture.h"
#include "image/Color.h"
#include "format/ScreenPicture.h"
#include "platform/Signals.h"
#include "platform/StopWait.h"
#include "platform/InputFile.h"
#include "platform/Terminal.h"
#include "platform/WakeUp.h"

namespace s2draw {

namespace {

constexpr std::string_view NoMemoryToShow = "not enough memory to show it";
constexpr std::string_view WaitingForData = "waiting for data";
// How often a wait for a key looks whether a file read on its thread is done.
constexpr int LoadCheckMs = 50;

struct ShownFile {
    std::string problem;  // why it cannot be shown; empty when it can
    ScreenPicture picture;
    Colours colours{};
    std::optional<TileSharing> tiles;  // which tiles share pattern bytes, for the inspector
};

// The file read as every command reads it, and the colours as the preview shows them. A file that
// cannot get the memory for its reading shows that, as any other file that cannot be shown.
void loadFile(InputFile& file, ShownFile& shown) {
    shown.tiles.reset();
    try {
        ScreenAreas areas;
        shown.problem = loadPicture(file, areas, shown.picture);
        if (!shown.problem.empty()) return;
        shown.tiles.emplace(readTileSharing(areas));
    } catch (const std::bad_alloc&) {
        shown.tiles.reset();
        shown.problem = NoMemoryToShow;
        return;
    }
    for (int colour = 0; colour < ColorCount; ++colour) {
        shown.colours[colour] = widenDisplayColor(displayColor(shown.picture.colors[colour]));
    }
}

// The reading of one file for the viewer. A regular file is read at once. Anything else (a named
// pipe, a terminal, a device) may wait for its writer, so it is read on a thread of its own while
// the keys keep working; ending the load (another file, q, a stop request) ends that wait at once,
// as the thread's waits end at the cancel's ring.
class FileLoad {
public:
    explicit FileLoad(const std::string& name) : file_(name, &cancel_) {}
    ~FileLoad() {
        cancel_.ring();
        if (thread_.joinable()) thread_.join();
    }
    FileLoad(const FileLoad&) = delete;
    FileLoad& operator=(const FileLoad&) = delete;

    // Reads the file here when it can be read at once, or starts its thread: true when it is read.
    bool start() {
        if (!file_.isStream()) {
            loadFile(file_, *shown_);
            return true;
        }
        try {
            thread_ = std::thread([this] {
                loadFile(file_, *shown_);
                done_.store(true);
            });
        } catch (const std::system_error& error) {
            shown_->problem = systemReason(error.code().value());
            return true;
        }
        return false;
    }

    bool done() const { return done_.load(); }
    // What was read, once start() or done() says so.
    std::unique_ptr<ShownFile>& shown() { return shown_; }

private:
    WakeUp cancel_;
    InputFile file_;
    std::unique_ptr<ShownFile> shown_ = std::make_unique<ShownFile>();  // 256 KB: kept off the stack
    std::atomic<bool> done_{false};
    std::thread thread_;
};

Colours grayLevels() {
    Colours grays;
    for (int index = 0; index < PaletteSize; ++index) {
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
    Viewer(TerminalOutput& output, std::vector<std::string> names, bool gray)
        : output_(output), names_(std::move(names)), gray_(gray) {}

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
                inspector_.toggleShading();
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

public:
    // A file is being read on its thread: the wait for a key looks now and then whether it is done.
    bool loading() const { return loading_ != nullptr; }

private:
    void load() {
        loading_.reset();  // a load in progress ends here
        try {
            auto next = std::make_unique<FileLoad>(names_[current_]);
            if (!next->start()) {
                loading_ = std::move(next);
                return;
            }
            std::swap(file_, next->shown());
        } catch (const std::bad_alloc&) {
            file_->tiles.reset();
            file_->problem = NoMemoryToShow;
        }
    }

    void draw() {
        drawnFor_ = output_.measure();
        drawnAfter_ = continuations();
        layout_ = layoutView(drawnFor_, *output_.mode(), zoom_, centreX_, centreY_);
        const bool inspecting = inspector_.on() && !loading_ && file_->problem.empty();
        const bool image = drawingStyle(*output_.mode()).image;
        if (inspecting && inspector_.keepInSight(layout_, image, centreX_, centreY_)) {
            layout_ = layoutView(drawnFor_, *output_.mode(), zoom_, centreX_, centreY_);
        }
        std::string status = quotedName(names_[current_]) + "  [" + std::to_string(current_ + 1) + "/" +
                             std::to_string(names_.size()) + "]  ";
        if (loading_ || !file_->problem.empty()) {
            status += (loading_ ? std::string(WaitingForData) : file_->problem) + "  n/p file  q quit";
            output_.show(nullptr, layout_.box, status);
            return;
        }
        if (inspecting) status += inspector_.status(*file_->tiles);
        status += "zoom " + std::to_string(zoom_) + "x";
        if (zoom_ > 1) status += " at " + std::to_string(layout_.sourceLeft) + "," + std::to_string(layout_.sourceTop);
        status += std::string("  ") + (gray_ ? "indices" : "colour") +
                  "  q quit  +/- zoom  " + (inspecting ? "arrows move tile  s shade shared  i end tiles"
                                                       : "arrows pan  i tiles") +
                  "  n/p file  c " + (gray_ ? "colour" : "gray");
        Picture picture{file_->picture.indices.data() + layout_.sourceTop * ImageSide + layout_.sourceLeft,
                              layout_.sourceWidth, layout_.sourceHeight, ImageSide,
                              gray_ ? &grays_ : &file_->colours};
        if (inspecting) picture = inspector_.mark(picture, layout_, image, *file_->tiles);
        output_.show(&picture, layout_.box, status);
    }

    TerminalOutput& output_;
    std::vector<std::string> names_;
    bool gray_;
    std::size_t current_ = 0;
    std::unique_ptr<ShownFile> file_ = std::make_unique<ShownFile>();  // 256 KB: kept off the stack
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

constexpr const char* CommandName = "s2draw view";

int refuse(const std::string& reason) {
    std::fprintf(stderr, "s2draw: %s\n", reason.c_str());
    return 1;
}

struct Options {
    std::vector<std::string> names;
    bool gray = false;
    std::optional<DrawingMode> mode;  // none: the best that the terminal offers
};

// The options as given, or the exit status when the command ends here (help, a usage error).
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
    CLI::App app{"Shows the whole 512 x 512 image of each screen file on the terminal.", CommandName};
    std::string modeName;
    app.add_option("FILE", options.names, "screen files to show, one after the other")->required();
    app.add_flag("-g,--gray", options.gray, "start with the colour indices shown as gray levels");
    app.add_option("-m,--mode", modeName,
                   "draw in this mode, not the best that the terminal offers: sixel, kitty, symbols (true "
                   "colour), symbols256, symbols16");
    app.footer("Keys: q Esc Enter end; + - zoom; arrows or h j k l pan; n p (PgDn PgUp) next and previous file;\n"
               "c colour or the indices as gray levels; Ctrl+Z suspend (fg shows the picture again);\n"
               "i the tile inspector (then arrows or h j k l move its cursor by a tile, s shades the tiles\n"
               "that share pattern bytes).");
    if (const auto status = parseCommandOptions(app, argc, argv)) return status;
    if (!modeName.empty()) {
        options.mode = drawingModeForKey(modeName);
        if (!options.mode) {
            return usageError(CommandName, "no drawing mode " + quotedWord(modeName) +
                                               " (sixel, kitty, symbols, symbols256, symbols16)");
        }
    }
    return std::nullopt;
}

struct Terminals {
    std::unique_ptr<Terminal> screen;
    std::unique_ptr<Terminal> keyboard;
};

// The screen is standard output's terminal, or the controlling one; the keys come from standard
// input's terminal, or the controlling one. Either is null when there is none.
Terminals openTerminals() {
    Terminals terminals;
    terminals.screen = Terminal::attach(1);
    if (!terminals.screen) terminals.screen = Terminal::openControlling();
    terminals.keyboard = Terminal::attach(0);
    if (!terminals.keyboard) terminals.keyboard = Terminal::openControlling();
    return terminals;
}

// Shows the files until a key or a signal ends it; returns the signal's number, or 0.
int showFiles(Terminals& terminals, PreviewEnvironment environment, Options options) {
    Terminal& keyboard = *terminals.keyboard;
    keyboard.allowSuspend();  // Ctrl+Z stops the viewer, fg shows it again
    keyboard.enterRawMode();  // from here a crash puts the terminal right too
    // A change of the window's size ends a wait for a key as "interrupted", so that it is redrawn.
    keyboard.setWakeOnResize(true);
    std::unique_ptr<TerminalOutput> output =
        chooseTerminalOutput(*terminals.screen, keyboard, std::move(environment), options.mode);
    int signalNumber = 0;
    if (output->open()) {
        Viewer viewer(*output, std::move(options.names), options.gray);
        // While a file is read on its thread, a wait for a key ends now and then as "interrupted",
        // so that the picture is shown soon after it has come.
        TerminalKeys keys(TerminalKeys::Keyboard{
            [&keyboard, &viewer](int timeoutMs) {
                if (timeoutMs >= 0 || !viewer.loading()) return keyboard.readByte(timeoutMs);
                const Terminal::ReadResult read = keyboard.readByte(LoadCheckMs);
                if (read.status == Terminal::ReadStatus::Timeout) return Terminal::ReadResult{Terminal::ReadStatus::Interrupted};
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

}  // namespace

int runViewCommand(int argc, char** argv) {
    Options options;
    if (const auto status = parseOptions(argc, argv, options)) return *status;
    Terminals terminals = openTerminals();
    if (!terminals.screen || !terminals.keyboard) return refuse("view needs a terminal, and there is none");
    PreviewEnvironment environment = PreviewEnvironment::fromProcess();
    if (!canShowGraphics(environment)) {
        return refuse("this terminal cannot show pictures (TERM is unset, empty or dumb)");
    }
    if (const int signalNumber = showFiles(terminals, std::move(environment), std::move(options))) {
        dieOfSignal(signalNumber);
    }
    return 0;
}

}  // namespace s2draw
