// The test terminal itself: the emulator reads what a terminal would show, and a program run under
// the pseudo-terminal is seen, answered and ended as a person at a terminal would see it.
#include <gtest/gtest.h>

#include <csignal>

#include "support/PtyProcess.h"
#include "support/TempDir.h"
#include "support/VtScreen.h"

namespace s2draw::test {
namespace {

using namespace std::chrono_literals;

// Codes 31 and 44 select palette entries 1 and 4, and the reset puts the arrow back to the default
// colour. The arrow is three bytes but one cell, so the cursor ends in column 2.
TEST(VtScreenTest, ShowsTextCursorAndColours) {
    VtScreen screen;
    screen.feed("ab\r\n\x1b[31;44mX\x1b[0m\xe2\x86\x90");
    EXPECT_EQ(screen.rowText(0), "ab");
    EXPECT_EQ(screen.rowText(1), "X\xe2\x86\x90");
    EXPECT_EQ(screen.cell(1, 1), U'\u2190');
    EXPECT_EQ(screen.cell(1, 2), 0u);
    EXPECT_EQ(screen.cursor(), (VtPos{1, 2}));
    EXPECT_EQ(screen.foreground(1, 0).kind, VtColour::Kind::Indexed);
    EXPECT_EQ(screen.foreground(1, 0).index, 1);
    EXPECT_EQ(screen.background(1, 0).index, 4);
    EXPECT_EQ(screen.foreground(1, 1).kind, VtColour::Kind::Default);
    EXPECT_EQ(screen.rowShowing("X"), 1);
    // The letters are neighbours only across the line break, which must not count as a match.
    EXPECT_FALSE(screen.shows("abX"));
}

TEST(VtScreenTest, TracksModesBellsAndScrolling) {
    VtScreen screen(3, 10);
    // Hides the cursor, asks for a steady underline (shape 4, so blinking goes off too) and rings
    // once.
    screen.feed("\x1b[?25l\x1b[4 q\a");
    EXPECT_FALSE(screen.cursorVisible());
    EXPECT_EQ(screen.cursorShape(), VtScreen::CursorShape::Underline);
    EXPECT_FALSE(screen.cursorBlinking());
    EXPECT_EQ(screen.bells(), 1);
    screen.feed("\x1b[?1049h");
    EXPECT_TRUE(screen.alternateScreen());
    // Four lines on three rows push exactly one line, the oldest, off the top of the normal
    // screen.
    screen.feed("\x1b[?1049l1\r\n2\r\n3\r\n4");
    EXPECT_FALSE(screen.alternateScreen());
    ASSERT_EQ(screen.scrolledOff().size(), 1u);
    EXPECT_EQ(screen.scrolledOff()[0], "1");
    EXPECT_EQ(screen.text(), "2\n3\n4\n");
}

TEST(VtScreenTest, AnswersPositionAndAttributeQueries) {
    VtScreen screen;
    // The sequence and its report both count from 1, unlike cursor(), so 5;7 comes back unchanged.
    screen.feed("\x1b[5;7H\x1b[6n");
    EXPECT_EQ(screen.takeAnswers(), "\x1b[5;7R");
    // The first call emptied the store, so an answer cannot be sent twice.
    EXPECT_EQ(screen.takeAnswers(), "");
    screen.feed("\x1b[c");
    // Only the start is compared; the attributes that follow are libvterm's own choice.
    EXPECT_EQ(screen.takeAnswers().substr(0, 3), "\x1b[?");
}

// The script reaches the shell as one argument, with no quoting added here.
PtyOptions shell(const std::string& script) {
    PtyOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    return options;
}


// The text is printed only if both input and output are terminals, while exit 3 runs either way. A
// missing terminal therefore shows in the text checks and not in the exit code.
TEST(PtyProcessTest, PassesEnvironmentAndSeesTheScreen) {
    PtyOptions options = shell("test -t 0 && test -t 1 && printf 'tty %s' \"$S2DRAW_PROBE\"; exit 3");
    options.environment["S2DRAW_PROBE"] = "ok";
    PtyProcess process(options);
    const PtyExit exit = process.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 3);
    EXPECT_EQ(process.screen().rowText(0), "tty ok");
    EXPECT_EQ(process.output(), "tty ok");
}

// The answer ESC [3;5R is six bytes, which is what the first dd reads; od then spells them out as
// characters. Output processing is off in raw mode, so the script sends its own carriage returns.
TEST(PtyProcessTest, AnswersTheCursorQueryAndTakesTypedKeys) {
    // Raw mode, so that the answer needs no line end and is not echoed.
    PtyProcess process(shell(
        "stty raw -echo; printf '\\033[3;5H\\033[6n'; a=$(dd bs=6 count=1 2>/dev/null | od -An -c);"
        " printf '\\r\\nanswer:%s\\r\\n' \"$a\"; k=$(dd bs=2 count=1 2>/dev/null); printf 'key:%s' \"$k\""));
    ASSERT_TRUE(process.waitForText("answer:"));
    EXPECT_NE(process.screen().text().find("033   [   3   ;   5   R"), std::string::npos)
        << process.screen().text();
    // Typed only after the answer has been printed, so the first dd cannot take these keys.
    process.type("xy");
    EXPECT_TRUE(process.waitForText("key:xy"));
    EXPECT_EQ(process.waitForExit().exitCode, 0);
}

// cat ends at once on /dev/null. The word "out" goes through /dev/tty, which proves that the pty
// is still the controlling terminal when both standard streams are elsewhere.
TEST(PtyProcessTest, RedirectsStandardInputAndOutput) {
    TempDir dir;
    PtyOptions options = shell("cat; test -t 0 || echo in-redirected; test -t 1 || echo out >/dev/tty");
    options.standardInput = "/dev/null";
    options.standardOutput = dir / "out.txt";
    PtyProcess process(options);
    EXPECT_EQ(process.waitForExit().exitCode, 0);
    EXPECT_EQ(readFile(dir / "out.txt"), "in-redirected\n");
    EXPECT_TRUE(process.screen().shows("out"));
}

TEST(PtyProcessTest, KillsAProgramThatDoesNotEndAndReportsSignals) {
    PtyProcess hanging(shell("sleep 30"));
    // 200 ms is far short of the 30 s sleep, so the wait must run out and kill the shell.
    const PtyExit timedOut = hanging.waitForExit(200ms);
    EXPECT_TRUE(timedOut.timedOut);
    EXPECT_EQ(timedOut.signal, SIGKILL);

    PtyProcess terminated(shell("echo ready; sleep 30"));
    // Waiting for the text makes sure the script is running before the signal is sent.
    ASSERT_TRUE(terminated.waitForText("ready"));
    terminated.signal(SIGTERM);
    const PtyExit ended = terminated.waitForExit();
    EXPECT_FALSE(ended.exited);
    EXPECT_EQ(ended.signal, SIGTERM);
}

// The sleeping program has a time limit on its wait, so waitUntilIdle() must run to its own
// timeout and return false.
TEST(PtyProcessTest, TellsAWaitForInputFromATimedOne) {
    PtyProcess sleeping(shell("sleep 30"));
    EXPECT_FALSE(sleeping.waitUntilIdle(200ms)) << "a sleep ends by itself: it is no wait for an event";

    // The second read keeps the shell alive after the echo, and the brackets would reveal stray
    // characters around the line.
    PtyProcess reading(shell("read -r line; echo \"got [$line]\"; read -r line"));
    ASSERT_TRUE(reading.waitUntilIdle()) << "the shell waits for a line";
    reading.type("x\n");
    EXPECT_TRUE(reading.waitForText("got [x]")) << reading.screen().text();
}

TEST(PtyProcessTest, ReportsAProgramThatCannotStart) {
    PtyOptions options;
    options.program = "/nonexistent/program";
    // The failed start must surface in the constructor, not later as an exit code.
    EXPECT_THROW(PtyProcess{options}, std::runtime_error);
}

}  // namespace
}  // namespace s2draw::test
