#pragma once
// Signals from outside, and what each one does to the terminals that the program changed.
//  - SIGINT, SIGTERM, SIGHUP and SIGQUIT are only noted (base/StopRequest), which wakes every wait
//    (platform/StopWait); the run ends through its end sequence (held file bytes written, terminals
//    restored) and then dies of the same signal (dieOfSignal).
//  - SIGTSTP puts every terminal back as the program found it and stops the process; SIGCONT takes
//    the program's modes back (raw mode, the preview's alternate screen) and wakes the waits, so
//    that the answer being typed and the preview are drawn again.
//  - SIGWINCH (the window changed its size) wakes the waits that asked to know (platform/StopWait);
//    it restarts every other call that it interrupts.
//  - SIGXFSZ is ignored: a write past the file-size limit fails, and is reported as a full disk.
//  - SIGPIPE is ignored: a closed pipe on standard output loses the console text, never the run.
//  - Crashes (SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE, SIGTRAP, SIGSYS) and every other signal
//    that ends a process put the terminals right (async-signal-safe calls only) and then end it as
//    they would have. A crash is handled on a stack of its own (CrashStack), so that a thread whose
//    stack ran out (a library's endless recursion when memory ran out) still puts them right.
// A signal that was ignored when the program started stays ignored (nohup, a script's background job).
#include <cstddef>
#include <termios.h>

namespace s2draw {

// Installs the handlers, and the main thread's crash stack.
void installSignalHandlers();

// The run's work is done (its last output has its name): SIGINT, SIGTERM, SIGHUP and SIGQUIT are
// ignored from here on, so that they neither interrupt what is left (a summary being written) nor
// end the run as a killed one.
void ignoreTerminationSignals();

// While it lives, the calling thread's crash handler runs on a stack of its own. Each thread that
// the program starts and that may crash makes one first (the kernel gives none to a new thread);
// a thread that cannot get the memory for one runs without it.
class CrashStack {
public:
    CrashStack();
    ~CrashStack();
    CrashStack(const CrashStack&) = delete;
    CrashStack& operator=(const CrashStack&) = delete;

private:
    void* memory_ = nullptr;
};

// After the end sequence of a signal end: die of the same signal, as callers expect.
[[noreturn]] void dieOfSignal(int signalNumber);

// The terminals that a handler puts right: each Terminal registers itself here and says what it
// has changed. A slot is an index, or -1 when every slot is taken.
int registerTerminal(int fd, const struct termios& found);
void unregisterTerminal(int slot);
// The modes the program has set now (null: the modes found are back).
void noteTerminalModes(int slot, const struct termios* current);
// The program has written to the terminal: the cursor and the colours may have changed.
void noteTerminalWritten(int slot);
// The preview's alternate screen is shown on the terminal.
void noteTerminalGraphics(int slot, bool shown);

}  // namespace s2draw
