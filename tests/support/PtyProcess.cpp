/*
 * Starts a program on a pseudo-terminal of its own and plays the terminal for it. No thread reads
 * in the background: output moves when a method calls pumpOnce, which appends it to the raw
 * record, feeds it to the emulated screen and sends the screen's answers back as input. The
 * waiting methods loop over pumpOnce with a deadline, so the program is not left blocked on a full
 * pty meanwhile. The exit status is collected once and kept in exit_.
 */
#include "support/PtyProcess.h"

#include "support/ProcessState.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace s2draw::test {

namespace {

// Takes its reason from errno, so it must be called before anything else can change that.
std::runtime_error failure(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// A descriptor that is closed when it goes out of scope, unless released.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_;
};

// Close-on-exec keeps this descriptor out of the program; the copies that dup2 makes on 0, 1 and 2
// lose the flag and stay open.
int openFor(const std::filesystem::path& file, int flags) {
    const int fd = ::open(file.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) throw failure("cannot open " + file.string());
    return fd;
}

// Later layers win: the inherited variables, then the fixed terminal settings, then the removals,
// then the caller's values. A name that is both unset and given a value is therefore set, and a
// test may replace TERM.
std::vector<std::string> childEnvironment(const PtyOptions& options) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        merged[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
    merged.erase("TMUX");
    merged.erase("TMUX_PANE");
    merged["TERM"] = "xterm-256color";
    for (const auto& name : options.unsetEnvironment) merged.erase(name);
    for (const auto& [name, value] : options.environment) merged[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
    return result;
}

// The result points into texts, which must stay alive and unchanged while it is used. The closing
// null is the end mark that exec needs.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

PtyProcess::PtyProcess(PtyOptions options)
    : options_(std::move(options)), screen_(options_.rows, options_.columns) {
    // Answers to queries within the initial screen are thrown away, since the program never asked
    // for them.
    screen_.feed(options_.initialScreen);
    screen_.takeAnswers();
    // Everything the child needs is made before the fork: after it, only plain system calls.
    std::vector<std::string> argumentTexts{options_.program};
    argumentTexts.insert(argumentTexts.end(), options_.arguments.begin(), options_.arguments.end());
    std::vector<std::string> environmentTexts = childEnvironment(options_);
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);

    OwnedFd input(options_.standardInput.empty() ? -1 : openFor(options_.standardInput, O_RDONLY));
    OwnedFd output(options_.standardOutput.empty()
                       ? -1
                       : openFor(options_.standardOutput, O_WRONLY | O_CREAT | O_TRUNC));
    OwnedFd error(options_.standardError.empty()
                      ? -1
                      : openFor(options_.standardError, O_WRONLY | O_CREAT | O_TRUNC));

    struct winsize window {};
    window.ws_row = static_cast<unsigned short>(options_.rows);
    window.ws_col = static_cast<unsigned short>(options_.columns);
    int masterFd = -1;
    int slaveFd = -1;
    if (::openpty(&masterFd, &slaveFd, nullptr, nullptr, &window) != 0) throw failure("openpty");
    OwnedFd master(masterFd);
    OwnedFd slave(slaveFd);
    ::fcntl(master.get(), F_SETFD, FD_CLOEXEC);
    ::fcntl(master.get(), F_SETFL, ::fcntl(master.get(), F_GETFL) | O_NONBLOCK);

    // Tells a failed start from a good one. A successful exec closes the child's write end, so the
    // parent reads 0 bytes; a failure sends its errno as one int first. The parent must close its
    // own write end before reading, or the end would never come.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) throw failure("pipe2");
    OwnedFd reportRead(report[0]);
    OwnedFd reportWrite(report[1]);

    const std::string directory = options_.workingDirectory.string();
    const rlim_t addressSpace = options_.addressSpace;
    pid_ = ::fork();
    if (pid_ < 0) throw failure("fork");
    if (pid_ == 0) {
        ::setsid();
        ::ioctl(slave.get(), TIOCSCTTY, 0);
        ::dup2(input.get() >= 0 ? input.get() : slave.get(), STDIN_FILENO);
        ::dup2(output.get() >= 0 ? output.get() : slave.get(), STDOUT_FILENO);
        ::dup2(error.get() >= 0 ? error.get() : slave.get(), STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        // Keeps the first error; the steps after it are skipped.
        int failed = 0;
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) failed = errno;
        const struct rlimit limit {addressSpace, addressSpace};
        if (failed == 0 && addressSpace > 0 && ::setrlimit(RLIMIT_AS, &limit) != 0) failed = errno;
        if (failed == 0) {
            ::execvpe(argv[0], argv.data(), envp.data());
            // Reached only when exec has failed. The program is looked up along this process's
            // PATH, not the one in envp.
            failed = errno;
        }
        [[maybe_unused]] const ssize_t ignored = ::write(reportWrite.get(), &failed, sizeof failed);
        ::_exit(127);
    }
    // The parent keeps only the master: the pty closes when the program's side does.
    reportWrite.reset();
    slave.reset();
    input.reset();
    output.reset();
    error.reset();
    master_ = master.release();

    int childError = 0;
    ssize_t got;
    do {
        got = ::read(reportRead.get(), &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    // The destructor does not run when a constructor throws, so the child is reaped and the master
    // closed by hand. errno is set last, for failure to read.
    if (got == sizeof childError) {
        reap(true);
        ::close(master_);
        master_ = -1;
        errno = childError;
        throw failure("cannot start " + options_.program);
    }
}

PtyProcess::~PtyProcess() {
    if (running()) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) ::close(master_);
}

// Returns false once the pty is closed or the poll fails. True does not mean that bytes came: a
// timeout or an interrupted call gives true as well.
bool PtyProcess::pumpOnce(int timeoutMs) {
    if (closed_) return false;
    struct pollfd wait {master_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, timeoutMs);
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got <= 0) {
        closed_ = true;  // EIO: every holder of the pty's other side has closed it
        return false;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(got));
    output_.append(bytes);
    screen_.feed(bytes);
    // Taken even when answerQueries is off; the answers are then dropped.
    const std::string answers = screen_.takeAnswers();
    if (options_.answerQueries && !answers.empty()) {
        std::string_view rest = answers;
        while (!rest.empty()) {
            const ssize_t written = ::write(master_, rest.data(), rest.size());
            if (written > 0) {
                rest.remove_prefix(static_cast<std::size_t>(written));
            } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
                break;
            }
        }
    }
    return true;
}

// pumpOnce also returns true when nothing came, so the loop goes by whether output_ has grown.
void PtyProcess::drain() {
    // What is still buffered in the pty; the program may have left a child holding it open.
    while (!closed_) {
        const std::size_t before = output_.size();
        if (!pumpOnce(0) || output_.size() == before) break;
    }
}

// The status can be collected from the kernel only once, so later calls go by exit_. Without
// block, false means that the program still runs.
bool PtyProcess::reap(bool block) {
    if (exit_) return true;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) return false;
    PtyExit result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    exit_ = result;
    return true;
}

// The master does not block, so a full input queue gives EAGAIN. Output is then pumped before the
// next try, since a program stuck writing would not get round to reading its keys.
void PtyProcess::type(std::string_view bytes) {
    pumpOnce(0);
    while (!bytes.empty()) {
        const ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!pumpOnce(10) && !running()) return;  // the program reads no more
            reap(false);
            if (!running()) return;
        } else {
            return;
        }
    }
}

void PtyProcess::pump(std::chrono::milliseconds duration) {
    const auto deadline = Clock::now() + duration;
    while (Clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The deadline may pass between the two looks at the clock. A negative timeout would make
        // poll wait without limit, hence the floor of 0.
        if (!pumpOnce(static_cast<int>(std::max<long long>(left.count(), 0)))) break;
    }
}

// The condition is tested before the deadline, so a zero timeout still gives one look at the
// screen.
bool PtyProcess::waitFor(const std::function<bool(const VtScreen&)>& condition,
                         std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition(screen_)) return true;
        if (Clock::now() >= deadline) return false;
        if (!pumpOnce(20)) {
            // The pty is closed: nothing more will come.
            return condition(screen_);
        }
    }
}

bool PtyProcess::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
    return waitFor([text](const VtScreen& screen) { return screen.shows(text); }, timeout);
}

// Searches the raw record from its start, escape sequences included, so bytes that came before the
// call count too.
bool PtyProcess::waitForOutput(std::string_view bytes, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (output_.find(bytes) != std::string::npos) return true;
        if (Clock::now() >= deadline || !pumpOnce(20)) {
            return output_.find(bytes) != std::string::npos;
        }
    }
}

bool PtyProcess::keysAllTaken() const {
    // The program's side of the pty, opened here only to look: a poll of it first hands on the
    // keys that are still on their way from this side, then the count is what nobody has read.
    char name[64];
    if (::ptsname_r(master_, name, sizeof name) != 0) return true;
    const int device = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0) return true;  // the program has ended
    struct pollfd look {device, POLLIN, 0};
    ::poll(&look, 1, 0);
    int unread = 0;
    const bool taken = ::ioctl(device, FIONREAD, &unread) == 0 && unread == 0;
    ::close(device);
    return taken;
}

// The keys are checked before the sleep, and the order matters: the other way round, a program
// seen asleep could wake, take the keys and be busy with them while both checks had passed. With
// process given, that one is watched for idleness, but the end of pid_ still ends the wait.
bool PtyProcess::waitUntilIdle(std::chrono::milliseconds timeout, pid_t process) {
    const auto deadline = Clock::now() + timeout;
    const pid_t watched = process > 0 ? process : pid_;
    for (;;) {
        pumpOnce(0);
        // Keys typed and not yet read would wake the wait at once: it is no idle moment.
        if (keysAllTaken() && waitsForAnEvent(watched)) {
            drain();  // everything written before the wait began
            return true;
        }
        if (Clock::now() >= deadline || reap(false)) return false;
        // On a closed pty pumpOnce returns at once; the short sleep keeps the loop from spinning.
        if (!pumpOnce(1)) ::usleep(1000);
    }
}

// Returns with the program ended and reaped in either case: one that outlasts the timeout is
// killed and its result marked timedOut.
PtyExit PtyProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!reap(false)) {
        if (Clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            reap(true);
            exit_->timedOut = true;
            break;
        }
        if (!pumpOnce(20)) {
            // The pty is closed; the program is ending or has ended.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() > 0) ::usleep(1000);
        }
    }
    // The last output can still lie in the pty after the program has ended.
    drain();
    return *exit_;
}

bool PtyProcess::hasEnded() {
    pumpOnce(0);
    return reap(false);
}

void PtyProcess::signal(int signalNumber) {
    // Once a child is reaped its number may pass to another process, so the signal depends on
    // running().
    if (running()) ::kill(pid_, signalNumber);
}

}  // namespace s2draw::test

namespace s2draw::test {

// On Linux, asking through the master gives the modes of the program's side, so that side need not
// be open here.
struct termios PtyProcess::terminalModes() const {
    struct termios modes {};
    if (::tcgetattr(master_, &modes) != 0) throw failure("tcgetattr");
    return modes;
}

// The kernel sends SIGWINCH to the terminal's foreground group when the size really changes. The
// emulated screen follows only after the pty has accepted the size, so the two stay equal.
void PtyProcess::resize(int rows, int columns) {
    struct winsize window {};
    window.ws_row = static_cast<unsigned short>(rows);
    window.ws_col = static_cast<unsigned short>(columns);
    if (::ioctl(master_, TIOCSWINSZ, &window) != 0) throw failure("TIOCSWINSZ");
    screen_.resize(rows, columns);
}

}  // namespace s2draw::test
