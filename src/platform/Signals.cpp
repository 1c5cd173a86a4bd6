#include "platform/Signals.h"

#include "base/StopRequest.h"
#include "platform/StopWait.h"
#include "platform/TerminalSequences.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <sys/mman.h>
#include <unistd.h>

namespace s2draw {

namespace {

// What a handler needs to know of one terminal. The fields are written by the main thread with
// the slot's fd at -1 (or before the flags that make them matter), and read by handlers.
struct TerminalSlot {
    volatile int fd = -1;
    struct termios found {};
    struct termios current {};
    volatile std::sig_atomic_t changedModes = 0;
    volatile std::sig_atomic_t written = 0;
    volatile std::sig_atomic_t graphics = 0;
};
constexpr int SlotCount = 4;  // the keyboard, the screen, and a spare for tests
TerminalSlot slots[SlotCount];

// Room for the handler's few calls and the C library's frames below them.
constexpr std::size_t CrashStackBytes = 64 << 10;
// The main thread's, made before any memory can run short.
alignas(16) char mainCrashStack[CrashStackBytes];

void useCrashStack(void* memory, int flags) {
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = CrashStackBytes;
    stack.ss_flags = flags;
    sigaltstack(&stack, nullptr);
}

void writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void write(int fd, std::string_view bytes) { writeAll(fd, bytes.data(), bytes.size()); }

// Async-signal-safe: every terminal as the program found it.
void putTerminalsBack() {
    const int saved = errno;
    for (TerminalSlot& slot : slots) {
        const int fd = slot.fd;
        if (fd < 0) continue;
        if (slot.graphics) write(fd, sequence::LeaveAlternateScreen);
        if (slot.written) write(fd, sequence::TerminalReset);
        if (slot.changedModes) tcsetattr(fd, TCSANOW, &slot.found);
    }
    errno = saved;
}

// Async-signal-safe: the program's own modes and screens again.
void takeTerminalsBack() {
    const int saved = errno;
    for (TerminalSlot& slot : slots) {
        const int fd = slot.fd;
        if (fd < 0) continue;
        if (slot.changedModes) tcsetattr(fd, TCSANOW, &slot.current);
        if (slot.graphics) {
            write(fd, sequence::EnterAlternateScreen);
            write(fd, sequence::HideCursor);
        }
    }
    errno = saved;
}

void onTermination(int signalNumber) { noteSignal(signalNumber); }

void onFatal(int signalNumber) {
    putTerminalsBack();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);  // delivered when this handler returns
}

void install(int signalNumber, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;  // no SA_RESTART: a blocking call returns so the run can notice
    sigaction(signalNumber, &action, nullptr);
}

void onContinue(int) {
    takeTerminalsBack();
    noteContinued();
}

void onResize(int) { noteResized(); }

void onStop(int) {
    const int saved = errno;
    const unsigned before = continuations();
    putTerminalsBack();
    // Stop as the default action would: with the default action, unblocked, raised again.
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);
    // Continued: the SIGCONT handler has taken the terminals back. In a process group that no
    // shell controls the kernel drops the stop, and the run simply goes on.
    if (continuations() == before) onContinue(SIGCONT);
    install(SIGTSTP, onStop);
    errno = saved;
}


bool ignoredAtStart(int signalNumber) {
    struct sigaction found {};
    return sigaction(signalNumber, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

void installUnlessIgnored(int signalNumber, void (*handler)(int)) {
    if (!ignoredAtStart(signalNumber)) install(signalNumber, handler);
}

}  // namespace

void installSignalHandlers() {
    prepareStopWaits();
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) installUnlessIgnored(signalNumber, onTermination);
    // A crash is handled even when it was ignored: ignoring it would not stop it. SIGTRAP is
    // GLib's way of ending on a failed allocation.
    useCrashStack(mainCrashStack, 0);
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        install(signalNumber, onFatal, SA_RESETHAND | SA_ONSTACK);
    }
    for (int signalNumber : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU}) {
        installUnlessIgnored(signalNumber, onFatal);
    }
    installUnlessIgnored(SIGTSTP, onStop);
    install(SIGCONT, onContinue);
    if (!ignoredAtStart(SIGWINCH)) install(SIGWINCH, onResize, SA_RESTART);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

void ignoreTerminationSignals() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signalNumber, SIG_IGN);
}

CrashStack::CrashStack() {
    void* memory = ::mmap(nullptr, CrashStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    memory_ = memory;
    useCrashStack(memory_, 0);
}

CrashStack::~CrashStack() {
    if (!memory_) return;
    useCrashStack(nullptr, SS_DISABLE);
    ::munmap(memory_, CrashStackBytes);
}

void dieOfSignal(int signalNumber) {
    std::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signalNumber);
    _exit(128 + signalNumber);
}

int registerTerminal(int fd, const struct termios& found) {
    for (int index = 0; index < SlotCount; ++index) {
        TerminalSlot& slot = slots[index];
        if (slot.fd >= 0) continue;
        slot.changedModes = 0;
        slot.written = 0;
        slot.graphics = 0;
        slot.found = found;
        slot.current = found;
        slot.fd = fd;
        return index;
    }
    return -1;
}

void unregisterTerminal(int slot) {
    if (slot >= 0) slots[slot].fd = -1;
}

// The modes are copied with the flag down, so that a handler never applies half of them.
void noteTerminalModes(int slot, const struct termios* current) {
    if (slot < 0) return;
    slots[slot].changedModes = 0;
    if (!current) return;
    slots[slot].current = *current;
    slots[slot].changedModes = 1;
}

void noteTerminalWritten(int slot) {
    if (slot >= 0) slots[slot].written = 1;
}

void noteTerminalGraphics(int slot, bool shown) {
    if (slot >= 0) slots[slot].graphics = shown ? 1 : 0;
}

}  // namespace s2draw
