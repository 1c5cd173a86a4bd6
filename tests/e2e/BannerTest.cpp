// The built program's banner, with standard output redirected (exact bytes) and at a terminal
// (what the screen shows), up to the first question, and its exit code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <sys/wait.h>

#include "support/PtyProcess.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {


const std::string TitleLine = "(kalmodravinex\x1b) - .S2D to .RAW converter.";
const std::string ArrowTitle = "(kalmodravinex\xe2\x86\x90) - .S2D to .RAW converter.";
const std::string BannerStart = std::string("\r\n") + "\\(kalmodravinex\x1b\\) - \\.S2D to \\.RAW converter\\." +
                                "\r\nVersion 0\\.2[^\r\n]*\r\n\r\nInput file :";

TEST(BannerTest, RedirectedOutputGetsTheBannerBytesExactly) {
    TempDir dir;
    // No terminal at all: a new session without a controlling terminal, input from /dev/null.
    const std::string command = "setsid -w '" S2DRAW_BINARY "' </dev/null >'" + (dir / "out").string() +
                                "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string out = readFile(dir / "out");
    // The input ends before the first answer: the run ends with its report.
    const std::regex wholeRun(std::string(BannerStart) +
                              "\r\nInput past end of file in module KALMO    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    EXPECT_TRUE(std::regex_match(out, wholeRun)) << out;
    EXPECT_EQ(out.substr(2, TitleLine.size() + 2), TitleLine + "\r\n");
    EXPECT_EQ(readFile(dir / "err"), "");
}

TEST(BannerTest, RedirectedOutputAtATerminalLeavesTheScreenAlone) {
    TempDir dir;
    PtyOptions options;
    options.standardOutput = dir / "out";
    PtyProcess run(options);
    ASSERT_TRUE(run.waitUntilIdle()) << "the first question waits for its answer";
    run.type("\x03");  // a break: the answer typed so far ends the run, with no pause
    const PtyExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    const std::string out = readFile(dir / "out");
    EXPECT_TRUE(std::regex_match(out, std::regex(BannerStart + "\\*Break\\*"))) << out;
    EXPECT_FALSE(run.screen().shows("kalmodravinex"));
}

TEST(BannerTest, TerminalShowsTheBannerBelowTheCursor) {
    struct Case {
        const char* name;
        std::string before;  // where the terminal's cursor stands when the program starts
        bool answers;        // whether the terminal answers the cursor position query
        int titleRow;
    };
    const Case cases[] = {
        {"after a prompt line", "$ s2draw\r\n", true, 2},
        {"on the bottom row", "\x1b[25;1H", true, 21},
        {"unanswered query", "$ s2draw\r\n", false, 2},
    };
    for (const Case& c : cases) {
        PtyOptions options;
        options.initialScreen = c.before;
        options.answerQueries = c.answers;
        PtyProcess run(options);
        ASSERT_TRUE(run.waitForText("Input file :")) << c.name;
        const VtScreen& screen = run.screen();
        EXPECT_EQ(screen.rowShowing(ArrowTitle), c.titleRow) << c.name << "\n" << screen.text();
        EXPECT_EQ(screen.rowText(c.titleRow - 1), "") << c.name;
        EXPECT_EQ(screen.cell(c.titleRow, 14), U'\u2190') << c.name;
        EXPECT_EQ(screen.rowText(c.titleRow + 1).substr(0, 11), "Version 0.2") << c.name;
        EXPECT_EQ(screen.rowText(c.titleRow + 2), "") << c.name;
        EXPECT_EQ(screen.cursor(), (VtPos{c.titleRow + 3, 12})) << c.name;
        EXPECT_EQ(run.output().find('\x1b' + std::string(")")), std::string::npos)
            << c.name << ": byte 27 never reaches the terminal as itself";
        run.type("\x03");
        ASSERT_TRUE(run.waitForText("Hit any key to return to system")) << c.name;
        // Keys typed in the pause's first moment are discarded: this one comes once it waits.
        ASSERT_TRUE(run.waitUntilIdle()) << c.name;
        run.type("x");
        const PtyExit exit = run.waitForExit();
        EXPECT_TRUE(exit.exited) << c.name;
        EXPECT_EQ(exit.exitCode, 0) << c.name;
    }
}

}  // namespace
}  // namespace s2draw::test
