// Whole runs of the built program typed at a terminal (a pseudo-terminal with a libvterm screen):
// the dialogue on screen, a break, a fatal error with its pause, and keys typed while the
// terminal is asked where its cursor is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "converter/RawWriter.h"
#include "generator/ScreenFileBuilder.h"
#include "support/ConverterAtTerminal.h"
#include "support/PtyProcess.h"
#include "support/ReferenceImage.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;

class TerminalRun : public ::testing::Test {
protected:
    TerminalRun() {
        writeFile(dir / "IN.S2D", screen.bytes());
        PtyOptions options;
        options.workingDirectory = dir.path();
        options.initialScreen = "$ s2draw\r\n";
        run.emplace(options);
    }

    // Waits for the prompt, then types the answer and Enter.
    void answer(std::string_view prompt, std::string_view text) {
        ASSERT_TRUE(run->waitForText(prompt)) << run->screen().text();
        run->type(std::string(text) + "\r");
    }

    TempDir dir;
    ScreenFileBuilder screen = randomScreenFile(11, 20000);
    std::optional<PtyProcess> run;
};

TEST_F(TerminalRun, ShowsTheDialogueTheDotsAndTheClosingText) {
    ASSERT_TRUE(answerQuestions(*run, "IN.S2D", "OUT.RAW", "0", "1"));
    const PtyExit exit = run->waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);

    const VtScreen& shown = run->screen();
    const int infoRow = shown.rowShowing("Info for      IN.S2D");
    ASSERT_GT(infoRow, 0) << shown.text();
    EXPECT_EQ(shown.rowText(infoRow - 1), "Input file :IN.S2D");
    EXPECT_EQ(shown.rowText(infoRow + 1), "Tile Map at  " + std::to_string(screen.layout().patternField + 52u));
    EXPECT_EQ(shown.rowText(infoRow + 4), "Output file (plase add .RAW):OUT.RAW");
    EXPECT_EQ(shown.rowText(infoRow + 7), std::string(64, '.'));
    const char* closing[] = {"Open file in .RAW format - Adobe Photoshop settings :", "Width = 512", "Height = 512",
                             "1 channel, 8 bit", "Header = 512"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shown.rowText(infoRow + 8 + i), closing[i]);
    EXPECT_EQ(readFile(dir / "OUT.RAW"), referenceImage(screen.bytes(), RawKind::Gray8));
}

TEST_F(TerminalRun, BreakWhileTypingTheOutputName) {
    answer("Input file :", "IN.S2D");
    ASSERT_TRUE(run->waitForText("Output file (plase add .RAW):"));
    run->type("OUT.RA\x1b[D\x1b[D");  // the cursor moved back: *Break* still follows the answer
    const int row = run->screen().rowShowing("Output file (plase add .RAW):");
    ASSERT_TRUE(run->waitFor([row](const VtScreen& shown) {
        return shown.rowText(row) == "Output file (plase add .RAW):OUT.RA" && shown.cursor() == VtPos{row, 33};
    })) << run->screen().text();
    run->type("\x03");
    ASSERT_TRUE(run->waitForText("Output file (plase add .RAW):OUT.RA*Break*")) << run->screen().text();
    expectPauseThenExit(*run);
    EXPECT_FALSE(fs::exists(dir / "OUT.RA"));
}

TEST_F(TerminalRun, FatalErrorIsReportedAndWaitsForAKey) {
    ASSERT_TRUE(answerQuestions(*run, "IN.S2D", "missing/OUT.RAW", "0", "1"));
    ASSERT_TRUE(run->waitForText("Path not found in module KALMO    at address ")) << run->screen().text();
    const VtScreen& shown = run->screen();
    const int reportRow = shown.rowShowing("Path not found in module");
    EXPECT_EQ(shown.rowText(reportRow - 1), "") << "a line end comes before the report";
    EXPECT_EQ(shown.rowText(reportRow - 2), ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :1");
    expectPauseThenExit(*run);
    EXPECT_EQ(shown.rowText(reportRow + 1), "");
    EXPECT_EQ(shown.rowText(reportRow + 2), "Hit any key to return to system");
}

// Keys typed while the start-up query waits for its reply are the first keys of the answer,
// escape sequences included, and the reply is still recognised after them.
TEST(TerminalRunAtStart, KeysTypedBeforeTheCursorReplyBecomeTheFirstKeysOfTheAnswer) {
    TempDir dir;
    writeFile(dir / "IN.S2D", randomScreenFile(11, 20000).bytes());
    struct Case {
        const char* name;
        std::string typed;
    };
    const Case cases[] = {
        {"an arrow key among the letters", "IN.S2X\x1b[DD"},
        {"keys that begin with an arrow key", "\x1b[DIN.S2D"},
        {"Home and Ins, whose sequences carry parameters", "S2D\x1b[H\x1b[2~IN."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.workingDirectory = dir.path();
        options.answerQueries = false;  // the test replies itself, after the keys
        PtyProcess run(options);
        ASSERT_TRUE(run.waitForOutput("\x1b[6n"));
        run.type(c.typed);
        run.type("\x1b[1;1R");
        ASSERT_TRUE(run.waitForText("Input file :IN.S2D")) << run.screen().text();
        run.type("\r");
        ASSERT_TRUE(run.waitForText("Info for      IN.S2D")) << run.screen().text();
    }
}

}  // namespace
}  // namespace s2draw::test
