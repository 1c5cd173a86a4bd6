// The program on a machine short of memory, at a terminal: under every address-space limit from
// where it can start at all to well past where it has all it needs, a run ends in its own way (the
// picture, or a report in the program's style) with the terminal given back; never a crash, a
// hang or a terminal left raw on the alternate screen.
//
// Where each part of a run fails depends on the build and the machine (the libraries' sizes, the
// drawing library's threads per core), so no limit is written here: each test finds the least
// limit under which the run has all it needs, and walks through limits around it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/AddressSpace.h"
#include "support/CommandRun.h"
#include "support/ConverterAtTerminal.h"
#include "support/PtyProcess.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;

const std::string DemoSource = S2DRAW_SOURCE_DIR "/samples/demo.s2d";
const std::string Demo = "demo.s2d";  // in the test's folder, so that the status row holds its facts
constexpr std::uint64_t MiB = 1 << 20;

// The drawing library's threads took 8 MB of stack each (one per core) on top of what a run needs.
constexpr std::uint64_t Below = 4 * MiB;
constexpr std::uint64_t Above = 48 * MiB;

void expectTerminalRestored(const PtyProcess& run) {
    const struct termios modes = run.terminalModes();
    EXPECT_TRUE(modes.c_lflag & ICANON) << "line editing is back";
    EXPECT_TRUE(modes.c_lflag & ECHO) << "echo is back";
    EXPECT_TRUE(run.screen().cursorVisible());
    EXPECT_FALSE(run.screen().alternateScreen());
}

// The least limit under which the program starts and ends at all: below it the dynamic loader
// cannot map the libraries, and nothing of the program runs.
std::uint64_t leastToStart(const TempDir& dir) {
    return leastAddressSpace(
        [&dir](std::uint64_t limit) { return runWithAddressSpace(dir, {"--version"}, limit).exitCode == 0; });
}

// The limits walked through: every MiB from a little below the least that the run needs (but not
// below the least to start) to well above it.
std::vector<std::uint64_t> limitsAround(std::uint64_t needed, std::uint64_t toStart) {
    std::vector<std::uint64_t> limits;
    for (std::uint64_t limit = std::max(toStart, needed > Below ? needed - Below : 0); limit <= needed + Above;
         limit += MiB) {
        limits.push_back(limit);
    }
    return limits;
}

class LowMemory : public ::testing::Test {
protected:
    void SetUp() override {
        if (!addressSpaceLimitsWork()) GTEST_SKIP() << "address-space limits mean nothing under AddressSanitizer";
        fs::copy_file(DemoSource, dir / Demo);
    }
    TempDir dir;
};

// The viewer shows the picture, or says in its status row that it cannot (and still takes its
// keys), or ends with the command's line; the terminal is given back in every case.
class ViewUnderALimit {
public:
    ViewUnderALimit(const TempDir& dir, std::uint64_t limit) {
        PtyOptions options;
        options.arguments = {"view", Demo};
        options.workingDirectory = dir.path();
        options.addressSpace = limit;
        PtyProcess run(options);
        auto statusRow = [](const VtScreen& shown) { return shown.rowText(shown.rows() - 1); };
        // The status row, or the end of the program (the pty closes).
        if (run.waitFor([&](const VtScreen& shown) { return statusRow(shown).starts_with("demo.s2d  [1/1]"); })) {
            pictureShown = statusRow(run.screen()).find("zoom 1x") != std::string::npos;
            run.type("q");
        }
        exit = run.waitForExit();
        expectTerminalRestored(run);
        screen = run.screen().text();
    }
    bool pictureShown = false;
    PtyExit exit;
    std::string screen;
};

TEST_F(LowMemory, ViewEndsWithThePictureOrAReportUnderEveryLimit) {
    const std::uint64_t toStart = leastToStart(dir);
    ASSERT_GT(toStart, 0u);
    const std::uint64_t needed = leastAddressSpace([this](std::uint64_t limit) {
        const ViewUnderALimit view(dir, limit);
        return view.pictureShown && view.exit.exited && view.exit.exitCode == 0;
    });
    ASSERT_GT(needed, 0u) << "the picture never shows";
    for (const std::uint64_t limit : limitsAround(needed, toStart)) {
        SCOPED_TRACE(std::to_string(limit >> 10) + " KiB");
        const ViewUnderALimit view(dir, limit);
        ASSERT_FALSE(view.exit.timedOut) << "it hangs\n" << view.screen;
        EXPECT_EQ(view.exit.signal, 0) << view.screen;
        if (view.exit.exitCode != 0) {
            EXPECT_EQ(view.exit.exitCode, 1);
            EXPECT_NE(view.screen.find("s2draw: not enough memory"), std::string::npos) << view.screen;
        }
    }
}

// The dialogue with the preview on: the conversion done (the whole RAW file, the closing text), or
// its "Out of memory" report and the pause; exit code 0 and the terminal back either way, and
// the file holds only bytes of the image.
TEST_F(LowMemory, TheDialogueWithThePreviewConvertsOrReportsUnderEveryLimit) {
    const std::string image = dialogueRaw(readFile(dir / Demo), RawKind::Rgb24);
    struct Run {
        bool converted = false;
        bool reported = false;
        PtyExit exit;
        std::string screen;
    };
    auto runAt = [&](std::uint64_t limit) {
        fs::remove(dir / "OUT.RAW");
        PtyOptions options;
        options.workingDirectory = dir.path();
        options.addressSpace = limit;
        PtyProcess run(options);
        Run result;
        const std::pair<std::string_view, std::string_view> dialogue[] = {
            {"Input file :", Demo},
            {"Output file (plase add .RAW):", "OUT.RAW"},
            {"Preview (1 = on, 0 = off) :", "1"},
            {".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :", "0"},
        };
        auto reportShows = [](const VtScreen& screen) { return screen.shows("Hit any key to return to system"); };
        for (const auto& [prompt, answer] : dialogue) {
            if (!run.waitFor([&](const VtScreen& screen) { return screen.shows(prompt) || reportShows(screen); }) ||
                reportShows(run.screen())) {
                break;
            }
            run.type(std::string(answer) + "\r");
        }
        if (run.waitFor([&](const VtScreen& screen) { return screen.shows("press any key") || reportShows(screen); }) &&
            !reportShows(run.screen())) {
            EXPECT_TRUE(passThePreviewHold(run));
            run.waitFor([&](const VtScreen& screen) { return screen.shows("Header = 1538") || reportShows(screen); });
        }
        result.reported = run.screen().shows("Out of memory in module KALMO");
        if (reportShows(run.screen())) {
            EXPECT_TRUE(run.waitUntilIdle()) << "the pause waits for a key";
            run.type(" ");
        }
        result.exit = run.waitForExit();
        result.screen = run.screen().text();
        result.converted = !result.reported && run.screen().shows("Header = 1538");
        expectTerminalRestored(run);
        return result;
    };

    const std::uint64_t needed = leastAddressSpace([&](std::uint64_t limit) { return runAt(limit).converted; });
    ASSERT_GT(needed, 0u) << "the dialogue never converts";
    for (const std::uint64_t limit : limitsAround(needed, leastToStart(dir))) {
        SCOPED_TRACE(std::to_string(limit >> 10) + " KiB");
        const Run run = runAt(limit);
        ASSERT_FALSE(run.exit.timedOut) << "it hangs\n" << run.screen;
        EXPECT_TRUE(run.exit.exited) << "signal " << run.exit.signal << "\n" << run.screen;
        EXPECT_EQ(run.exit.exitCode, 0);
        EXPECT_TRUE(run.converted || run.reported) << run.screen;
        if (!fs::exists(dir / "OUT.RAW")) continue;  // the report came before the output's question
        const std::string written = readFile(dir / "OUT.RAW");
        if (run.converted) {
            EXPECT_TRUE(written == image) << "the whole image";
        }
        ASSERT_LE(written.size(), image.size());
        for (std::size_t at = 0; at < written.size(); ++at) {
            if (written[at] != 0 && written[at] != image[at]) {
                ADD_FAILURE() << "byte " << at << " is not the image's";
                break;
            }
        }
    }
}

// A picture that cannot be read for lack of memory says so, whatever part of the reading (the
// inflating of its pixels among them) lacked it.
TEST_F(LowMemory, APngThatCannotGetItsMemoryIsToldSo) {
    ASSERT_EQ(runCommand(dir, "convert -o demo.png demo.s2d").exitCode, 0);
    const std::vector<std::string> importing = {"import", "--dry-run", "demo.png", Demo};
    const std::uint64_t needed = leastAddressSpace(
        [&](std::uint64_t limit) { return runWithAddressSpace(dir, importing, limit).exitCode == 0; });
    ASSERT_GT(needed, 0u);
    const std::uint64_t toStart = leastToStart(dir);
    int toldOfThePicture = 0;
    for (std::uint64_t limit = std::max(toStart, needed - 2 * MiB); limit < needed; limit += 64 << 10) {
        SCOPED_TRACE(std::to_string(limit >> 10) + " KiB");
        const CommandRun run = runWithAddressSpace(dir, importing, limit);
        EXPECT_EQ(run.signal, 0) << run.errors;
        EXPECT_EQ(run.exitCode, 1) << run.errors;
        EXPECT_EQ(run.errors.find("stream error"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("not enough memory"), std::string::npos) << run.errors;
        if (run.errors == "s2draw: demo.png: not enough memory to read it\n") ++toldOfThePicture;
    }
    EXPECT_GT(toldOfThePicture, 0) << "some limit leaves room for the program but not for the picture";
}

}  // namespace
}  // namespace s2draw::test
