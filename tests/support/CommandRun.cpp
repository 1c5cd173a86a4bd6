#include "support/CommandRun.h"

#include <cstdlib>
#include <sys/wait.h>

namespace s2draw::test {

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

CommandRun runCommand(const TempDir& dir, const std::string& arguments) {
    // The output files are named by their full path and the command is one group after the cd, so
    // that nothing in arguments (a list, a background job) can write them anywhere else, such as
    // the folder the tests were started in.
    const std::string command = "cd " + shellQuoted(dir.path().string()) + " && { setsid -w '" S2DRAW_BINARY "' " + arguments + "\n} </dev/null >" +
                                shellQuoted((dir / ".stdout").string()) + " 2>" + shellQuoted((dir / ".stderr").string());
    const int status = std::system(command.c_str());
    CommandRun run;
    // The shell reports a child that a signal ended as 128 + the signal.
    if (WIFEXITED(status) && WEXITSTATUS(status) > 128) {
        run.signal = WEXITSTATUS(status) - 128;
    } else if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.out = readFile(dir / ".stdout");
    run.errors = readFile(dir / ".stderr");
    std::filesystem::remove(dir / ".stdout");
    std::filesystem::remove(dir / ".stderr");
    return run;
}

std::string dialogueRaw(std::string_view screenFile, RawKind kind) {
    TempDir dir;
    writeFile(dir / "IN.S2D", screenFile);
    writeFile(dir / "answers", std::string("IN.S2D\r\nOUT.RAW\r\n0\r\n") + (kind == RawKind::Gray8 ? "1" : "0") + "\r\n");
    const std::string command = "cd " + shellQuoted(dir.path().string()) + " && setsid -w '" S2DRAW_BINARY
                                "' <answers >dialogue 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return readFile(dir / "OUT.RAW");
}

}  // namespace s2draw::test
