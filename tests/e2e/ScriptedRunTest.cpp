// Whole runs of the built program as scripts make them: answers from a file, the dialogue into a
// file, no terminal at all. The dialogue is compared byte for byte, the output with the image
// computed straight from the screen file's bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "converter/RawWriter.h"
#include "generator/ScreenFileBuilder.h"
#include "support/ReferenceImage.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;

// What one run leaves behind, filled in by runScripted. The exit code starts at -1, a value no
// exited process can report, so a shell ended by a signal fails every check for 0 or 2.
struct Scripted {
    int exitCode = -1;
    std::string dialogue;
    std::string errors;
};

// Runs the program in dir in a new session (so it has no controlling terminal), answers on
// standard input, the dialogue on standard output.
Scripted runScripted(const TempDir& dir, const std::string& answers, const std::string& arguments = "") {
    // The answers, dialogue and errors files all land in dir beside the input, so a test must not
    // use those names for its own files.
    writeFile(dir / "answers", answers);
    // The -w makes setsid wait when it forks and pass on the program's exit status; without it the
    // files could be read before the run ends. The arguments stand unquoted so that the shell
    // splits "--help extra" into two words, while the two quoted paths must hold no single quote.
    const std::string command = "cd '" + dir.path().string() + "' && setsid -w '" S2DRAW_BINARY "' " + arguments +
                                " <answers >dialogue 2>errors";
    const int status = std::system(command.c_str());
    Scripted run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.dialogue = readFile(dir / "dialogue");
    run.errors = readFile(dir / "errors");
    return run;
}

// The escape byte is part of the expected text; the ")" after it is no hex digit, so it ends the
// \x1b escape.
const std::string Banner = "\r\n(kalmodravinex\x1b) - .S2D to .RAW converter.\r\n"
                           "Version 0.2 (s2draw " S2DRAW_VERSION ", for Linux terminals)\r\n\r\n";

// The colour place comes as text because large values print in exponent form, while the other two
// are written here as plain integers.
std::string placeLines(std::uint32_t patternBase, std::uint32_t mapCursor, const std::string& colorBase) {
    return "Tile Map at  " + std::to_string(patternBase) + " \r\n" +
           "Cell Data at  " + std::to_string(mapCursor) + " \r\n" +
           "Color Data at  " + colorBase + " \r\n";
}

// Adds the fixed distance of each place from its layout field. The colour place is written as a
// plain integer, which matches the program only up to 9999999, so a layout with a larger one needs
// the overload above.
std::string placeLines(const ScreenLayout& layout) {
    return placeLines(layout.patternField + 52u, layout.mapField + 37u, std::to_string(layout.colorField + 17u));
}

// The header sizes are where the pixels begin in each kind of file: 512 bytes for grey, 1538 for
// RGB.
std::string closingText(RawKind kind) {
    std::string text = "Open file in .RAW format - Adobe Photoshop settings :\r\nWidth = 512\r\nHeight = 512\r\n";
    text += kind == RawKind::Gray8 ? "1 channel, 8 bit\r\nHeader = 512\r\n"
                                      : "3 channels, 8 bit, Interlaced\r\nHeader = 1538\r\n";
    return text;
}

// The line printed between the last answer and the closing text when the preview is off; with the
// preview on that line is empty.
const std::string Dots(64, '.');

TEST(ScriptedRun, ConvertsBothKindsWithTheExactDialogue) {
    const ScreenFileBuilder screen = randomScreenFile(2026, 300000);
    for (const auto& [kindAnswer, kind] : {std::pair{"1", RawKind::Gray8}, std::pair{"0", RawKind::Rgb24}}) {
        // A new folder for each kind, because a run writes into an existing OUT.RAW without
        // shortening it and the first image would show through in the second.
        TempDir dir;
        writeFile(dir / "IN.S2D", screen.bytes());
        const Scripted run = runScripted(dir, std::string("IN.S2D\r\nOUT.RAW\r\n0\r\n") + kindAnswer + "\r\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errors, "");
        // The answers appear after their prompts although no terminal echoes them: the program
        // writes them itself, so they belong to the expected bytes.
        EXPECT_EQ(run.dialogue, Banner + "Input file :IN.S2D\r\n" + "Info for      IN.S2D\r\n" +
                                    placeLines(screen.layout()) + "Output file (plase add .RAW):OUT.RAW\r\n" +
                                    "Preview (1 = on, 0 = off) :0\r\n" +
                                    ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :" + kindAnswer + "\r\n" +
                                    Dots + "\r\n" + closingText(kind));
        const std::string output = readFile(dir / "OUT.RAW");
        ASSERT_EQ(output.size(), static_cast<std::size_t>(freshImageSize(kind)));
        // Compared inside EXPECT_TRUE, so that a failure does not print two whole binary images.
        EXPECT_TRUE(output == referenceImage(screen.bytes(), kind)) << "the image differs";
    }
}

TEST(ScriptedRun, HeadlessPreviewRunCompletesWithoutDots) {
    const ScreenFileBuilder screen = randomScreenFile(7, 4096);
    TempDir dir;
    writeFile(dir / "IN.S2D", screen.bytes());
    // These answers end in a bare line feed, yet the expected dialogue still ends its lines with a
    // carriage return and line feed.
    const Scripted run = runScripted(dir, "IN.S2D\nOUT.RAW\n1\n0\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.dialogue, Banner + "Input file :IN.S2D\r\n" + "Info for      IN.S2D\r\n" + placeLines(screen.layout()) +
                                "Output file (plase add .RAW):OUT.RAW\r\n" + "Preview (1 = on, 0 = off) :1\r\n" +
                                ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :0\r\n" + "\r\n" +
                                closingText(RawKind::Rgb24));
    EXPECT_TRUE(readFile(dir / "OUT.RAW") == referenceImage(screen.bytes(), RawKind::Rgb24));
}

// The preview is on for an answer of exactly 1; any other number (2, -1, 0.5, 1E+01) prints the dots.
TEST(ScriptedRun, OnlyAnAnswerOfOneTurnsThePreviewOn) {
    const ScreenFileBuilder screen = randomScreenFile(5, 8192);
    // The answer counts by its value, not its spelling: "1.0" turns the preview on, while "1E+01"
    // is ten and does not.
    for (const auto& [answer, previewOn] : {std::pair{"1", true}, std::pair{"2", false}, std::pair{"-1", false},
                                            std::pair{".5", false}, std::pair{"1E+01", false}, std::pair{"1.0", true}}) {
        TempDir dir;
        writeFile(dir / "IN.S2D", screen.bytes());
        const Scripted run = runScripted(dir, std::string("IN.S2D\r\nOUT.RAW\r\n") + answer + "\r\n1\r\n");
        const std::string asked = std::string("Preview (1 = on, 0 = off) :") + answer + "\r\n" +
                                  ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :1\r\n";
        const std::string walk = previewOn ? "\r\n" : Dots + "\r\n";
        // The walk is searched for between the echoed format answer and the closing text, so a
        // line of dots cannot pass for the empty line of a preview run, nor the reverse.
        EXPECT_NE(run.dialogue.find(asked + walk + closingText(RawKind::Gray8)), std::string::npos)
            << answer << "\n" << run.dialogue;
        EXPECT_TRUE(readFile(dir / "OUT.RAW") == referenceImage(screen.bytes(), RawKind::Gray8)) << answer;
    }
}

TEST(ScriptedRun, WrongSignatureEndsAfterItsMessage) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no such file
    };
    // The second case differs from the signature "SEGA SATURN SCR" in its letter case, the third
    // stops four characters short of it.
    for (const Case& c : {Case{"missing file", nullptr}, Case{"lower-case signature", "sega saturn scr and more"},
                          Case{"short file", "SEGA SATURN"}}) {
        TempDir dir;
        if (c.content) writeFile(dir / "IN.S2D", c.content);
        // Answers to all four questions are supplied, so a program that went on past the message
        // would find them and create OUT.RAW.
        const Scripted run = runScripted(dir, "IN.S2D\r\nOUT.RAW\r\n0\r\n1\r\n");
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_EQ(run.dialogue, Banner + "Input file :IN.S2D\r\nInfo for      IN.S2D\r\n"
                                         "This is not a .S2D or SEGA SATURN SCR file!\r\n")
            << c.name;
        EXPECT_TRUE(fs::exists(dir / "IN.S2D")) << c.name << ": the input stays (created empty when missing)";
        EXPECT_EQ(readFile(dir / "IN.S2D"), c.content ? c.content : "") << c.name;
        EXPECT_FALSE(fs::exists(dir / "OUT.RAW")) << c.name;
    }
}

// With nothing after the 15 bytes of the signature, the layout fields count as zero, which leaves
// only the fixed distances 52, 37 and 17. The image is 512 header bytes and 512 x 512 pixels,
// 262656 in all.
TEST(ScriptedRun, SignatureAloneGivesTheSmallestPlacesAndAZeroImage) {
    TempDir dir;
    writeFile(dir / "IN.S2D", "SEGA SATURN SCR");
    const Scripted run = runScripted(dir, "IN.S2D\r\nOUT.RAW\r\n0\r\n1\r\n");
    EXPECT_NE(run.dialogue.find(placeLines(52, 37, "17")), std::string::npos) << run.dialogue;
    EXPECT_EQ(readFile(dir / "OUT.RAW"), std::string(262656, '\0'));
}

// The printed place is the field plus 17, with seven significant digits: 9999982 gives 9999999,
// the last plain number; 9999983 gives 10000000, printed 1E+07; 16777215 gives 16777232, cut to
// 1.677723E+07.
TEST(ScriptedRun, LargeColourPlacePrintsInExponentForm) {
    struct Case {
        std::uint32_t colorField;
        const char* printed;
    };
    for (const Case& c : {Case{9999982, "9999999"}, Case{9999983, "1E+07"}, Case{16777215, "1.677723E+07"}}) {
        ScreenLayout layout;
        layout.colorField = c.colorField;
        const ScreenFileBuilder screen(layout);
        TempDir dir;
        writeFile(dir / "IN.S2D", screen.bytes());
        const Scripted run = runScripted(dir, "IN.S2D\r\nOUT.RAW\r\n0\r\n1\r\n");
        // The line end before and the space after the number pin the whole of it, so 9999999
        // cannot match as the start of a longer one.
        EXPECT_NE(run.dialogue.find("\r\nColor Data at  " + std::string(c.printed) + " \r\n"), std::string::npos)
            << c.colorField << "\n" << run.dialogue;
    }
}

TEST(ScriptedRun, RefusedAnswersAreAskedAgain) {
    const ScreenFileBuilder screen;
    TempDir dir;
    writeFile(dir / "IN.S2D", screen.bytes());
    // Five of the nine lines are refused: a comma in either name, letters for a number, 1E39
    // beyond single precision, and 1.5% with its type sign. A refusal repeats only its own
    // question; the answers already taken stand.
    const Scripted run = runScripted(dir, "IN,S2D\r\nIN.S2D\r\nA,B\r\nOUT.RAW\r\nabc\r\n0\r\n1E39\r\n1.5%\r\n1\r\n");
    EXPECT_EQ(run.exitCode, 0);
    // Begins with a line end of its own, which gives an empty line after a refused answer, or ends
    // the line of "Overflow" and "Type mismatch".
    const std::string redo = "\r\nRedo from start\r\n";
    EXPECT_EQ(run.dialogue,
              Banner + "Input file :IN,S2D\r\n" + redo + "Input file :IN.S2D\r\n" + "Info for      IN.S2D\r\n" +
                  placeLines(screen.layout()) + "Output file (plase add .RAW):A,B\r\n" + redo +
                  "Output file (plase add .RAW):OUT.RAW\r\n" + "Preview (1 = on, 0 = off) :abc\r\n" + redo +
                  "Preview (1 = on, 0 = off) :0\r\n" + ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :1E39\r\n" +
                  "\r\nOverflow" + redo + ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :1.5%\r\n" +
                  "\r\nType mismatch" + redo + ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :1\r\n" + Dots +
                  "\r\n" + closingText(RawKind::Gray8));
}

TEST(ScriptedRun, InputEndingBeforeAnAnswerIsReported) {
    const ScreenFileBuilder screen;
    TempDir dir;
    writeFile(dir / "IN.S2D", screen.bytes());
    const Scripted run = runScripted(dir, "IN.S2D\r\nOUT.RA");
    EXPECT_EQ(run.exitCode, 0);
    // The prompt is followed at once by a line end: the unfinished "OUT.RA" is neither echoed nor
    // taken as a name.
    const std::string tail = "Output file (plase add .RAW):\r\nInput past end of file in module KALMO    at address ";
    const auto at = run.dialogue.find(tail);
    ASSERT_NE(at, std::string::npos) << run.dialogue;
    // Nine characters of address and the final line end. The address itself is not compared, but
    // the length rules out anything after it, such as a request for a key.
    EXPECT_EQ(run.dialogue.size(), at + tail.size() + 9 + 2) << "the report ends the dialogue";
    EXPECT_FALSE(fs::exists(dir / "OUT.RAW"));
}

TEST(ScriptedRun, ExistingOutputKeepsItsSizeAndOtherBytes) {
    const ScreenFileBuilder screen = randomScreenFile(3, 8192);
    TempDir dir;
    writeFile(dir / "IN.S2D", screen.bytes());
    // Must be longer than the image, so that there is a tail to compare; a shorter file would also
    // make the last substr throw.
    const std::string before(1000000, 'x');
    writeFile(dir / "OUT.RAW", before);
    runScripted(dir, "IN.S2D\r\nOUT.RAW\r\n0\r\n0\r\n");
    const std::string after = readFile(dir / "OUT.RAW");
    ASSERT_EQ(after.size(), before.size());
    const std::string image = referenceImage(screen.bytes(), RawKind::Rgb24);
    // Three stretches are checked: the 1538 header bytes stay as they were, the pixels are
    // replaced, and what lies past the image is untouched.
    EXPECT_EQ(after.substr(0, 1538), before.substr(0, 1538));
    EXPECT_TRUE(after.substr(1538, image.size() - 1538) == image.substr(1538));
    EXPECT_EQ(after.substr(image.size()), before.substr(image.size()));
}

TEST(CommandLine, HelpVersionAndRefusal) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* inOutput;  // nullptr: nothing on standard output
        // nullptr: standard error is not checked
        const char* inErrors;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: s2draw", nullptr},
        {"--version", 0, "s2draw " S2DRAW_VERSION "\n", nullptr},
        {"IN.S2D", 2, nullptr, "s2draw: unexpected argument 'IN.S2D'"},
        {"--help extra", 2, nullptr, "Try 's2draw --help'"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The answers are empty, but a dialogue that started would still print its banner, so
        // empty output shows that it did not.
        const Scripted run = runScripted(dir, "", c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        if (c.inOutput) {
            EXPECT_NE(run.dialogue.find(c.inOutput), std::string::npos) << c.arguments << "\n" << run.dialogue;
        } else {
            EXPECT_EQ(run.dialogue, "") << c.arguments << ": the dialogue never starts";
        }
        if (c.inErrors) {
            EXPECT_NE(run.errors.find(c.inErrors), std::string::npos) << c.arguments;
        }
    }
}

TEST(Install, PutsTheProgramAndItsManualPage) {
    TempDir prefix;
    // cmake --install needs the top of a build tree, so this holds only while the program is built
    // directly in that folder.
    const fs::path buildDir = fs::path(S2DRAW_BINARY).parent_path();
    const std::string command = "cmake --install '" + buildDir.string() + "' --prefix '" + prefix.path().string() +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists(prefix / "bin/s2draw"));
    const std::string manual = readFile(prefix / "share/man/man1/s2draw.1");
    EXPECT_NE(manual.find(".SH SYNOPSIS"), std::string::npos);
}

}  // namespace
}  // namespace s2draw::test
