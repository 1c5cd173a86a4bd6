// The surface's own rules: modes, palette values, plotting, and how frames reach the display.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "console/ConsoleOut.h"
#include "display/PreviewSurface.h"
#include "base/FatalError.h"
#include "support/ManualClock.h"
#include "support/WaitUntil.h"

namespace s2draw::test {

namespace {

using namespace std::chrono_literals;

struct Capture final : ByteSink {
    std::string bytes;
    void write(std::string_view more) override { bytes += more; }
};

// Shared between the test and the display it hands to the surface.
struct DisplayLog {
    std::mutex mutex;
    bool refuses = false;
    int opens = 0;
    int closes = 0;
    int settles = 0;
    int frames = 0;
    Frame last;

    int framesNow() {
        std::lock_guard lock(mutex);
        return frames;
    }
    Frame lastNow() {
        std::lock_guard lock(mutex);
        return last;
    }
};

class RecordingOutput final : public FrameOutput {
public:
    explicit RecordingOutput(DisplayLog& log) : log_(log) {}
    bool open() override {
        std::lock_guard lock(log_.mutex);
        if (log_.refuses) return false;
        ++log_.opens;
        return true;
    }
    void draw(const Frame& frame) override {
        std::lock_guard lock(log_.mutex);
        ++log_.frames;
        log_.last = frame;
    }
    void settle() override {
        std::lock_guard lock(log_.mutex);
        ++log_.settles;
    }
    void close() override {
        std::lock_guard lock(log_.mutex);
        ++log_.closes;
    }

private:
    DisplayLog& log_;
};

class PreviewSurfaceTest : public ::testing::Test {
protected:
    // The clock moves only when a test moves it: with the long interval nothing is drawn by time.
    explicit PreviewSurfaceTest(std::chrono::milliseconds interval = 1h) {
        console = std::make_unique<ConsoleOut>(ConsoleOut::Setup::redirectedTo(report));
        fatal = std::make_unique<FatalError>(*console);
        surface = std::make_unique<PreviewSurface>(*console, *fatal, std::make_unique<RecordingOutput>(log),
                                                   interval, clock);
        surface->handEndSteps();
    }

    // The error number that the call ended the run with, or 0 when it returned.
    template <typename Call>
    int errorOf(Call call) {
        try {
            call();
        } catch (const RunEnd& end) {
            return end.kind == EndKind::Error ? end.errorNumber : -1;
        }
        return 0;
    }

    // Moves the clock on and waits until the drawing thread has done all that the time allows.
    ::testing::AssertionResult advance(std::chrono::milliseconds step) {
        clock.advance(step);
        if (waitUntil([this] { return clock.waitsForLater(); })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the drawing thread does not wait for its next frame";
    }

    ManualClock clock;
    Capture report;
    DisplayLog log;
    std::unique_ptr<ConsoleOut> console;
    std::unique_ptr<FatalError> fatal;
    std::unique_ptr<PreviewSurface> surface;
};

class FastPacing : public PreviewSurfaceTest {
protected:
    FastPacing() : PreviewSurfaceTest(5ms) {}
};

TEST_F(PreviewSurfaceTest, GraphicsModeStartsBlackInTheDefaultPaletteWithTheCursorHome) {
    console->setCursor(7, 12);
    surface->enterGraphicsMode();
    EXPECT_TRUE(surface->inGraphicsMode());
    EXPECT_EQ(log.opens, 1);
    EXPECT_EQ(console->cursor(), (CursorPos{1, 0}));
    EXPECT_EQ(log.framesNow(), 0);  // the display opens black: nothing to draw yet
    const Frame shown = surface->frame();
    EXPECT_EQ(shown.palette, defaultPalette());
    for (int y : {0, 99, 199}) {
        for (int x : {0, 160, 319}) EXPECT_EQ(shown.colourAt(x, y), (Rgb{0, 0, 0})) << x << "," << y;
    }

    // A second switch clears again.
    surface->plot(3, 3, 9);
    surface->setPalette(0, 65793);
    surface->enterGraphicsMode();
    EXPECT_EQ(log.opens, 2);  // the display blanks itself again
    EXPECT_EQ(surface->pixel(3, 3), 0);
    EXPECT_EQ(surface->paletteEntry(0), (Rgb{0, 0, 0}));
}

TEST_F(PreviewSurfaceTest, DefaultPaletteHasTheStandardGroups) {
    const Palette& palette = defaultPalette();
    struct Case {
        int entry;
        Rgb colour;
    } cases[] = {
        {0, {0, 0, 0}},      {1, {0, 0, 42}},     {6, {42, 21, 0}},   {7, {42, 42, 42}},  {8, {21, 21, 21}},
        {14, {63, 63, 21}},  {15, {63, 63, 63}},  {16, {0, 0, 0}},    {23, {24, 24, 24}}, {31, {63, 63, 63}},
        {32, {0, 0, 63}},    {36, {63, 0, 63}},   {40, {63, 0, 0}},   {44, {63, 63, 0}},  {48, {0, 63, 0}},
        {52, {0, 63, 63}},   {55, {0, 16, 63}},   {56, {31, 31, 63}}, {80, {45, 45, 63}}, {104, {0, 0, 28}},
        {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},  {200, {8, 8, 16}},  {224, {11, 11, 16}},
        {247, {11, 12, 16}}, {248, {0, 0, 0}},    {255, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(palette[c.entry], c.colour) << "entry " << c.entry;
}

TEST_F(PreviewSurfaceTest, PaletteValuesAreSixBitComponentsOrRefused) {
    surface->enterGraphicsMode();
    struct Case {
        std::int32_t value;
        int error;
        Rgb entry;  // what entry 9 holds afterwards
    } cases[] = {
        {65'793, 0, {1, 1, 1}},
        {4'144'959, 0, {63, 63, 63}},
        {65'855, 0, {63, 1, 1}},
        {64, 5, {63, 1, 1}},          // red 64: refused, the entry unchanged
        {16'777'216, 5, {63, 1, 1}},  // top byte 1
        {0x00400000, 5, {63, 1, 1}},  // blue 64
        {-2, 5, {63, 1, 1}},
        {-1, 0, {63, 1, 1}},  // leaves the entry as it is
        {0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { surface->setPalette(9, c.value); }), c.error) << c.value;
        EXPECT_EQ(surface->paletteEntry(9), c.entry) << c.value;
    }
    EXPECT_EQ(errorOf([&] { surface->setPalette(256, 0); }), 5);
    EXPECT_EQ(errorOf([&] { surface->setPalette(-1, 0); }), 5);
}

TEST_F(PreviewSurfaceTest, ARefusedValueIsReportedAtTheCallersSite) {
    surface->enterGraphicsMode();
    const auto site = std::source_location::current();
    EXPECT_EQ(errorOf([&] { surface->setPalette(0, 64, site); }), 5);
    EXPECT_NE(report.bytes.find("Illegal function call in module KALMO    at address " +
                                FatalError::location(site)),
              std::string::npos)
        << report.bytes;
}

TEST_F(PreviewSurfaceTest, PlotRoundsHalvesToEvenAndDropsPointsOutside) {
    surface->enterGraphicsMode();
    struct Case {
        float x, y;
        int pixelX, pixelY;  // -1: nothing is drawn
    } cases[] = {
        {1, 1, 1, 1},       {319, 199, 319, 199}, {0, 0, 0, 0},         {2.5f, 3.5f, 2, 4},
        {1.4f, 1.6f, 1, 2}, {-0.5f, 0.5f, 0, 0},  {319.4f, 0, 319, 0},  {1.5f, 198.5f, 2, 198},
        {320, 1, -1, -1},   {1, 200, -1, -1},     {512, 512, -1, -1},   {-1, 5, -1, -1},
        {319.5f, 5, -1, -1}, {5, 199.5f, -1, -1},
    };
    int index = 1;
    for (const Case& c : cases) {
        const Frame before = surface->frame();
        EXPECT_EQ(errorOf([&] { surface->plot(c.x, c.y, index); }), 0);
        Frame expected = before;
        if (c.pixelX >= 0) expected.pixels[c.pixelX + 320 * c.pixelY] = static_cast<std::uint8_t>(index);
        EXPECT_TRUE(surface->frame() == expected) << c.x << "," << c.y;
        ++index;
    }
    EXPECT_EQ(surface->pixel(1, 1), 1);
    EXPECT_EQ(surface->frame().pixels[321], 1);  // the second pixel of the second row
    EXPECT_EQ(surface->frame().pixels[63'999], 2);
}

TEST_F(PreviewSurfaceTest, PixelsTakeTheirEntrysColourWhenItChanges) {
    surface->enterGraphicsMode();
    surface->plot(10, 20, 5);
    EXPECT_EQ(surface->frame().colourAt(10, 20), defaultPalette()[5]);
    surface->setPalette(5, 4'144'959);
    EXPECT_EQ(surface->frame().colourAt(10, 20), (Rgb{63, 63, 63}));
    // Entry 0 colours everything not plotted, column 0 and row 0 included.
    surface->setPalette(0, 65'793);
    EXPECT_EQ(surface->frame().colourAt(0, 0), (Rgb{1, 1, 1}));
    EXPECT_EQ(surface->frame().colourAt(319, 199), (Rgb{1, 1, 1}));
}

TEST_F(PreviewSurfaceTest, TextModeRefusesPlotsAndIgnoresASecondReturn) {
    EXPECT_EQ(errorOf([&] { surface->plot(1, 1, 1); }), 5);
    console->setCursor(5, 9);
    surface->enterTextMode();  // already in text mode: nothing at all
    EXPECT_EQ(log.closes, 0);
    EXPECT_EQ(console->cursor(), (CursorPos{5, 9}));

    surface->enterGraphicsMode();
    console->setCursor(5, 9);
    surface->enterTextMode();
    EXPECT_EQ(log.closes, 1);
    EXPECT_FALSE(surface->inGraphicsMode());
    EXPECT_EQ(console->cursor(), (CursorPos{1, 0}));
    EXPECT_EQ(errorOf([&] { surface->plot(1, 1, 1); }), 5);
    surface->enterTextMode();
    EXPECT_EQ(log.closes, 1);
}

TEST_F(PreviewSurfaceTest, ADisplayWithoutTheGraphicsModeEndsTheRunWithNothingChanged) {
    log.refuses = true;
    console->setCursor(4, 2);
    EXPECT_EQ(errorOf([&] { surface->enterGraphicsMode(); }), 5);
    EXPECT_FALSE(surface->inGraphicsMode());
    EXPECT_EQ(log.framesNow(), 0);
    EXPECT_NE(report.bytes.find("Illegal function call"), std::string::npos);
}

TEST_F(PreviewSurfaceTest, FramesAreNeverDrawnPerPlot) {
    surface->enterGraphicsMode();
    for (int i = 0; i < 262'144; ++i) surface->plot(static_cast<float>(i % 512), static_cast<float>(i / 512), i & 255);
    // With a long interval nothing has been drawn yet; settling draws the last state once.
    EXPECT_EQ(log.framesNow(), 0);
    surface->settle();
    EXPECT_EQ(log.framesNow(), 1);
    EXPECT_TRUE(log.lastNow() == surface->frame());
    EXPECT_EQ(log.settles, 1);
}

TEST_F(FastPacing, TheLastChangeShowsWithinAnIntervalWithoutFurtherCalls) {
    surface->enterGraphicsMode();
    ASSERT_TRUE(advance(0ms));  // the drawing thread has begun its first wait
    surface->setPalette(3, 4'144'959);
    surface->plot(100, 50, 3);
    ASSERT_TRUE(advance(5ms));
    EXPECT_EQ(log.framesNow(), 1);
    EXPECT_EQ(log.lastNow().colourAt(100, 50), (Rgb{63, 63, 63}));
    // Nothing changes any more: no more frames.
    for (int interval = 0; interval < 8; ++interval) ASSERT_TRUE(advance(5ms));
    EXPECT_EQ(log.framesNow(), 1);
}

// The run's own pacing: a walk that changes the surface all the time is drawn at most every 50 ms,
// and still drawn while it goes on.
class ProductionPacing : public PreviewSurfaceTest {
protected:
    ProductionPacing() : PreviewSurfaceTest(PreviewSurface::FrameInterval) {}
};

TEST_F(ProductionPacing, ASteadyStreamOfChangesIsDrawnEveryFiftyMilliseconds) {
    surface->enterGraphicsMode();
    ASSERT_TRUE(advance(0ms));
    // 600 ms of a change every millisecond: one frame at the end of each 50 ms, no more.
    for (int index = 1; index <= 600; ++index) {
        surface->plot(10, 10, index % 256);
        ASSERT_TRUE(advance(1ms));
        ASSERT_EQ(log.framesNow(), index / 50) << "at " << index << " ms";
    }
}

TEST_F(FastPacing, AReportEndSettlesTheGraphicsScreenAndTheEndSequenceLeavesIt) {
    surface->enterGraphicsMode();
    surface->plot(1, 1, 7);
    RunEnd end;
    try {
        fatal->raise(61);
    } catch (const RunEnd& caught) {
        end = caught;
    }
    // The report stays on the graphics screen: no frame follows it.
    const int drawn = log.framesNow();
    EXPECT_EQ(log.lastNow().pixels[321], 7);
    EXPECT_EQ(log.settles, 1);
    EXPECT_EQ(log.closes, 0);
    surface->plot(2, 2, 7);
    clock.advance(30ms);
    EXPECT_FALSE(clock.waitsForLater()) << "no drawing thread waits to draw";
    EXPECT_EQ(log.framesNow(), drawn);

    fatal->finish(end);
    EXPECT_EQ(log.closes, 1);
    EXPECT_FALSE(surface->inGraphicsMode());
}

TEST_F(PreviewSurfaceTest, ANormalEndInTextModeLeavesTheDisplayAlone) {
    RunEnd end;
    try {
        fatal->endRun();
    } catch (const RunEnd& caught) {
        end = caught;
    }
    fatal->finish(end);
    EXPECT_EQ(log.opens + log.closes + log.settles + log.framesNow(), 0);
}

}  // namespace

}  // namespace s2draw::test
