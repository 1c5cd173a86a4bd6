#pragma once
// Runs a program under a new pseudo-terminal, as a person at a terminal would run it, with no
// terminal of the test's own needed (CI has none, and its standard input is /dev/null).
//
// The pty's output is pumped into a VtScreen, and the emulator's answers (cursor position reports,
// device attributes) are written back, so the program's ESC [6n query is answered. The program
// moves only while the test pumps: type(), pump(), waitForText(), waitFor() and waitForExit() do.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include "support/VtScreen.h"

namespace s2draw::test {

struct PtyOptions {
    std::string program = S2DRAW_BINARY;
    std::vector<std::string> arguments;
    // Added to (or replacing in) the test's own environment. TERM is xterm-256color unless given
    // here; TMUX and TMUX_PANE are removed unless given here, so that a test run inside tmux sees
    // the same as one in CI.
    std::map<std::string, std::string> environment;
    std::vector<std::string> unsetEnvironment;
    int rows = 25;
    int columns = 80;
    // Empty: the pty. Otherwise a file opened for reading (e.g. "/dev/null").
    std::filesystem::path standardInput;
    // Empty: the pty. Otherwise a file created (or truncated) for writing.
    std::filesystem::path standardOutput;
    // Standard error goes to the pty unless a file is named here.
    std::filesystem::path standardError;
    std::filesystem::path workingDirectory;  // empty: the test's own
    // Fed to the emulated terminal before the program starts, e.g. to put its cursor elsewhere.
    std::string initialScreen;
    bool answerQueries = true;               // false: the terminal never answers ESC [6n or ESC [c
    std::uint64_t addressSpace = 0;          // the program's limit in bytes (RLIMIT_AS); 0: none
};

struct PtyExit {
    bool exited = false;    // ended by itself with exitCode
    int exitCode = -1;
    int signal = 0;         // ended by this signal
    bool timedOut = false;  // did not end in time and was killed
};

class PtyProcess {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds DefaultTimeout{10000};

    explicit PtyProcess(PtyOptions options = {});
    ~PtyProcess();  // kills the program if it is still running
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // Bytes as typed at the keyboard (pumps first, so earlier queries are answered in order).
    void type(std::string_view bytes);

    // Reads whatever the program writes for this long (or until it closes the pty).
    void pump(std::chrono::milliseconds duration);

    // Pumps until the screen shows the text (in one row) or the time is up.
    bool waitForText(std::string_view utf8, std::chrono::milliseconds timeout = DefaultTimeout);
    // Pumps until the condition holds or the time is up.
    bool waitFor(const std::function<bool(const VtScreen&)>& condition,
                 std::chrono::milliseconds timeout = DefaultTimeout);
    // Pumps until the raw output holds the bytes or the time is up.
    bool waitForOutput(std::string_view bytes, std::chrono::milliseconds timeout = DefaultTimeout);

    // Pumps until the process (the program, or the given one of its children: one under strace or
    // a shell) has taken every key typed so far (read or discarded) and waits for an event with no
    // time limit: it has done all it can until a key, a signal, or its input or output comes. Keys
    // typed then are read, not discarded.
    bool waitUntilIdle(std::chrono::milliseconds timeout = DefaultTimeout, pid_t process = 0);

    // Pumps until the program ends; past the timeout it is killed (timedOut is then set).
    // Everything it wrote before ending is on the screen when this returns.
    PtyExit waitForExit(std::chrono::milliseconds timeout = DefaultTimeout);

    // Reads what the program has written so far and tells whether it has ended, without waiting.
    bool hasEnded();

    // Sends a signal to the program.
    void signal(int signalNumber);

    // The terminal's modes as the program left them (raw or not), read from the test's side of
    // the pty, while the program runs or after it has ended.
    struct termios terminalModes() const;
    // A new window size, as when a person drags the terminal's corner: the program gets SIGWINCH.
    void resize(int rows, int columns);

    const VtScreen& screen() const { return screen_; }
    // Every byte the program wrote to the pty, in order.
    const std::string& output() const { return output_; }
    bool running() const { return !exit_.has_value(); }
    pid_t pid() const { return pid_; }

private:
    bool pumpOnce(int timeoutMs);  // false once the pty is closed
    bool keysAllTaken() const;
    void drain();
    bool reap(bool block);

    PtyOptions options_;
    VtScreen screen_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool closed_ = false;
    std::optional<PtyExit> exit_;
    std::string output_;
};

}  // namespace s2draw::test
