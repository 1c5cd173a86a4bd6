// The four questions of the dialogue asked through LineInput by the line input driver, answered from files and
// typed at a pseudo-terminal: every way gives the same accepted values.
#include <gtest/gtest.h>

#include "base/Bytes.h"
#include "support/PtyProcess.h"
#include "support/TempDir.h"

namespace s2draw::test {

namespace {

// "abc" is refused as a preview answer; the next line answers the question again.
constexpr const char* AnswerLines[] = {"demo.s2d", "  out file.raw  ", "abc", "1", "0"};
// What the driver must record for AnswerLines: the spaces around "  out file.raw  " are dropped
// but the one inside stays, and the refused "abc" leaves no entry, so five lines give four values.
constexpr const char* Accepted = "text [demo.s2d]\ntext [out file.raw]\nsingle 1\nsingle 0\n";

// Every line gets lineEnd, the last one too: an answer cut off by the end of the input is not
// accepted, as EndOfInputAndBreakEndTheRun shows.
Bytes joined(const char* lineEnd) {
    Bytes text;
    for (const char* line : AnswerLines) text += Bytes(line) + lineEnd;
    return text;
}

// Sets up one run of the driver, which writes its accepted values to the file named by its
// argument. Declare it before the PtyProcess, so that the process object is destroyed before the
// directory it works in.
struct AskRun {
    TempDir dir;
    PtyOptions options;

    AskRun() {
        options.program = S2DRAW_DRIVERS_DIR "/lineinput_driver";
        options.arguments = {(dir / "results").string()};
    }
    // Call this and outputTo() before making the PtyProcess, which is given the options at
    // construction. A stream that is not redirected stays at the pseudo-terminal.
    void inputFrom(ByteView text) {
        writeFile(dir / "answers", text);
        options.standardInput = dir / "answers";
    }
    void outputTo() { options.standardOutput = dir / "dialogue"; }
    std::string results() { return readFile(dir / "results"); }
    std::string dialogue() { return readFile(dir / "dialogue"); }
};

TEST(LineInputAskTool, FilesOfEveryLineEndGiveTheSameValues) {
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        AskRun run;
        run.inputFrom(joined(lineEnd));
        run.outputTo();
        PtyProcess process(run.options);
        const PtyExit exit = process.waitForExit();
        EXPECT_TRUE(exit.exited) << testing::PrintToString(lineEnd);
        EXPECT_EQ(run.results(), Accepted) << testing::PrintToString(lineEnd);
        // The dialogue ends its lines with CR LF whatever ends the answers, and echoes the second
        // answer with the spaces that the accepted value lacks.
        EXPECT_EQ(run.dialogue(),
                  "Input file :demo.s2d\r\n"
                  "Output file (plase add .RAW):  out file.raw  \r\n"
                  "Preview (1 = on, 0 = off) :abc\r\n"
                  "\r\n"
                  "Redo from start\r\n"
                  "Preview (1 = on, 0 = off) :1\r\n"
                  ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :0\r\n")
            << testing::PrintToString(lineEnd);
    }
}

TEST(LineInputAskTool, TypedAnswersGiveTheSameValues) {
    AskRun run;
    PtyProcess process(run.options);
    // One text to wait for before each answer. The fourth is "Redo from start" because the preview
    // question is already on the screen from the refused "abc" and would match at once.
    const char* prompts[] = {"Input file :", "Output file (plase add .RAW):",
                             "Preview (1 = on, 0 = off) :", "Redo from start",
                             ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :"};
    for (std::size_t i = 0; i < std::size(AnswerLines); ++i) {
        ASSERT_TRUE(process.waitForText(prompts[std::min<std::size_t>(i, 4)])) << process.screen().text();
        process.type(Bytes(AnswerLines[i]) + "\r");
    }
    EXPECT_TRUE(process.waitForExit().exited);
    EXPECT_EQ(run.results(), Accepted);
    const VtScreen& screen = process.screen();
    // Only the refused attempt shows "abc", so this finds its row and not that of the repeated
    // question; the rows below are then checked relative to it.
    const int asked = screen.rowShowing("Preview (1 = on, 0 = off) :abc");
    ASSERT_GE(asked, 0) << screen.text();
    EXPECT_EQ(screen.rowText(asked + 1), "");
    EXPECT_EQ(screen.rowText(asked + 2), "Redo from start");
    EXPECT_EQ(screen.rowText(asked + 3), "Preview (1 = on, 0 = off) :1");
}

TEST(LineInputAskTool, KeysTypedAheadAnswerTheFirstQuestion) {
    AskRun run;
    PtyProcess process(run.options);
    // The cursor position query comes once the terminal is in raw mode; keys typed from then on
    // wait for the editor, even those that arrive while the query waits for its reply.
    ASSERT_TRUE(process.waitForOutput("\x1b[6n"));
    // All four answers go out in one piece, so what follows the first Enter has to be kept for the
    // later questions.
    process.type("demo.s2d\rout\r1\r0\r");
    EXPECT_TRUE(process.waitForExit().exited);
    EXPECT_EQ(run.results(), "text [demo.s2d]\ntext [out]\nsingle 1\nsingle 0\n");
    EXPECT_TRUE(process.screen().shows("Input file :demo.s2d"));
}

TEST(LineInputAskTool, EditingKeysAtTheTerminal) {
    AskRun run;
    PtyProcess process(run.options);
    ASSERT_TRUE(process.waitForText("Input file :"));
    // demo.s2, Left Left x (overwrites the s), End d, Ctrl+Left (to the x), Ins X
    process.type("demo.s2\x1b[D\x1b[Dx\x1b[Fd\x1b[1;5D\x1b[2~X\r");
    ASSERT_TRUE(process.waitForText("Output file (plase add .RAW):"));
    // Waiting for the "a" to show makes sure that Esc has something to clear and arrives as a key
    // of its own.
    process.type("a");
    ASSERT_TRUE(process.waitForText("Output file (plase add .RAW):a"));
    process.type("\x1b");  // a lone Esc clears the line once the moment has passed
    // The row is looked up before the wait, as the text with the "a" can no longer be found once
    // the line is cleared.
    const int row = process.screen().rowShowing("Output file (plase add .RAW):a");
    ASSERT_TRUE(process.waitFor([row](const VtScreen& screen) { return screen.rowText(row) == "Output file (plase add .RAW):"; }))
        << process.screen().text();
    // Sent only after the line is seen empty: a "b" right behind the Esc could be read with it as
    // one key.
    process.type("b\r1.5\r-0\r");
    EXPECT_TRUE(process.waitForExit().exited);
    // The name goes demo.s2, demo.x2, demo.x2d, demo.Xx2d. The second value is "b" alone because
    // Esc removed the "a", and -0 is recorded without its sign.
    EXPECT_EQ(run.results(), "text [demo.Xx2d]\ntext [b]\nsingle 1.5\nsingle 0\n");
}

TEST(LineInputAskTool, RedirectedInputShowsOnTheScreen) {
    AskRun run;
    run.inputFrom(joined("\n"));
    PtyProcess process(run.options);
    EXPECT_TRUE(process.waitForExit().exited);
    EXPECT_EQ(run.results(), Accepted);
    EXPECT_TRUE(process.screen().shows("Output file (plase add .RAW):  out file.raw")) << process.screen().text();
}

TEST(LineInputAskTool, TypedInputWithRedirectedOutput) {
    AskRun run;
    run.outputTo();
    PtyProcess process(run.options);
    // The questions go to the dialogue file here, so the sign that the editor is ready is its
    // cursor query at the terminal.
    ASSERT_TRUE(process.waitForOutput("\x1b[6n"));
    process.type("demo.s2d\rout\r1\r0\r");
    EXPECT_TRUE(process.waitForExit().exited);
    EXPECT_EQ(run.results(), "text [demo.s2d]\ntext [out]\nsingle 1\nsingle 0\n");
    // The exact comparison also shows that none of the editor's control sequences get into the
    // redirected dialogue.
    EXPECT_EQ(run.dialogue(),
              "Input file :demo.s2d\r\nOutput file (plase add .RAW):out\r\n"
              "Preview (1 = on, 0 = off) :1\r\n.RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :0\r\n");
    EXPECT_TRUE(process.screen().shows("demo.s2d"));
}

TEST(LineInputAskTool, EndOfInputAndBreakEndTheRun) {
    AskRun partial;
    // "out" has no line end, so it is neither accepted nor echoed: the report follows the bare
    // question, and the results hold the error alone, without the first answer.
    partial.inputFrom("demo.s2d\r\nout");
    partial.outputTo();
    PtyProcess ended(partial.options);
    EXPECT_TRUE(ended.waitForExit().exited);
    EXPECT_EQ(partial.results(), "error 62\n");
    EXPECT_NE(partial.dialogue().find("Output file (plase add .RAW):\r\nInput past end of file in module"),
              std::string::npos)
        << partial.dialogue();

    AskRun broken;
    PtyProcess process(broken.options);
    ASSERT_TRUE(process.waitForText("Input file :"));
    // Two Lefts put the cursor on the "b" before Ctrl+C, yet *Break* must appear after the whole
    // line and not overwrite "bc".
    process.type("abc\x1b[D\x1b[D\x03");
    EXPECT_TRUE(process.waitForExit().exited);
    EXPECT_EQ(broken.results(), "break\n");
    EXPECT_TRUE(process.screen().shows("Input file :abc*Break*")) << process.screen().text();
}

}  // namespace

}  // namespace s2draw::test
