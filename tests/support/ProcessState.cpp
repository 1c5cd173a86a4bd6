/*
 * Answers questions about another process from the text files under /proc. The main one, whether
 * the process waits for something from outside, combines the state letter with the system call it
 * sleeps in and that call's time limit. Each answer is a snapshot that may be outdated at once, so
 * callers ask repeatedly. A process that is gone gives '?', false or 0.
 */
#include "support/ProcessState.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/syscall.h>

namespace s2draw::test {

namespace {

// A link that cannot be read gives an empty target, which counts as no terminal.
bool toTerminal(pid_t pid, unsigned long long fd) {
    std::error_code error;
    const std::string target =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error).string();
    return target.rfind("/dev/pts/", 0) == 0 || target == "/dev/tty";
}

}  // namespace

char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');  // the name in parentheses may hold spaces
    // The state follows the parenthesis and one space: in "42 (sh) S 1" the parenthesis is at 6
    // and the letter at 8.
    return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

bool signalPending(pid_t pid, int signalNumber) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // Signal n is bit n - 1 of the mask: 15 gives 0x4000.
    const unsigned long long bit = 1ull << (signalNumber - 1);
    bool pending = false;
    for (std::string line; std::getline(status, line);) {
        // SigPnd holds signals sent to the main thread alone, ShdPnd those sent to the process as
        // a whole; either counts.
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
            pending = pending || (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
        }
    }
    return pending;
}

pid_t firstChild(pid_t pid) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = 0;
    // When the file cannot be opened or is empty, child stays 0.
    children >> child;
    return child;
}

bool waitsForAnEvent(pid_t pid) {
    if (processState(pid) != 'S') return false;
    // "NUMBER ARG1 ... ARG6 SP PC" while the thread is in a system call, else "running" or "-1 ...".
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    std::string field;
    if (!(syscall >> field) || field == "running") return false;
    // The number is decimal and the arguments are hexadecimal. The "-1" of a thread blocked
    // outside a system call matches no case below and so gives false.
    const long number = std::stol(field);
    unsigned long long arguments[6] = {};
    for (unsigned long long& argument : arguments) {
        if (!(syscall >> field)) return false;
        argument = std::stoull(field, nullptr, 16);
    }
    bool unlimited = false;
    switch (number) {
        // Each call keeps its time limit in a different argument. For poll it is an int, negative
        // for no limit, and the cast turns a register of 0xffffffff into -1; ppoll and pselect6
        // take a pointer, where null means no limit.
        case SYS_poll: unlimited = static_cast<int>(arguments[2]) < 0; break;
        case SYS_ppoll: unlimited = arguments[2] == 0; break;
        case SYS_pselect6: unlimited = arguments[4] == 0; break;
        case SYS_epoll_wait:
        case SYS_epoll_pwait: unlimited = static_cast<int>(arguments[3]) < 0; break;
        case SYS_read:
        case SYS_readv:
        case SYS_openat: unlimited = true; break;
        // A write to the terminal waits for the test to read, which it does meanwhile.
        case SYS_write:
        case SYS_writev:
        case SYS_pwrite64: unlimited = !toTerminal(pid, arguments[0]); break;
        default: break;
    }
    // The state is read again because the process may have woken while the files were being read.
    return unlimited && processState(pid) == 'S';
}

}  // namespace s2draw::test
