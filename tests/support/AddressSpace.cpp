/*
 * Runs the built program in a forked child whose address space is capped, and searches for the
 * smallest cap under which a caller's check holds. The child redirects its streams, caps itself
 * and becomes the program, while the parent waits for its end before reading the two output files.
 * The search starts no process itself: its callback decides what is tried under each limit.
 */
#include "support/AddressSpace.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace s2draw::test {

// Settled at compile time. The __has_feature test is nested because a compiler without that macro
// could not parse the call in the #elif line.
bool addressSpaceLimitsWork() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

CommandRun runWithAddressSpace(const TempDir& dir, const std::vector<std::string>& arguments, std::uint64_t bytes) {
    const std::string out = (dir / ".stdout").string();
    const std::string errors = (dir / ".stderr").string();
    // Made before the fork: the child of a process with threads may not allocate.
    std::vector<char*> argv{const_cast<char*>(S2DRAW_BINARY)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const struct rlimit limit {bytes, bytes};
        const int in = ::open("/dev/null", O_RDONLY);
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errorFd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit skips the exit handlers and stream buffers copied from the parent. 126 means that
        // the setup failed, 127 that the program could not be started.
        if (in < 0 || outFd < 0 || errorFd < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errorFd, STDERR_FILENO);
        ::setsid();  // no controlling terminal, as in CI
        // Set last, so that the setup above runs without the cap; the limit stays in force through
        // execv.
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        ::execv(S2DRAW_BINARY, argv.data());
        ::_exit(127);
    }
    CommandRun run;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = readFile(out);
    run.errors = readFile(errors);
    std::filesystem::remove(out);
    std::filesystem::remove(errors);
    return run;
}

std::uint64_t leastAddressSpace(const std::function<bool(std::uint64_t)>& works) {
    constexpr std::uint64_t Step = 64 << 10;
    std::uint64_t fails = 1 << 20;
    std::uint64_t holds = std::uint64_t{1} << 30;
    if (!works(holds)) return 0;
    // The lower bound is taken to fail without a try; holds has passed each time it was set. From
    // 1023 MiB apart, 14 halvings bring them within 64 KiB, so works runs 15 times.
    while (holds - fails > Step) {
        const std::uint64_t middle = fails + (holds - fails) / 2;
        (works(middle) ? holds : fails) = middle;
    }
    return holds;
}

}  // namespace s2draw::test
