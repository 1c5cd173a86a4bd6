// A termination signal ends every command as it ends any Linux program: by that signal, with
// nothing reported for the read that it interrupted. The commands share the process set-up, in
// which the handlers only note the signal, so each command must act on it. (convert, whose workers
// read while its main thread shows the progress, has a test of its own.)
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

#include "support/PtyProcess.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

TEST(CommandSignals, EndEveryCommandWaitingOnItsInput) {
    struct Case {
        std::vector<std::string> arguments;  // "hold" is a named pipe that never gets a writer
    };
    const Case cases[] = {
        {{"info", "hold"}},
        {{"import", "--dry-run", "hold", "demo.s2d"}},
        {{"make", "-o", "new.s2d", "hold"}},
    };
    for (const Case& c : cases) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(c.arguments[0] + " " + std::to_string(signal));
            TempDir dir;
            ASSERT_EQ(::mkfifo((dir / "hold").c_str(), 0600), 0);
            writeFile(dir / "demo.s2d", readFile(S2DRAW_SOURCE_DIR "/samples/demo.s2d"));
            PtyOptions options;
            options.arguments = c.arguments;
            options.workingDirectory = dir.path();
            options.standardInput = "/dev/null";
            options.standardError = dir / "errors";
            PtyProcess run(options);
            ASSERT_TRUE(run.waitUntilIdle()) << "the command waits in the pipe's open";
            run.signal(signal);
            const PtyExit exit = run.waitForExit();
            EXPECT_EQ(exit.signal, signal);
            EXPECT_EQ(readFile(dir / "errors"), "");
        }
    }
}

}  // namespace
}  // namespace s2draw::test
