// The "Hit any key" pause at a real terminal. This test program runs itself again under a
// pseudo-terminal as a small run that is wired like the converter's and fails with error 76.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/ConsoleOut.h"
#include "platform/Terminal.h"
#include "support/ReportLine.h"
#include "app/ConsoleSession.h"
#include "base/FatalError.h"
#include "support/PtyProcess.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace s2draw::test {
namespace {


constexpr const char* ChildVariable = "S2DRAW_END_PAUSE_CHILD";
constexpr const char* GateVariable = "S2DRAW_END_PAUSE_GATE";  // a named pipe, when the test types ahead

// Holds the child until the test has written a byte to the gate's pipe.
void waitAtGate(const char* gate) {
    const int fd = ::open(gate, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(fd, &byte, 1);
    ::close(fd);
}

// Lets the child that waits at the gate go on.
::testing::AssertionResult openGate(const std::filesystem::path& gate) {
    int fd = -1;
    // A writer can open the pipe only once the child waits in its open for reading.
    if (!waitUntil([&] { return (fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; })) {
        return ::testing::AssertionFailure() << "the child never came to the gate";
    }
    const bool written = ::write(fd, "x", 1) == 1;
    ::close(fd);
    return written ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the gate was not opened";
}

// The failing run: a prompt, the gate at which the test types ahead (when there is one), then the
// error.
int failingRun() {
    ConsoleSession session;
    ConsoleOut::Setup setup = session.consoleSetup();
    setup.start = {1, 0};
    ConsoleOut console(setup);
    FatalError fatal(console);
    fatal.setStep(EndStep::RestoreConsole, session.restoreConsole());
    fatal.setPause(session.pause());
    Terminal* keyboard = session.keyboard();
    Terminal* screen = session.screen();

    RunEnd end;
    try {
        console.printText("Output file (plase add .RAW):", PrintSeparator::Semicolon);
        if (const char* gate = std::getenv(GateVariable)) waitAtGate(gate);
        fatal.raise(76);
    } catch (const RunEnd& caught) {
        end = caught;
    }
    fatal.finish(end);
    if (screen) screen->write(keyboard && !keyboard->inRawMode() ? "[restored]" : "[raw]");
    return 0;
}

const bool childRan = [] {
    if (std::getenv(ChildVariable) != nullptr) std::exit(failingRun());
    return false;
}();

PtyOptions failingRunOptions() {
    PtyOptions options;
    options.program = std::filesystem::read_symlink("/proc/self/exe").string();
    options.environment[ChildVariable] = "1";
    return options;
}

TEST(EndPauseTest, AtTheConsoleTheRunWaitsForOneKeyAfterDiscardingTypeAhead) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "gate").c_str(), 0600), 0);
    PtyOptions options = failingRunOptions();
    options.environment[GateVariable] = (dir / "gate").string();
    PtyProcess run(options);
    ASSERT_TRUE(run.waitForText("Output file (plase add .RAW):"));
    run.type("typed ahead");
    ASSERT_TRUE(openGate(dir / "gate"));
    ASSERT_TRUE(run.waitForText("Hit any key to return to system")) << run.screen().text();
    EXPECT_TRUE(run.waitUntilIdle()) << "a key typed before the pause does not end it: the pause waits for one";
    EXPECT_EQ(run.screen().rowText(0), "Output file (plase add .RAW):");
    EXPECT_TRUE(isReportLine(run.screen().rowText(1), "Path not found")) << run.screen().text();
    EXPECT_EQ(run.screen().rowText(2), "");
    EXPECT_EQ(run.screen().rowText(3), "Hit any key to return to system");
    run.type("q");
    const PtyExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_EQ(run.screen().rowText(4), "[restored]") << "a line end after the key, the modes restored";
    EXPECT_EQ(run.output().find("typed ahead"), std::string::npos) << "no key is echoed";
}

TEST(EndPauseTest, WithEitherEndRedirectedThereIsNoPause) {
    TempDir dir;
    {
        PtyOptions options = failingRunOptions();
        options.standardOutput = dir / "out.txt";
        PtyProcess run(options);
        const PtyExit exit = run.waitForExit();
        EXPECT_EQ(exit.exitCode, 0);
        EXPECT_FALSE(exit.timedOut);
        const std::string out = readFile(dir / "out.txt");
        const std::string prompt = "Output file (plase add .RAW):\r\n";
        ASSERT_GT(out.size(), prompt.size() + 2);
        EXPECT_EQ(out.substr(0, prompt.size()), prompt);
        EXPECT_TRUE(isReportLine(std::string_view(out).substr(prompt.size(), out.size() - prompt.size() - 2),
                                 "Path not found"))
            << out;
        EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
        EXPECT_FALSE(run.screen().shows("Hit any key"));
    }
    {
        PtyOptions options = failingRunOptions();
        options.standardInput = "/dev/null";
        PtyProcess run(options);
        const PtyExit exit = run.waitForExit();
        EXPECT_EQ(exit.exitCode, 0);
        EXPECT_FALSE(exit.timedOut);
        EXPECT_TRUE(isReportLine(run.screen().rowText(1), "Path not found")) << run.screen().text();
        EXPECT_FALSE(run.screen().shows("Hit any key"));
    }
}

}  // namespace
}  // namespace s2draw::test
