// Whole runs of the built program with the preview on: headless, at a terminal, and at a terminal
// that cannot show it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>

#include "generator/ScreenFileBuilder.h"
#include "support/ConverterAtTerminal.h"
#include "support/ProcessState.h"
#include "support/PtyProcess.h"
#include "support/TempDir.h"

namespace s2draw::test {

namespace {


// Runs the built program as a child process and judges it by its exit, its output file and what a
// terminal would show. Each test has its own directory with a generated IN.S2D; the four answers
// come either from a file through runHeadless or as typed keys at a PtyProcess. The child runs at
// its own pace, so a test waits for a text on the screen before it types a key or sends a signal.
// Runs within one test share the directory, and a later run writes into whatever an earlier one
// left under the same name.
const std::string ClosingTitle = "Open file in .RAW format - Adobe Photoshop settings :";

class PreviewRun : public ::testing::Test {
protected:
    // dir is built before this body runs, although it is declared last, so the input already has a
    // directory to go into.
    PreviewRun() { writeFile(dir / "IN.S2D", randomScreenFile(7, 20'000).bytes()); }

    // No terminal at all: a session without a controlling terminal, answers from a file.
    int runHeadless(std::string_view preview, std::string_view kind, const std::string& output) {
        // One answer a line, in the order of the questions: input file, output file, preview,
        // kind.
        writeFile(dir / "answers",
                  "IN.S2D\r\n" + output + "\r\n" + std::string(preview) + "\r\n" + std::string(kind) + "\r\n");
        // The cd comes first because all file names are relative. setsid gives the program a
        // session without a controlling terminal, and -w makes it wait and pass on the exit
        // status. Both output streams land in one text file named after the image.
        const std::string command = "cd '" + dir.path().string() + "' && setsid -w '" S2DRAW_BINARY
                                    "' <answers >'" + output + ".txt' 2>&1";
        // This is a wait status and not an exit code: an exit with 3 arrives as 768. Callers take
        // it apart with WEXITSTATUS or compare it with 0.
        return std::system(command.c_str());
    }

    // At a terminal: the answers typed after their prompts.
    PtyExit runAtTerminal(PtyProcess& run, const char* preview = "1") {
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a PtyExit.
        EXPECT_TRUE(answerQuestions(run, "IN.S2D", "OUT.RAW", preview, "0"));
        // Compared as text, since == on two char pointers would compare addresses. With the
        // preview on, the program holds the picture until a key comes, so the key must go in
        // before the wait for the exit.
        if (std::string_view(preview) == "1") {
            EXPECT_TRUE(passThePreviewHold(run));
        }
        return run.waitForExit();
    }

    // Each caller gets its own copy and may change size, program, TERM or redirection before it
    // starts the process.
    PtyOptions atTerminal() {
        PtyOptions options;
        options.workingDirectory = dir.path();
        return options;
    }

    TempDir dir;
};

TEST_F(PreviewRun, WithoutAnyTerminalThePreviewRunCompletesAndWritesTheSameImage) {
    struct Case {
        const char* kind;
        std::string closing;
    } cases[] = {
        {"1", "1 channel, 8 bit\r\nHeader = 512\r\n"},
        {"0", "3 channels, 8 bit, Interlaced\r\nHeader = 1538\r\n"},
    };
    for (const Case& c : cases) {
        // The kind is part of the name, so the four runs leave four separate images and none
        // starts from another's bytes.
        const std::string preview = std::string("PREVIEW") + c.kind + ".RAW";
        const std::string plain = std::string("PLAIN") + c.kind + ".RAW";
        const int withPreview = runHeadless("1", c.kind, preview);
        const int without = runHeadless("0", c.kind, plain);
        // WEXITSTATUS means something only after a normal exit, so this has to hold before the
        // next two checks.
        ASSERT_TRUE(WIFEXITED(withPreview) && WIFEXITED(without));
        EXPECT_EQ(WEXITSTATUS(withPreview), 0);
        EXPECT_EQ(WEXITSTATUS(without), 0);

        const std::string dialogue = readFile(dir / (preview + ".txt"));
        // Four dots in a row tell the progress dots from the single dot in a file name or in the
        // closing title.
        EXPECT_EQ(dialogue.find("...."), std::string::npos) << dialogue;
        EXPECT_EQ(dialogue.find('\x1b' + std::string("[")), std::string::npos) << "no terminal sequences in the file";
        // The lines must follow each other without a gap. Header is where the first pixel lies, so
        // it differs by kind: 512 for gray, 1538 for colour.
        EXPECT_NE(dialogue.find(ClosingTitle + "\r\nWidth = 512\r\nHeight = 512\r\n" + c.closing), std::string::npos)
            << dialogue;
        // The plain run is the control: the dots that must be missing with the preview on do
        // appear with it off.
        EXPECT_NE(readFile(dir / (plain + ".txt")).find(std::string(64, '.')), std::string::npos);
        EXPECT_EQ(readFile(dir / preview), readFile(dir / plain)) << "kind " << c.kind;
    }
}

TEST_F(PreviewRun, WithThePreviewOffTheTerminalKeepsTheDialogueAndTheDots) {
    PtyProcess run(atTerminal());
    const PtyExit exit = runAtTerminal(run, "0");
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    // Looked for in the raw output, because a switch to the alternate screen and back would leave
    // no trace on the final screen.
    EXPECT_EQ(run.output().find("\x1b[?1049h"), std::string::npos);
    EXPECT_EQ(run.output().find("\x1b[c"), std::string::npos) << "the display is not even asked";
    const VtScreen& screen = run.screen();
    // The three rows are checked as a chain: the question at row 0 or below, the dots under it,
    // the title under the dots. A text that is not found would break the chain.
    const int dots = screen.rowShowing(std::string(64, '.'));
    const int question = screen.rowShowing("Input file :IN.S2D");
    EXPECT_GE(question, 0) << screen.text();
    EXPECT_GT(dots, question);
    EXPECT_GT(screen.rowShowing(ClosingTitle), dots);
}

TEST_F(PreviewRun, AtATerminalOnlyTheClosingTextIsLeftOnTheScreen) {
    PtyProcess run(atTerminal());
    const PtyExit exit = runAtTerminal(run);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    const std::string& out = run.output();
    const auto entered = out.find("\x1b[?1049h");
    ASSERT_NE(entered, std::string::npos);
    // The search starts where the alternate screen was entered, so only a leave that follows the
    // entry counts.
    EXPECT_NE(out.find("\x1b[?1049l", entered), std::string::npos);

    const VtScreen& screen = run.screen();
    EXPECT_FALSE(screen.alternateScreen());
    const char* closing[] = {"", ClosingTitle.c_str(), "Width = 512", "Height = 512", "3 channels, 8 bit, Interlaced",
                             "Header = 1538"};
    // All rows are compared, not just the six closing ones, so a leftover of the dialogue or the
    // picture anywhere fails the test.
    for (int row = 0; row < screen.rows(); ++row) {
        EXPECT_EQ(screen.rowText(row), row < 6 ? closing[row] : "") << row << "\n" << screen.text();
    }
    EXPECT_EQ(readFile(dir / "OUT.RAW").size(), 1538u + 512u * 512u * 3u);
}

TEST_F(PreviewRun, AtATerminalTheFinishedPictureStaysUntilOneKeyThatGoesNoFurther) {
    // A shell reads what the program leaves of the typed keys.
    PtyOptions options = atTerminal();
    options.program = "/bin/bash";
    // bash runs the program as $0 and then reads one line from the same terminal. Keys the program
    // did not take appear between the brackets; IFS= and -r keep blanks and backslashes as typed.
    options.arguments = {"-c", "\"$0\"; IFS= read -r rest; printf 'after [%s]\\n' \"$rest\"", S2DRAW_BINARY};
    PtyProcess run(options);
    // The kind answer brings its own return, so zz is already waiting in the terminal while the
    // picture is drawn.
    ASSERT_TRUE(answerQuestions(run, "IN.S2D", "OUT.RAW", "1", "0\rzz"));  // zz: typed during the walk

    ASSERT_TRUE(run.waitForText("press any key")) << run.screen().text();  // the walk has ended
    // The process at the terminal is bash, so the converter is its child. It is looked up during
    // the hold, while it is still running.
    const pid_t converter = firstChild(run.pid());
    ASSERT_GT(converter, 0);
    const VtScreen& screen = run.screen();
    // Idleness is asked of the converter, since bash would look idle anyway while it waits for its
    // child.
    EXPECT_TRUE(run.waitUntilIdle(PtyProcess::DefaultTimeout, converter))
        << "the keys typed during the walk did not end the hold: it waits for a key";
    EXPECT_TRUE(screen.alternateScreen());
    EXPECT_TRUE(screen.shows("press any key"));
    int coloured = 0;
    for (int row = 0; row < screen.rows(); ++row) {
        for (int column = 0; column < screen.columns(); ++column) {
            if (screen.background(row, column).kind == VtColour::Kind::Rgb) ++coloured;
        }
    }
    EXPECT_GT(coloured, 1000) << "the picture is on the screen";

    run.type("k");
    ASSERT_TRUE(run.waitForText(ClosingTitle)) << screen.text();
    // The return below must not be typed before the shell reads, or the converter might still take
    // it.
    ASSERT_TRUE(run.waitUntilIdle()) << "the converter has ended and the shell reads a line";
    EXPECT_FALSE(screen.alternateScreen());
    const char* closing[] = {"", ClosingTitle.c_str(), "Width = 512", "Height = 512", "3 channels, 8 bit, Interlaced",
                             "Header = 1538"};
    for (int row = 0; row < screen.rows(); ++row) {
        EXPECT_EQ(screen.rowText(row), row < 6 ? closing[row] : "") << row << "\n" << screen.text();
    }
    // This ends the shell's line. Had the k been left over, the line would read "after [k]".
    run.type("\r");
    ASSERT_TRUE(run.waitForText("after [")) << screen.text();
    EXPECT_TRUE(screen.shows("after []")) << "the key was consumed\n" << screen.text();
    EXPECT_TRUE(run.waitForExit().exited);
}

// The hold is seen and safe: it begins only once the whole image is in the file, its hint shows
// in a row of its own at every size (a picture that takes every row is drawn a row smaller), and
// a paste that ends it is used up whole, so none of it reaches the shell.
TEST_F(PreviewRun, TheHoldWaitsWithTheFileWholeAndItsHintShownAndUsesUpAPaste) {
    struct Case {
        int rows;
        // With cells of 10 x 20 pixels, 24 rows by 80 columns are 800 x 480, wider than 4:3, so
        // the picture could take every row; 40 by 60 are 600 x 800, where the width decides and
        // rows stay free.
        int columns;
        const char* kind;
    } cases[] = {{24, 80, "0"}, {30, 100, "1"}, {25, 80, "0"}, {40, 60, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " x " << c.rows << ", kind " << c.kind);
        // An existing output keeps its size, so a colour image of 787970 bytes would spoil a gray
        // one of 262656. A leftover could also pass for a file that is already whole.
        for (const char* name : {"PLAIN.RAW", "OUT.RAW"}) std::filesystem::remove(dir / name);
        ASSERT_EQ(runHeadless("0", c.kind, "PLAIN.RAW"), 0);
        const std::string plain = readFile(dir / "PLAIN.RAW");
        PtyOptions options = atTerminal();
        options.rows = c.rows;
        options.columns = c.columns;
        options.program = "/bin/bash";
        // %q prints what was read in shell quoting, so an empty line shows as '' and control bytes
        // become visible.
        options.arguments = {"-c", "\"$0\"; IFS= read -r rest; printf 'after [%q]\\n' \"$rest\"", S2DRAW_BINARY};
        PtyProcess run(options);
        ASSERT_TRUE(answerQuestions(run, "IN.S2D", "OUT.RAW", "1", c.kind));

        ASSERT_TRUE(run.waitForText("press any key")) << run.screen().text();
        // A plain == inside EXPECT_TRUE keeps a failure from printing both images.
        EXPECT_TRUE(readFile(dir / "OUT.RAW") == plain) << "the whole image is in the file while the picture waits";
        const VtScreen& screen = run.screen();
        const int hint = screen.rowShowing("press any key");
        int picture = 0;
        for (int row = 0; row < screen.rows(); ++row) {
            for (int column = 0; column < screen.columns(); ++column) {
                if (screen.background(row, column).kind != VtColour::Kind::Rgb) continue;
                ++picture;
                EXPECT_LT(row, hint) << "the picture lies above its hint, at column " << column;
            }
        }
        EXPECT_GT(picture, 500) << screen.text();

        // If only the x were taken, the shell's read would get "echo LEAKED" with its return and
        // print it at once.
        run.type("xecho LEAKED\r");  // a paste: its first byte ends the hold
        ASSERT_TRUE(run.waitForText(ClosingTitle)) << screen.text();
        // Line mode is the sign that the terminal was given back. A return typed sooner could be
        // used up with the paste.
        ASSERT_TRUE(run.waitFor([&run](const VtScreen&) { return (run.terminalModes().c_lflag & ICANON) != 0; }))
            << "the program has ended and the shell reads lines";
        run.type("\r");
        ASSERT_TRUE(run.waitForText("after [")) << screen.text();
        EXPECT_TRUE(screen.shows("after ['']")) << "the paste was used up\n" << screen.text();
        EXPECT_TRUE(run.waitForExit().exited);
    }
}

TEST_F(PreviewRun, ASignalDuringTheHoldEndsTheRunWithTheTerminalBack) {
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signalNumber));
        PtyProcess run(atTerminal());
        ASSERT_TRUE(answerQuestions(run, "IN.S2D", "OUT.RAW", "1", "1"));
        ASSERT_TRUE(run.waitForText("press any key")) << run.screen().text();
        run.signal(signalNumber);
        const PtyExit exit = run.waitForExit();
        // The parent must see a death by this very signal, not an ordinary exit code, even though
        // the terminal was put in order first.
        EXPECT_EQ(exit.signal, signalNumber);
        // Modes, screen and cursor belong to the terminal and outlive the process, so they are
        // read after the exit.
        const struct termios modes = run.terminalModes();
        EXPECT_TRUE(modes.c_lflag & ICANON);
        EXPECT_TRUE(modes.c_lflag & ECHO);
        EXPECT_FALSE(run.screen().alternateScreen());
        EXPECT_TRUE(run.screen().cursorVisible());
        EXPECT_EQ(readFile(dir / "OUT.RAW").size(), 512u + 512u * 512u) << "the whole image reached the file";
    }
}

TEST_F(PreviewRun, WithRedirectedAnswersThePreviewOnTheTerminalWaitsForNothing) {
    writeFile(dir / "answers", "IN.S2D\r\nOUT.RAW\r\n1\r\n0\r\n");
    PtyOptions options = atTerminal();
    // Only the standard streams are files; the process still has the pty as its terminal, and the
    // preview is drawn there.
    options.standardInput = dir / "answers";
    options.standardOutput = dir / "dialogue.txt";
    PtyProcess run(options);
    const PtyExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_NE(run.output().find("\x1b[?1049h"), std::string::npos) << "the preview was drawn on the terminal";
    EXPECT_EQ(run.output().find("press any key"), std::string::npos);
    // The same output name and answers as above, so the two dialogues have no reason to differ. It
    // rewrites the answers file, which the first run has finished with.
    ASSERT_EQ(runHeadless("1", "0", "OUT.RAW"), 0);  // no terminal at all, as before the hold
    EXPECT_EQ(readFile(dir / "dialogue.txt"), readFile(dir / "OUT.RAW.txt")) << "the same standard output";
}

TEST_F(PreviewRun, AFailureDuringThePreviewIsReportedOnTheGraphicsScreenUntilTheKey) {
    PtyProcess run(atTerminal());
    // Opening /dev/full succeeds and only writing fails, so the error comes once the preview is
    // already up.
    ASSERT_TRUE(answerQuestions(run, "IN.S2D", "/dev/full", "1", "1"));  // every write fails
    ASSERT_TRUE(run.waitForText("Hit any key to return to system")) << run.screen().text();
    const VtScreen& screen = run.screen();
    EXPECT_TRUE(screen.alternateScreen());
    // The message stands in the second row of the graphics screen, and the dialogue stays hidden
    // on the other screen.
    EXPECT_EQ(screen.rowText(0), "");
    EXPECT_NE(screen.rowText(1).find(" in module KALMO    at address "), std::string::npos) << screen.text();
    EXPECT_FALSE(screen.shows("Input file :"));

    expectPauseThenExit(run);
    EXPECT_FALSE(screen.alternateScreen());
    // The message was on the alternate screen and goes with it when the key ends the run.
    EXPECT_FALSE(screen.shows("KALMO"));
    EXPECT_FALSE(screen.shows("Input file :"));
}

TEST_F(PreviewRun, ATerminalWithoutGraphicsEndsTheRunWithIllegalFunctionCall) {
    PtyOptions options = atTerminal();
    // A dumb terminal is an error when the preview is asked for, unlike no terminal at all, where
    // the run completes.
    options.environment["TERM"] = "dumb";
    PtyProcess run(options);
    ASSERT_TRUE(answerQuestions(run, "IN.S2D", "OUT.RAW", "1", "1"));
    ASSERT_TRUE(run.waitForText("Hit any key to return to system")) << run.screen().text();
    EXPECT_TRUE(run.screen().shows("Illegal function call in module KALMO    at address ")) << run.screen().text();
    EXPECT_TRUE(run.screen().shows("Input file :IN.S2D"));  // the text screen was never left
    EXPECT_EQ(run.output().find("\x1b[?1049h"), std::string::npos);
    expectPauseThenExit(run);
}

}  // namespace

}  // namespace s2draw::test
