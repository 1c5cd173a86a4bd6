// s2draw view at a pseudo-terminal, watched through libvterm: the picture in a square box that fits,
// zoom and pan, a resize, the files one after the other (a wrong one among them), every way out
// with the terminal given back, and the refusals without a terminal that can show pictures.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>

#include "generator/ScreenFileBuilder.h"
#include "support/PipeWriter.h"
#include "support/PtyProcess.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

const std::string Demo = S2DRAW_SOURCE_DIR "/samples/demo.s2d";

// The colour that fills a cell where no glyph covers it: reverse video swaps the two.
VtColour shownBackground(const VtScreen& screen, int row, int column) {
    return screen.reverse(row, column) ? screen.foreground(row, column) : screen.background(row, column);
}

// The cells that the picture covers: drawn in true colour, where the screen around it is the
// black of pen 16.
struct Painted {
    int top = -1, left = -1, bottom = -1, right = -1;  // inclusive; -1 when nothing is painted
    int cells = 0;
    int rows() const { return bottom - top + 1; }
    int columns() const { return right - left + 1; }
};

Painted painted(const VtScreen& screen) {
    Painted p;
    for (int row = 0; row < screen.rows(); ++row) {
        for (int column = 0; column < screen.columns(); ++column) {
            if (shownBackground(screen, row, column).kind != VtColour::Kind::Rgb) continue;
            ++p.cells;
            if (p.top < 0 || row < p.top) p.top = row;
            if (p.left < 0 || column < p.left) p.left = column;
            p.bottom = std::max(p.bottom, row);
            p.right = std::max(p.right, column);
        }
    }
    return p;
}

// Every cell's colours, to tell whether the picture changed.
std::vector<VtColour> colours(const VtScreen& screen) {
    std::vector<VtColour> all;
    for (int row = 0; row + 1 < screen.rows(); ++row) {
        for (int column = 0; column < screen.columns(); ++column) {
            all.push_back(screen.background(row, column));
            all.push_back(screen.foreground(row, column));
        }
    }
    return all;
}

class View : public ::testing::Test {
protected:
    PtyOptions viewing(std::vector<std::string> files) {
        PtyOptions options;
        options.workingDirectory = dir.path();
        options.arguments = {"view"};
        options.arguments.insert(options.arguments.end(), files.begin(), files.end());
        return options;
    }

    // The status row, once it shows text.
    static ::testing::AssertionResult statusShows(PtyProcess& run, std::string_view text) {
        if (run.waitFor([&](const VtScreen& screen) {
                return screen.rowText(screen.rows() - 1).find(text) != std::string::npos;
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no \"" << text << "\" in the status row\n" << run.screen().text();
    }

    static void expectRestored(const PtyProcess& run) {
        const struct termios modes = run.terminalModes();
        EXPECT_TRUE(modes.c_lflag & ICANON) << "line editing is back";
        EXPECT_TRUE(modes.c_lflag & ECHO) << "echo is back";
        EXPECT_TRUE(run.screen().cursorVisible());
        EXPECT_FALSE(run.screen().alternateScreen());
    }

    TempDir dir;
};

TEST_F(View, TheImageFillsASquareBoxThatFitsAboveTheStatusRow) {
    PtyProcess run(viewing({Demo}));
    ASSERT_TRUE(statusShows(run, "demo.s2d  [1/1]  zoom 1x  colour"));
    const VtScreen& screen = run.screen();
    EXPECT_TRUE(screen.alternateScreen());
    EXPECT_FALSE(screen.cursorVisible());
    // 24 rows of cells of 10 x 20 pixels hold 480 pixels: 48 columns, centred in 80.
    const Painted p = painted(screen);
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(p.rows(), 24);
    EXPECT_EQ(p.left, 16);
    EXPECT_EQ(p.columns(), 48);
    EXPECT_EQ(p.cells, 48 * 24) << "every cell of the box is drawn";
    std::set<std::tuple<int, int, int>> shades;
    for (int row = 0; row < 24; ++row) {
        for (int column = 16; column < 64; ++column) {
            const VtColour c = shownBackground(screen, row, column);
            shades.insert({c.red, c.green, c.blue});
        }
    }
    EXPECT_GT(shades.size(), 20u) << "the demo's colours";
    EXPECT_EQ(screen.background(10, 5).index, 16) << "black round the picture";
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

TEST_F(View, EveryWayOutGivesTheTerminalBack) {
    struct Case {
        const char* what;
        const char* key;  // typed, or (with the signal it gives)
        int signal;       // sent
    } cases[] = {
        {"q", "q", 0}, {"Esc", "\x1b", 0}, {"Enter", "\r", 0},
        {"Ctrl+C", "\x03", SIGINT},  // typed: the terminal makes it SIGINT, as at every Linux program
        {"SIGTERM", nullptr, SIGTERM}, {"SIGHUP", nullptr, SIGHUP}, {"SIGINT", nullptr, SIGINT},
        // Crashes, and GLib's end on a failed allocation (SIGTRAP): the handler puts the terminal
        // right, then the signal's own action ends the program.
        {"SIGSEGV", nullptr, SIGSEGV}, {"SIGBUS", nullptr, SIGBUS}, {"SIGABRT", nullptr, SIGABRT},
        {"SIGILL", nullptr, SIGILL}, {"SIGFPE", nullptr, SIGFPE}, {"SIGTRAP", nullptr, SIGTRAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyProcess run(viewing({Demo}));
        ASSERT_TRUE(statusShows(run, "demo.s2d"));
        if (c.key) {
            run.type(c.key);
        } else {
            run.signal(c.signal);
        }
        const PtyExit exit = run.waitForExit();
        if (c.signal == 0) {
            EXPECT_TRUE(exit.exited);
            EXPECT_EQ(exit.exitCode, 0);
        } else {
            EXPECT_EQ(exit.signal, c.signal) << "dies of the signal, as callers expect";
        }
        expectRestored(run);
    }
}

// Under a job-control shell Ctrl+Z stops the viewer with the terminal given back (the shell then
// reports the stop, reads a line typed by the test and runs fg), and fg shows the picture again
// at once, with raw mode back, before any key.
TEST_F(View, CtrlZSuspendsAndFgDrawsThePictureAgainAtOnce) {
    PtyOptions options = viewing({});
    options.program = "bash";
    options.arguments = {"-mc", "\"$0\" view \"$1\"; echo \"stopped with $?\"; read -r line; fg", S2DRAW_BINARY,
                         Demo};
    PtyProcess run(options);
    ASSERT_TRUE(statusShows(run, "demo.s2d  [1/1]  zoom 1x"));
    run.type("\x1a");
    ASSERT_TRUE(run.waitForText("stopped with 148")) << "stopped by SIGTSTP\n" << run.screen().text();
    expectRestored(run);

    run.type("\n");  // the shell's read ends: fg
    ASSERT_TRUE(statusShows(run, "demo.s2d  [1/1]  zoom 1x")) << "drawn again with no key typed";
    EXPECT_TRUE(run.screen().alternateScreen());
    EXPECT_FALSE(run.screen().cursorVisible());
    EXPECT_FALSE(run.terminalModes().c_lflag & ICANON) << "raw mode is back";
    EXPECT_EQ(painted(run.screen()).cells, 48 * 24) << "the whole picture";
    run.type("q");
    const PtyExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    expectRestored(run);
}

TEST_F(View, ZoomChangesThePictureAndAnArrowThenPansIt) {
    PtyProcess run(viewing({Demo}));
    ASSERT_TRUE(statusShows(run, "zoom 1x"));
    const VtScreen& screen = run.screen();
    const auto fitted = colours(screen);
    // Keys are taken in turn: once the colour key's two redraws show, the pan key before them
    // has had its effect.
    run.type("lc");
    ASSERT_TRUE(statusShows(run, "zoom 1x  indices"));
    run.type("c");
    ASSERT_TRUE(statusShows(run, "zoom 1x  colour"));
    EXPECT_EQ(colours(screen), fitted) << "nothing to pan in the fitted picture";

    run.type("+");
    ASSERT_TRUE(statusShows(run, "zoom 2x at 43,128"));
    const auto zoomed = colours(screen);
    EXPECT_NE(zoomed, fitted);
    EXPECT_EQ(painted(screen).columns(), 80) << "a zoomed picture takes the whole width";

    run.type("\x1b[C");  // Right
    ASSERT_TRUE(statusShows(run, "zoom 2x at 85,128"));
    EXPECT_NE(colours(screen), zoomed);
    run.type("j");
    ASSERT_TRUE(statusShows(run, "zoom 2x at 85,192"));

    run.type("c");
    ASSERT_TRUE(statusShows(run, "indices"));
    const VtColour gray = shownBackground(screen, 5, 40);
    EXPECT_TRUE(gray.red == gray.green && gray.green == gray.blue) << "the indices as gray levels";

    run.type("--");
    ASSERT_TRUE(statusShows(run, "zoom 1x  indices"));
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

TEST_F(View, AResizeRedrawsInTheNewBox) {
    PtyProcess run(viewing({Demo}));
    ASSERT_TRUE(statusShows(run, "demo.s2d"));
    run.resize(40, 120);
    // 39 rows above the status row: a box of 78 x 39 cells, centred in 120 columns.
    ASSERT_TRUE(run.waitFor([](const VtScreen& screen) {
        return screen.rowText(39).find("demo.s2d") != std::string::npos;
    })) << run.screen().text();
    run.waitFor([](const VtScreen& screen) { return painted(screen).cells == 78 * 39; });  // the whole new box
    const Painted p = painted(run.screen());
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(p.rows(), 39);
    EXPECT_EQ(p.left, 21);
    EXPECT_EQ(p.columns(), 78);
    EXPECT_EQ(p.cells, 78 * 39);
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

// A named pipe that nobody writes yet, among the files: its state in the status row while the keys
// keep working, and every way on from it: its writer comes, another file, q, a stop signal.
TEST_F(View, APipeThatNobodyWritesWaitsInTheStatusRowWhileTheKeysWork) {
    const std::string demo = readFile(Demo);
    ASSERT_EQ(::mkfifo((dir / "pipe.s2d").c_str(), 0600), 0);
    enum class Then { WriterComes, PreviousFile, Quit, Signal };
    for (const Then then : {Then::WriterComes, Then::PreviousFile, Then::Quit, Then::Signal}) {
        SCOPED_TRACE(static_cast<int>(then));
        PtyProcess run(viewing({Demo, "pipe.s2d"}));
        ASSERT_TRUE(statusShows(run, "demo.s2d  [1/2]  zoom 1x"));
        run.waitFor([](const VtScreen& screen) { return painted(screen).cells == 48 * 24; });
        const auto fromTheFile = colours(run.screen());
        run.type("n");
        ASSERT_TRUE(statusShows(run, "pipe.s2d  [2/2]  waiting for data  n/p file  q quit"));
        EXPECT_EQ(painted(run.screen()).cells, 0) << "no picture yet";
        std::optional<PipeWriter> writer;
        switch (then) {
            case Then::WriterComes:
                writer.emplace(dir / "pipe.s2d", std::vector<PipeWriter::Piece>{{demo}}, false);
                ASSERT_TRUE(statusShows(run, "pipe.s2d  [2/2]  zoom 1x  colour"));
                run.waitFor([](const VtScreen& screen) { return painted(screen).cells == 48 * 24; });
                EXPECT_TRUE(colours(run.screen()) == fromTheFile) << "the demo's picture, come through the pipe";
                run.type("q");
                break;
            case Then::PreviousFile:
                run.type("p");
                ASSERT_TRUE(statusShows(run, "demo.s2d  [1/2]  zoom 1x"));
                run.type("n");
                ASSERT_TRUE(statusShows(run, "pipe.s2d  [2/2]  waiting for data"));
                run.type("\x1b");
                break;
            case Then::Quit: run.type("q"); break;
            case Then::Signal: run.signal(SIGTERM); break;
        }
        const PtyExit exit = run.waitForExit();
        EXPECT_FALSE(exit.timedOut) << "the wait for the pipe held the viewer";
        if (then == Then::Signal) {
            EXPECT_EQ(exit.signal, SIGTERM);
        } else {
            EXPECT_TRUE(exit.exited);
            EXPECT_EQ(exit.exitCode, 0);
        }
        expectRestored(run);
    }
}

TEST_F(View, FilesOneAfterTheOtherAWrongOneShowingWhy) {
    writeFile(dir / "second.s2d", randomScreenFile(5, 20'000).bytes());
    writeFile(dir / "notes.txt", "just some text, no signature\n");
    std::filesystem::create_directory(dir / "folder");
    PtyProcess run(viewing({Demo, "missing.s2d", "notes.txt", "folder", "second.s2d"}));
    ASSERT_TRUE(statusShows(run, "demo.s2d  [1/5]"));
    const VtScreen& screen = run.screen();
    const auto first = colours(screen);

    const char* reasons[] = {"missing.s2d  [2/5]  No such file or directory",
                             "notes.txt  [3/5]  not a screen file (it does not start with \"SEGA SATURN SCR\")",
                             "folder  [4/5]  Is a directory"};
    for (const char* reason : reasons) {
        run.type("n");
        ASSERT_TRUE(statusShows(run, reason));
        EXPECT_EQ(painted(screen).cells, 0) << "no picture for " << reason;
    }
    run.type("\x1b[6~");  // Page Down
    ASSERT_TRUE(statusShows(run, "second.s2d  [5/5]  zoom 1x"));
    EXPECT_EQ(painted(screen).cells, 48 * 24);
    EXPECT_NE(colours(screen), first);
    run.type("nc");  // the last file stays: the colour key after it changes the last file's view
    ASSERT_TRUE(statusShows(run, "second.s2d  [5/5]  zoom 1x  indices"));
    run.type("c");
    ASSERT_TRUE(statusShows(run, "second.s2d  [5/5]  zoom 1x  colour"));

    run.type("pppp");
    ASSERT_TRUE(statusShows(run, "demo.s2d  [1/5]"));
    EXPECT_EQ(colours(screen), first);
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

TEST_F(View, TheStatusRowIsCutToTheWidthByCharacters) {
    std::string name;
    for (int k = 0; k < 30; ++k) name += "\xC3\xA9";  // é, two bytes
    name += ".s2d";
    PtyOptions options = viewing({name});
    options.columns = 40;
    PtyProcess run(options);
    // 40 columns of "éé...é.s2d  [1/1]  No such file or directory ...", the last one included.
    ASSERT_TRUE(statusShows(run, ".s2d  [1"));
    EXPECT_EQ(run.screen().rowText(run.screen().rows() - 1), name + "  [1/1") << run.screen().text();
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

// A name made to act on the terminal shows in the status row quoted, its escape byte written out.
TEST_F(View, ACraftedNameShowsQuotedInTheStatusRow) {
    PtyProcess run(viewing({"a\x1b[7mb\xff.s2d"}));
    ASSERT_TRUE(statusShows(run, "'a'$'\\033''[7mb'$'\\377''.s2d'  [1/1]  No such file or directory"));
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

TEST_F(View, TheDrawingModeIsThePreviewsChoiceOrTheOneGiven) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        std::string_view picture;  // what only this mode's pictures hold
        std::string_view never = "\x1b_G";  // what they do not
    } cases[] = {
        {"xterm-256color: true colour symbols", {}, {}, "\x1b[38;2;"},
        {"kitty: its images", {}, {{"TERM", "xterm-kitty"}}, "\x1b_Ga=T,", "\x1b[38;"},
        {"kitty under tmux: symbols", {}, {{"TERM", "xterm-kitty"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, "\x1b[38;2;"},
        {"linux: 16 colours in half blocks", {}, {{"TERM", "linux"}}, "\xe2\x96", "\x1b[38;"},
        {"--mode sixel", {"--mode", "sixel"}, {}, "\x1bP", "\x1b[38;"},
        {"--mode symbols256", {"--mode", "symbols256"}, {}, "\x1b[38;5;", "\x1b[38;2;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(Demo);
        PtyOptions options = viewing(arguments);
        for (const auto& [name, value] : c.environment) options.environment[name] = value;
        PtyProcess run(options);
        ASSERT_TRUE(statusShows(run, "demo.s2d  [1/1]  zoom 1x"));
        EXPECT_NE(run.output().find(c.picture), std::string::npos);
        EXPECT_EQ(run.output().find(c.never), std::string::npos);
        run.type("q");
        EXPECT_TRUE(run.waitForExit().exited);
        expectRestored(run);
    }
}

TEST_F(View, WithoutATerminalThatShowsPicturesOneLineSaysWhy) {
    struct Case {
        const char* what;
        std::optional<std::string> term;
        std::string message;
    } cases[] = {
        {"TERM=dumb", "dumb", "s2draw: this terminal cannot show pictures (TERM is unset, empty or dumb)\n"},
        {"TERM empty", "", "s2draw: this terminal cannot show pictures (TERM is unset, empty or dumb)\n"},
        {"TERM unset", std::nullopt, "s2draw: this terminal cannot show pictures (TERM is unset, empty or dumb)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions options = viewing({Demo});
        if (c.term) {
            options.environment["TERM"] = *c.term;
        } else {
            options.unsetEnvironment.push_back("TERM");
        }
        options.standardError = dir / "error.txt";
        PtyProcess run(options);
        const PtyExit exit = run.waitForExit();
        EXPECT_TRUE(exit.exited);
        EXPECT_EQ(exit.exitCode, 1);
        EXPECT_EQ(readFile(dir / "error.txt"), c.message);
        EXPECT_EQ(run.output(), "") << "nothing was sent to the terminal";
    }

    // No terminal at all: a new session without one, every stream redirected.
    const std::string command = "cd '" + dir.path().string() + "' && setsid -w '" S2DRAW_BINARY "' view '" + Demo +
                                "' </dev/null >out.txt 2>error.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(dir / "error.txt"), "s2draw: view needs a terminal, and there is none\n");
    EXPECT_EQ(readFile(dir / "out.txt"), "");
}

TEST_F(View, OptionsAreCheckedBeforeAnyTerminalIsTouched) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* output;  // on standard output
        const char* errors;  // on standard error
    } cases[] = {
        {"view --help", 0, "Usage: s2draw view [OPTIONS] FILE...", ""},
        {"view", 2, "", "s2draw view: FILE is required"},
        {"view --mode ascii demo.s2d", 2, "", "s2draw view: no drawing mode 'ascii'"},
        {"view --zoom 2 demo.s2d", 2, "", "s2draw view: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string command = "cd '" + dir.path().string() + "' && '" S2DRAW_BINARY "' " + c.arguments +
                                    " </dev/null >out.txt 2>error.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        EXPECT_NE(readFile(dir / "out.txt").find(c.output), std::string::npos) << readFile(dir / "out.txt");
        EXPECT_NE(readFile(dir / "error.txt").find(c.errors), std::string::npos) << readFile(dir / "error.txt");
        if (c.exitCode != 0) {
            EXPECT_EQ(readFile(dir / "out.txt"), "");
        }
    }
}

}  // namespace
}  // namespace s2draw::test
