// "-" as every command's input and output: an input named so is read from standard input (a file
// or a pipe behind it), an output named so goes to standard output, and "./-" is a file of that
// name. What comes through the streams is byte for byte what the named files give.
#include <gtest/gtest.h>

#include <filesystem>

#include "generator/ScreenFileBuilder.h"
#include "support/CommandRun.h"
#include "support/PtyProcess.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;

// The command with its standard input from a file, or from a pipe that a cat writes.
CommandRun withStandardInput(const TempDir& dir, const std::string& arguments, const std::string& input, bool pipe) {
    if (!pipe) return runCommand(dir, arguments + " <" + input);
    return runCommand(dir, "--version >/dev/null && cat " + input + " | '" S2DRAW_BINARY "' " + arguments);
}

struct Fixture {
    TempDir dir;
    Fixture() {
        writeFile(dir / "in.s2d", randomScreenFile(5, 1 << 16).bytes());
        EXPECT_EQ(runCommand(dir, "convert -q in.s2d").exitCode, 0);  // in.png
    }
};

TEST(StandardStreams, DashReadsStandardInputForEveryInput) {
    Fixture f;
    struct Case {
        const char* dashed;  // reads "-" from standard input
        const char* named;   // the same with the file named
        const char* input;   // what standard input holds
        const char* output;  // the file that both write, compared; null: standard output is
    };
    const Case cases[] = {
        {"info --json -", "info --json in.s2d", "in.s2d", nullptr},
        {"convert -q - -o a.out", "convert -q in.s2d -o b.out", "in.s2d", "out"},
        {"import -q - in.s2d -o a.out", "import -q in.png in.s2d -o b.out", "in.png", "out"},
        {"import -q in.png - -o a.out", "import -q in.png in.s2d -o b.out", "in.s2d", "out"},
        {"make -q - -o a.out", "make -q in.png -o b.out", "in.png", "out"},
        {"make -q in.png --template - -o a.out", "make -q in.png --template in.s2d -o b.out", "in.s2d", "out"},
    };
    for (const Case& c : cases) {
        for (const bool pipe : {false, true}) {
            SCOPED_TRACE(std::string(c.dashed) + (pipe ? " from a pipe" : " from a file"));
            fs::remove(f.dir / "a.out");
            fs::remove(f.dir / "b.out");
            const CommandRun dashed = withStandardInput(f.dir, c.dashed, c.input, pipe);
            const CommandRun named = runCommand(f.dir, c.named);
            ASSERT_EQ(dashed.exitCode, 0) << dashed.errors;
            ASSERT_EQ(named.exitCode, 0) << named.errors;
            EXPECT_EQ(dashed.errors, named.errors);
            if (c.output) {
                EXPECT_TRUE(readFile(f.dir / "a.out") == readFile(f.dir / "b.out"));
            } else {
                std::string expected = named.out;
                expected.replace(expected.find("in.s2d"), 6, "-");
                EXPECT_EQ(dashed.out, expected);
            }
            EXPECT_FALSE(fs::exists(f.dir / "-"));
        }
    }
}

TEST(StandardStreams, DashAsOutputWritesStandardOutput) {
    Fixture f;
    const struct {
        const char* dashed;
        const char* named;
    } cases[] = {
        {"convert -q in.s2d -o -", "convert -q in.s2d -o b.out"},
        {"import -q in.png in.s2d -o -", "import -q in.png in.s2d -o b.out"},
        {"make -q in.png -o -", "make -q in.png -o b.out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dashed);
        fs::remove(f.dir / "b.out");
        const CommandRun dashed = runCommand(f.dir, c.dashed);
        ASSERT_EQ(dashed.exitCode, 0) << dashed.errors;
        ASSERT_EQ(runCommand(f.dir, c.named).exitCode, 0);
        EXPECT_TRUE(dashed.out == readFile(f.dir / "b.out"));
        EXPECT_FALSE(fs::exists(f.dir / "-")) << "no file named -";
    }
    // The summary stays on standard error, apart from the bytes.
    const CommandRun summed = runCommand(f.dir, "make in.png -o -");
    EXPECT_EQ(summed.exitCode, 0);
    EXPECT_TRUE(summed.out == readFile(f.dir / "b.out"));
    EXPECT_NE(summed.errors.find("distinct tiles"), std::string::npos) << summed.errors;
}

// A terminal shows no screen file: import and make refuse it there as convert refuses a picture.
TEST(StandardStreams, AScreenFileIsNotWrittenToATerminal) {
    Fixture f;
    for (std::vector<std::string> arguments : {std::vector<std::string>{"make", "-q", "in.png", "-o", "-"},
                                               {"import", "-q", "in.png", "in.s2d", "-o", "-"}}) {
        SCOPED_TRACE(arguments[0]);
        PtyOptions options;
        options.arguments = arguments;
        options.workingDirectory = f.dir.path();
        options.standardInput = "/dev/null";
        options.standardError = f.dir / "errors";
        PtyProcess run(options);
        EXPECT_EQ(run.waitForExit().exitCode, 1);
        EXPECT_EQ(readFile(f.dir / "errors"),
                  "s2draw: standard output: is a terminal; a screen file is not written to it (--force writes it)\n");
        EXPECT_EQ(run.output(), "");
    }
}

TEST(StandardStreams, DotSlashDashNamesAFile) {
    Fixture f;
    fs::copy_file(f.dir / "in.s2d", f.dir / "-");
    const CommandRun info = runCommand(f.dir, "info ./- </dev/null");
    EXPECT_EQ(info.exitCode, 0) << info.errors;
    EXPECT_NE(info.out.find("SEGA SATURN SCR"), std::string::npos);
    fs::remove(f.dir / "-");
    ASSERT_EQ(runCommand(f.dir, "make -q in.png -o ./-").exitCode, 0);
    ASSERT_EQ(runCommand(f.dir, "make -q in.png -o b.out").exitCode, 0);
    EXPECT_TRUE(readFile(f.dir / "-") == readFile(f.dir / "b.out"));
}

TEST(StandardStreams, StandardInputServesOneInputOnly) {
    Fixture f;
    for (const char* arguments : {"info - -", "import - - -o a.out", "make - --template - -o a.out", "convert -q - - -d out",
                                  "convert -q -", "import in.png - --in-place"}) {
        SCOPED_TRACE(arguments);
        const CommandRun run = runCommand(f.dir, std::string(arguments) + " <in.s2d");
        EXPECT_EQ(run.exitCode, 2) << run.errors;
        EXPECT_NE(run.errors.find("standard input"), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(f.dir / "a.out"));
    }
}

}  // namespace
}  // namespace s2draw::test
