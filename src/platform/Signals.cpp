#include "platform/Signals.h"

#include "base/StopRequest.h"
#include "platform/TerminalSequences.h"

#include <csignal>
#include <initializer_list>
#include <termios.h>
#include <unistd.h>

namespace s2draw {

namespace {

// Written by the owner of the terminal's modes before it changes them; read in a crash handler.
volatile int emergencyFd = -1;
struct termios emergencyModes;

void onTermination(int signalNumber) { noteSignal(signalNumber); }

void restoreTerminalNow() {
    const int fd = emergencyFd;
    if (fd < 0) return;
    tcsetattr(fd, TCSAFLUSH, &emergencyModes);
    ssize_t ignored = ::write(fd, sequence::TerminalReset.data(), sequence::TerminalReset.size());
    (void)ignored;
}

void onCrash(int signalNumber) {
    restoreTerminalNow();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void install(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read or write returns so the run can notice
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void installSignalHandlers() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) install(signalNumber, onTermination);
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) install(signalNumber, onCrash);
    std::signal(SIGPIPE, SIG_IGN);
}

void dieOfSignal(int signalNumber) {
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    _exit(128 + signalNumber);
}

void setEmergencyTerminal(int fd, const void* savedTermios) {
    emergencyFd = -1;
    emergencyModes = *static_cast<const struct termios*>(savedTermios);
    emergencyFd = fd;
}

void clearEmergencyTerminal() { emergencyFd = -1; }

}  // namespace s2draw
