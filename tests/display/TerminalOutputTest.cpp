// The preview on a terminal, watched through a real terminal emulator: the alternate screen, the
// picture in its palette's colours, a report on the graphics screen, and the blank text screen after.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "console/ConsoleOut.h"
#include "display/PreviewSurface.h"
#include "display/TerminalOutput.h"
#include "base/FatalError.h"
#include "support/VtScreen.h"
#include "support/WaitUntil.h"

namespace s2draw::test {

namespace {

using namespace std::chrono_literals;

// The terminal as the display and the console both see it. Frames arrive from the drawing thread.
struct SharedTerminal {
    // Guards the members below, because the drawing thread writes frames while the test reads. It
    // is not recursive: a test must let go of it before it calls anything that draws, since write,
    // geometry and ask each take it.
    std::mutex mutex;
    VtScreen screen{25, 80};
    // The raw bytes, kept beside the emulated screen for checks on escape sequences that leave
    // nothing to read in a cell.
    std::string output;
    std::optional<std::string> attributes = "\x1b[?62;1;2;6;22c";  // no sixel
    int attributeQueries = 0;
    // Without a value the terminal gives no answer. A reply such as ESC [6;20;10t names the height
    // first: cells 20 pixels high and 10 wide.
    std::optional<std::string> cellSize;  // the reply to ESC [16t
    std::vector<std::string> questions;
    // Rows, columns, then the cell's width and height in pixels. Two zeros mean that the window
    // size came without pixel sizes.
    ScreenGeometry geometry{25, 80, 0, 0};

    void write(std::string_view bytes) {
        std::lock_guard lock(mutex);
        output += bytes;
        screen.feed(bytes);
    }
};

class Link final : public TerminalLink {
public:
    explicit Link(SharedTerminal& terminal) : terminal_(terminal) {}
    void write(std::string_view bytes) override { terminal_.write(bytes); }
    ScreenGeometry geometry() override {
        std::lock_guard lock(terminal_.mutex);
        return terminal_.geometry;
    }
    // Each question is recorded before it is matched, so a test can see one that got no answer. A
    // request other than these two gets nullopt, as from a terminal that stays silent.
    std::optional<std::string> ask(std::string_view request, std::string_view finalBytes) override {
        std::lock_guard lock(terminal_.mutex);
        terminal_.questions.emplace_back(request);
        if (request == "\x1b[c" && finalBytes == "c") {
            ++terminal_.attributeQueries;
            return terminal_.attributes;
        }
        if (request == "\x1b[16t" && finalBytes == "t") return terminal_.cellSize;
        return std::nullopt;
    }

private:
    SharedTerminal& terminal_;
};

// The console writes into the same emulator as the display, so reports and frames land on one
// screen in the order they are sent.
struct ConsoleScreen final : ByteSink {
    explicit ConsoleScreen(SharedTerminal& t) : terminal(t) {}
    void write(std::string_view bytes) override { terminal.write(bytes); }
    SharedTerminal& terminal;
};

PreviewEnvironment environment(std::string term, bool tmux = false) {
    PreviewEnvironment result;
    result.term = term;
    result.underTmux = tmux;
    // An empty name leaves TERM out of the variables altogether; it does not add an empty setting.
    if (!term.empty()) result.variables.push_back("TERM=" + term);
    if (tmux) result.variables.push_back("TMUX=/tmp/tmux-0/default,1,0");
    return result;
}

class TerminalPreview : public ::testing::Test {
protected:
    // May be called again within one test: console, display and surface are replaced, but the
    // terminal stays, with its output, counters and settings. A test that builds twice clears
    // whatever it wants to count afresh.
    void build(PreviewEnvironment env, std::optional<DrawingMode> forced = std::nullopt) {
        ConsoleOut::Setup setup;
        setup.redirected = false;
        setup.screen = &consoleScreen;
        setup.screenRows = 25;
        setup.start = {1, 0};
        console = std::make_unique<ConsoleOut>(setup);
        fatal = std::make_unique<FatalError>(*console);
        auto display = std::make_unique<TerminalOutput>(std::make_unique<Link>(terminal), std::move(env), forced);
        // Taken before the move below gives the display to the surface. The pointer owns nothing
        // and holds only until the next build replaces that surface.
        terminalDisplay = display.get();
        // A long interval: frames come at the switch and when the surface settles, nowhere else.
        surface = std::make_unique<PreviewSurface>(*console, *fatal, std::move(display), 1h);
        surface->handEndSteps();
    }

    // The left half in entry 1, the right half in entry 2, both set to plain colours.
    void drawTwoHalves() {
        // Components have six bits, red in the lowest byte and blue in the third, so full blue is
        // 63 * 65536 = 4128768. On the terminal 63 becomes 255, the value the tests pass to
        // cellShows.
        surface->setPalette(1, 63);            // red 63
        surface->setPalette(2, 63 * 65'536);   // blue 63
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) surface->plot(static_cast<float>(x), static_cast<float>(y), x < 160 ? 1 : 2);
        }
        // With the interval of an hour the plots would otherwise stay undrawn while the test looks
        // at the screen.
        surface->settle();
    }

    // The colour a cell shows over most of its area: its background when blank, its foreground
    // when full, either for a partial block (reverse video swaps the two).
    static VtColour shownColour(const VtScreen& screen, int row, int column, bool wantBackground) {
        const bool reverse = screen.reverse(row, column);
        // The stored colours are swapped only when reverse is set: asking for the background of a
        // reversed cell gives its stored foreground, and asking for the foreground gives its
        // stored background.
        return wantBackground != reverse ? screen.background(row, column) : screen.foreground(row, column);
    }
    static bool cellShows(const VtScreen& screen, int row, int column, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // Only the components are compared, not the kind of colour; tests that care about indexed
        // pens look at kind and index through mainColour.
        auto is = [&](const VtColour& c) { return c.red == r && c.green == g && c.blue == b; };
        const char32_t glyph = screen.cell(row, column);
        const VtColour back = shownColour(screen, row, column, true);
        const VtColour fore = shownColour(screen, row, column, false);
        // A cell never written holds 0 and looks like a space, so both show nothing but
        // background.
        if (glyph == 0 || glyph == U' ') return is(back);
        if (glyph == U'\u2588') return is(fore);
        // A partial block shows both colours, so either one may match. This is looser than the two
        // cases above; the tests therefore pick cells well inside an area of one colour.
        return is(fore) || is(back);
    }
    static VtColour mainColour(const VtScreen& screen, int row, int column) {
        const char32_t glyph = screen.cell(row, column);
        // For a partial block this gives the foreground, even where the background fills as much
        // of the cell.
        return shownColour(screen, row, column, glyph == 0 || glyph == U' ');
    }

    // Members are destroyed from the last to the first, so the surface and its display go before
    // the console they refer to, and the terminal they write to goes last.
    SharedTerminal terminal;
    ConsoleScreen consoleScreen{terminal};
    std::unique_ptr<ConsoleOut> console;
    std::unique_ptr<FatalError> fatal;
    TerminalOutput* terminalDisplay = nullptr;
    std::unique_ptr<PreviewSurface> surface;
};

TEST_F(TerminalPreview, BlockSymbolsShowThePaletteColoursOnTheAlternateScreen) {
    build(environment("xterm-256color"));
    console->printText("banner text", PrintSeparator::LineEnd);
    surface->enterGraphicsMode();
    EXPECT_EQ(terminal.attributeQueries, 1);
    // No mode is forced here: the choice comes from the environment and from a reply that offers
    // no sixel.
    ASSERT_EQ(terminalDisplay->mode(), DrawingMode::SymbolsTrueColour);
    EXPECT_TRUE(terminal.screen.alternateScreen());
    EXPECT_FALSE(terminal.screen.cursorVisible());
    EXPECT_FALSE(terminal.screen.shows("banner text"));

    drawTwoHalves();
    // 80 x 25 cells of 1:2 shape: a 4:3 box of 66 x 24 cells, centred from column 7.
    int red = 0;
    int blue = 0;
    // The box covers columns 7 to 72 and the halves meet at 7 + 33 = 40, so columns 10 and 68 lie
    // well inside their colours. Each match adds 1, and 24 means that no row failed.
    for (int row = 0; row < 24; ++row) {
        red += cellShows(terminal.screen, row, 10, 255, 0, 0);
        blue += cellShows(terminal.screen, row, 68, 0, 0, 255);
    }
    EXPECT_EQ(red, 24);
    EXPECT_EQ(blue, 24);
    EXPECT_FALSE(cellShows(terminal.screen, 12, 3, 255, 0, 0));  // outside the box

    surface->enterTextMode();
    EXPECT_FALSE(terminal.screen.alternateScreen());
    EXPECT_TRUE(terminal.screen.cursorVisible());
    EXPECT_EQ(terminal.screen.cursor(), (VtPos{0, 0}));
    // The banner was printed on the main screen, which leaving the alternate one brings back.
    // Empty rows therefore show that the screen was cleared as well as switched.
    for (int row = 0; row < 25; ++row) EXPECT_EQ(terminal.screen.rowText(row), "") << row;
    EXPECT_EQ(terminal.screen.background(0, 0).kind, VtColour::Kind::Default);
    console->printText("closing text", PrintSeparator::LineEnd);
    // Row 0 shows that the console's own idea of the cursor went home together with the
    // terminal's.
    EXPECT_EQ(terminal.screen.rowShowing("closing text"), 0);
}

TEST_F(TerminalPreview, IndexedColoursUseTheNearestPensAndSixteenColoursOnlyHalfBlocks) {
    struct Case {
        DrawingMode mode;
        int pens;
        // In the 256 colours the cube starts at 16 with steps of 36, 6 and 1: red is 16 + 36 * 5 =
        // 196 and blue 16 + 5 = 21. Among the sixteen, 9 and 12 are bright red and bright blue.
        int red, blue;  // the pens of pure red and pure blue
    } cases[] = {{DrawingMode::Symbols256, 256, 196, 21}, {DrawingMode::Symbols16, 16, 9, 12}};
    for (const Case& c : cases) {
        build(environment("xterm-256color"), c.mode);
        surface->enterGraphicsMode();
        drawTwoHalves();
        const VtScreen& screen = terminal.screen;
        for (int row = 0; row < 24; ++row) {
            // All 66 columns of the box, 7 to 72; the margins beside it are not checked.
            for (int column = 7; column < 73; ++column) {
                const VtColour shown = mainColour(screen, row, column);
                EXPECT_EQ(shown.kind, VtColour::Kind::Indexed) << drawingModeName(c.mode) << " " << row << "," << column;
                EXPECT_LT(shown.index, c.pens) << drawingModeName(c.mode);
                const char32_t glyph = screen.cell(row, column);
                if (c.mode == DrawingMode::Symbols16) {
                    EXPECT_TRUE(glyph == 0 || glyph == U' ' || glyph == U'\u2580' || glyph == U'\u2584' ||
                                glyph == U'\u258C' || glyph == U'\u2590' || glyph == U'\u2588')
                        << std::hex << static_cast<unsigned>(glyph);
                }
            }
            EXPECT_EQ(mainColour(screen, row, 10).index, c.red) << drawingModeName(c.mode) << " row " << row;
            EXPECT_EQ(mainColour(screen, row, 68).index, c.blue) << drawingModeName(c.mode) << " row " << row;
        }
        // Back to the text screen before the next pass builds a new surface on the same terminal.
        surface->enterTextMode();
    }
}

TEST_F(TerminalPreview, AReportStaysOnTheGraphicsScreenUntilTheEndSequenceLeavesIt) {
    build(environment("xterm-256color"));
    surface->enterGraphicsMode();
    surface->setPalette(1, 63);
    // A cell row covers 200 / 24 = 8.33 picture rows, so row 12 shows rows 100 to 108, inside this
    // band of 90 to 109. The report on row 1 lies well above it.
    for (int y = 90; y < 110; ++y) {
        for (int x = 0; x < 320; ++x) surface->plot(static_cast<float>(x), static_cast<float>(y), 1);
    }
    RunEnd end;
    try {
        fatal->raise(61);
    } catch (const RunEnd& caught) {
        // Kept beyond the handler because finish needs it, and the screen has to be looked at
        // between the two steps.
        end = caught;
    }
    EXPECT_TRUE(terminal.screen.alternateScreen());
    const int row = terminal.screen.rowShowing("Disk full in module KALMO    at address ");
    EXPECT_EQ(row, 1);  // the console's cursor stood at the top-left cell
    // The test never calls settle: raise itself has to bring out the plots still waiting.
    EXPECT_TRUE(cellShows(terminal.screen, 12, 40, 255, 0, 0));  // the last frame was drawn

    fatal->finish(end);
    EXPECT_FALSE(terminal.screen.alternateScreen());
    EXPECT_FALSE(terminal.screen.shows("Disk full"));
    EXPECT_EQ(terminal.screen.cursor(), (VtPos{0, 0}));
}

TEST_F(TerminalPreview, TerminalsWithoutGraphicsRefuseWithNothingSent) {
    for (const char* term : {"", "dumb"}) {
        build(environment(term));
        // Whatever building wrote is dropped, so the search below sees only what the refused
        // switch sent.
        terminal.output.clear();
        int error = 0;
        try {
            surface->enterGraphicsMode();
        } catch (const RunEnd& end) {
            error = end.errorNumber;
        }
        EXPECT_EQ(error, 5) << term;
        EXPECT_FALSE(surface->inGraphicsMode());
        // The counter is not reset between the names, so 0 covers both: the name alone is enough
        // to refuse, without a question to the terminal.
        EXPECT_EQ(terminal.attributeQueries, 0);
        EXPECT_EQ(terminal.output.find("\x1b[?1049h"), std::string::npos) << term;
    }
}

TEST_F(TerminalPreview, SixelIsTakenWhereTheTerminalOffersItButNeverUnderTmux) {
    // The 4 in this list of attributes is what announces sixel; the default reply lacks it.
    terminal.attributes = "\x1b[?63;1;2;4;6;9;15;22c";
    build(environment("xterm-256color"));
    surface->enterGraphicsMode();
    EXPECT_EQ(terminalDisplay->mode(), DrawingMode::Sixel);
    surface->plot(1, 1, 4);
    surface->settle();
    EXPECT_NE(terminal.output.find("\x1bPq"), std::string::npos);
    surface->enterTextMode();
    EXPECT_FALSE(terminal.screen.alternateScreen());

    // The terminal would still offer sixel if asked. Under tmux the question itself is left out,
    // which is why the count is set back to 0 first.
    build(environment("xterm-256color", true));
    terminal.attributeQueries = 0;
    surface->enterGraphicsMode();
    EXPECT_EQ(terminal.attributeQueries, 0);
    EXPECT_EQ(terminalDisplay->mode(), DrawingMode::SymbolsTrueColour);
    surface->enterTextMode();
}

TEST_F(TerminalPreview, SixelPicturesAreSizedForTheCellsAndNeverRunPastTheScreen) {
    struct Case {
        const char* name;
        ScreenGeometry geometry;
        std::optional<std::string> cellSize;
        bool asks;
        // The box is 64 x 24 cells in each case, leaving the last of the 25 rows free. Cells of 8
        // x 16 give 512 x 384, cells of 10 x 20 give 640 x 480, and without a usable answer 6 x 12
        // gives 384 x 288.
        const char* raster;  // the picture's size in the sixel raster attributes
    } cases[] = {
        {"pixel size with the window size", {25, 80, 8, 16}, std::nullopt, false, "\"1;1;512;384"},
        {"cell size asked", {25, 80, 0, 0}, "\x1b[6;20;10t", true, "\"1;1;640;480"},
        {"no answer: small cells", {25, 80, 0, 0}, std::nullopt, true, "\"1;1;384;288"},
        {"an answer that is no cell size", {25, 80, 0, 0}, "\x1b[4;500;800t", true, "\"1;1;384;288"},
    };
    for (const Case& c : cases) {
        terminal.geometry = c.geometry;
        terminal.cellSize = c.cellSize;
        terminal.questions.clear();
        terminal.output.clear();
        // Used directly, without a surface, so open, draw and close run on the test's own thread.
        // An empty frame will do, as only the size in the picture's header is compared.
        TerminalOutput display(std::make_unique<Link>(terminal), environment("xterm-256color"), DrawingMode::Sixel);
        ASSERT_TRUE(display.open());
        display.draw(Frame{});
        const bool asked = std::find(terminal.questions.begin(), terminal.questions.end(), "\x1b[16t") !=
                           terminal.questions.end();
        EXPECT_EQ(asked, c.asks) << c.name;
        EXPECT_NE(terminal.output.find(std::string("\x1bPq") + c.raster), std::string::npos)
            << c.name << ": " << terminal.output.substr(terminal.output.find("\x1bP"), 24).substr(1);
        display.close();
    }
}

TEST_F(TerminalPreview, KittyImagesReplaceTheLastOneAndAreDeletedOnLeaving) {
    build(environment("xterm-kitty"));
    terminal.attributes.reset();  // kitty has no sixel; no answer at all is taken the same way
    surface->enterGraphicsMode();
    ASSERT_EQ(terminalDisplay->mode(), DrawingMode::Kitty);
    surface->plot(5, 5, 15);
    surface->settle();
    // A reference, so the bytes sent on leaving show up in it too. Output only grows here, and the
    // position found below stays valid.
    const std::string& out = terminal.output;
    const auto image = out.find("\x1b_Ga=T,z=-1,");  // under the text, so a report stays readable
    ASSERT_NE(image, std::string::npos);
    // With cells twice as high as wide, 64 x 24 cells measure 64 to 48, which is 4:3.
    EXPECT_NE(out.find("c=64,r=24"), std::string::npos);  // scaled by the terminal to the box
    EXPECT_LT(out.find("\x1b_Ga=d\x1b\\"), image);      // the images before it go first
    surface->enterTextMode();
    // One search for the joined bytes fixes their order as well: the images are deleted while the
    // alternate screen is still up, then the colours are reset, then the screen is left.
    EXPECT_NE(out.find("\x1b_Ga=d\x1b\\\x1b[0m\x1b[?1049l"), std::string::npos);
    EXPECT_FALSE(terminal.screen.alternateScreen());
}

TEST_F(TerminalPreview, AResizeBlanksTheScreenAndRedrawsInTheNewBox) {
    build(environment("xterm-256color"));
    surface->enterGraphicsMode();
    EXPECT_FALSE(terminalDisplay->needsRedraw());
    {
        std::lock_guard lock(terminal.mutex);
        // At 10 x 20 pixels a cell, 60 columns are 600 pixels wide, so 4:3 allows a height of 450,
        // or 22 whole rows. The width now limits the box, no longer the height.
        terminal.geometry = {25, 60, 0, 0};
        terminal.output.clear();
    }
    EXPECT_TRUE(terminalDisplay->needsRedraw());
    surface->settle();  // nothing changed on the surface, but the size did
    // Finding the text at position 0 means that the output starts with it. The background is set
    // before the erase so that the blanked cells take that colour.
    EXPECT_EQ(terminal.output.rfind("\x1b[0;48;5;16m\x1b[2J", 0), 0u);
    // 60 columns hold a box of 60 x 22 cells from the top row 1.
    EXPECT_NE(terminal.output.find("\x1b[2;1H"), std::string::npos);
    EXPECT_FALSE(terminalDisplay->needsRedraw());
    surface->enterTextMode();
}

TEST_F(TerminalPreview, ACaptionIsDrawnAtOnceBelowThePictureAndKeptThroughAResize) {
    build(environment("xterm-256color"));  // frames only when asked: the interval is an hour
    surface->enterGraphicsMode();
    surface->setPalette(1, 63);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) surface->plot(static_cast<float>(x), static_cast<float>(y), 1);
    }
    surface->showCaption("press any key");
    // Takes the lock for each look, because the caption arrives from the drawing thread while
    // waitUntil keeps asking.
    auto shownAt = [this](int row) {
        std::lock_guard lock(terminal.mutex);
        return terminal.screen.rowText(row);
    };
    ASSERT_TRUE(waitUntil([&shownAt] { return !shownAt(24).empty(); })) << "the caption is drawn at once";
    // The box is 66 x 24 cells from the top row: the caption goes centred on the free row below.
    EXPECT_EQ(shownAt(24), std::string(33, ' ') + "press any key");
    {
        std::lock_guard lock(terminal.mutex);
        EXPECT_TRUE(cellShows(terminal.screen, 10, 40, 255, 0, 0)) << "the picture came with it";
        terminal.geometry = {40, 80, 0, 0};
        // The emulator has to grow along with the reported geometry, or row 35 would not exist on
        // it. The lock ends with this block, before settle draws.
        terminal.screen.resize(40, 80);
    }
    surface->settle();  // the new size is drawn
    {
        std::lock_guard lock(terminal.mutex);
        // 40 rows of 20 pixels: a box of 80 x 30 cells from row 5, the caption on row 35.
        EXPECT_EQ(terminal.screen.rowText(35), std::string(33, ' ') + "press any key") << terminal.screen.text();
        EXPECT_EQ(terminal.screen.rowShowing("press any key"), 35) << "the old caption is blanked";
    }
    surface->enterTextMode();
}

}  // namespace

}  // namespace s2draw::test
