// What the preview costs: one frame in each drawing mode at two terminal sizes, and plot
// throughput over a whole walk of 262,144 plots (headless, and with a terminal display drawing
// frames into a discarding link meanwhile).
//
//   build/bench/bench_preview [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console/ConsoleOut.h"
#include "display/PreviewSurface.h"
#include "display/TerminalOutput.h"
#include "base/FatalError.h"

using namespace s2draw;
using Clock = std::chrono::steady_clock;

namespace {

// Times the encoding of frames and the plotting of pixels separately. benchFrames draws one fixed
// picture straight through a TerminalOutput, with no surface involved; benchPlots drives a
// PreviewSurface, first over an OffScreenOutput and then over a terminal display. The terminal
// displays write to a DiscardLink, which adds up the bytes and drops them, so no real terminal's
// speed enters the figures. Reported walk and frame times are medians.
struct Discard final : ByteSink {
    void write(std::string_view) override {}
};

class DiscardLink final : public TerminalLink {
public:
    // The counter stays with the caller, who can still read it once the link has been moved into a
    // display. It must outlive that display, so callers declare it first.
    DiscardLink(ScreenGeometry geometry, std::size_t& bytes) : geometry_(geometry), bytes_(bytes) {}
    void write(std::string_view bytes) override { bytes_ += bytes.size(); }
    ScreenGeometry geometry() override { return geometry_; }
    std::optional<std::string> ask(std::string_view, std::string_view) override { return std::nullopt; }

private:
    ScreenGeometry geometry_;
    std::size_t& bytes_;
};

// A picture with detail everywhere, as a screen file's tiles give: no mode gets an easy frame.
Frame sampleFrame() {
    Frame frame;
    for (int entry = 0; entry < ColorCount; ++entry) {
        // Each part stays within 0 to 63: entry 100 gives 36, 44 and 38.
        frame.palette[entry] = {static_cast<std::uint8_t>(entry % 64), static_cast<std::uint8_t>((entry * 3) % 64),
                                static_cast<std::uint8_t>(63 - entry / 4)};
    }
    for (int y = 0; y < SurfaceHeight; ++y) {
        for (int x = 0; x < SurfaceWidth; ++x) {
            // The two divided terms are constant within an 8 x 8 tile, while x ^ y varies from
            // pixel to pixel: x = 9, y = 16 gives 7 + 26 + 25 = 58.
            frame.pixels[x + SurfaceWidth * y] = static_cast<std::uint8_t>((x / 8 * 7 + y / 8 * 13 + (x ^ y)) & 255);
        }
    }
    return frame;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's order is kept. An even count yields the upper of the two
// middle values, 3 for {1, 2, 3, 4}. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void benchFrames(int repetitions) {
    const Frame frame = sampleFrame();
    struct Size {
        // The geometry gives rows before columns, the reverse of the printed name.
        const char* name;
        ScreenGeometry geometry;
    } sizes[] = {{"80x25 cells of 10x20", {25, 80, 10, 20}}, {"200x60 cells of 10x20", {60, 200, 10, 20}}};
    const DrawingMode modes[] = {DrawingMode::Sixel, DrawingMode::SymbolsTrueColour, DrawingMode::Symbols256,
                                 DrawingMode::Kitty};
    std::printf("%-24s %-22s %12s %12s\n", "terminal", "mode", "ms/frame", "KB/frame");
    for (const Size& size : sizes) {
        for (DrawingMode mode : modes) {
            PreviewEnvironment environment{"xterm-256color", false, {"TERM=xterm-256color"}};
            std::size_t bytes = 0;
            TerminalOutput display(std::make_unique<DiscardLink>(size.geometry, bytes), environment, mode);
            display.open();
            display.draw(frame);  // the first frame sets up the encoder
            std::vector<double> times;
            // Drops the first frame's bytes, so that the average below covers just the timed
            // frames.
            bytes = 0;
            for (int i = 0; i < repetitions; ++i) {
                const auto start = Clock::now();
                display.draw(frame);
                times.push_back(millisecondsSince(start));
            }
            std::printf("%-24s %-22s %12.2f %12.1f\n", size.name, std::string(drawingModeName(mode)).c_str(),
                        median(times), static_cast<double>(bytes) / repetitions / 1024.0);
        }
    }
}

// The walk's plots in the walk's order: 64 rows of 64 tiles of 8 x 8 pixels, one place down and right.
double walkMilliseconds(PreviewSurface& surface, int shade = 0) {
    const auto start = Clock::now();
    for (int tileRow = 0; tileRow < 64; ++tileRow) {
        for (int tileColumn = 0; tileColumn < 64; ++tileColumn) {
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const int px = tileColumn * 8 + x;
                    const int py = tileRow * 8 + y;
                    // Plot positions are 1-based, from (1, 1) to (512, 512). A shade that differs
                    // by one changes every pixel's value: px = 3, py = 5 gives 6 with shade 0 and
                    // 7 with shade 1.
                    surface.plot(static_cast<float>(px + 1), static_cast<float>(py + 1), (px ^ py ^ shade) & 255);
                }
            }
        }
    }
    return millisecondsSince(start);
}

void benchPlots(int repetitions) {
    Discard discard;
    ConsoleOut console(ConsoleOut::Setup::redirectedTo(discard));
    FatalError fatal(console);

    std::vector<double> headless;
    {
        PreviewSurface surface(console, fatal, std::make_unique<OffScreenOutput>());
        surface.enterGraphicsMode();
        // The shade stays 0 here, so every headless walk plots the same values.
        for (int i = 0; i < repetitions; ++i) headless.push_back(walkMilliseconds(surface));
        surface.enterTextMode();
    }
    // Milliseconds times 1e6 are nanoseconds: a walk of 2.62144 ms comes to 10 ns per plot.
    std::printf("\nwalk of 262,144 plots, headless: %.3f ms (%.1f ns/plot)\n", median(headless),
                median(headless) * 1e6 / 262144);

    for (DrawingMode mode : {DrawingMode::Sixel, DrawingMode::SymbolsTrueColour}) {
        std::size_t bytes = 0;
        PreviewEnvironment environment{"xterm-256color", false, {"TERM=xterm-256color"}};
        auto display = std::make_unique<TerminalOutput>(std::make_unique<DiscardLink>(ScreenGeometry{60, 200, 10, 20}, bytes),
                                                         environment, mode);
        PreviewSurface surface(console, fatal, std::move(display), std::chrono::milliseconds(1));
        surface.enterGraphicsMode();
        // Walks for half a second at least, each one changing every pixel, so that frames are drawn
        // all the while.
        std::vector<double> drawing;
        const auto start = Clock::now();
        // Both conditions must be met to stop: at 2 ms a walk, 20 repetitions take only 40 ms, and
        // the loop goes on to about 250 walks.
        while (static_cast<int>(drawing.size()) < repetitions || millisecondsSince(start) < 500) {
            drawing.push_back(walkMilliseconds(surface, static_cast<int>(drawing.size())));  // new content each time
        }
        // Frames and elapsed time are taken before text mode is entered, so leaving the graphics
        // screen counts in neither.
        const int frames = surface.framesDrawn();
        const double total = millisecondsSince(start);
        surface.enterTextMode();
        std::printf("walk while frames are drawn (%s, 200x60, back to back): %.3f ms; %d frames in %.0f ms\n",
                    std::string(drawingModeName(mode)).c_str(), median(drawing), frames, total);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // At least 1, even for text that atoi turns into 0: the medians need a sample and the KB
    // average divides by this.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    benchFrames(repetitions);
    benchPlots(repetitions);
    return 0;
}
