#pragma once
// Signals from outside. SIGINT, SIGTERM and SIGHUP are only noted here; the run notices them at its
// next file transfer, key wait or frame (base/StopRequest, FatalError::pollSignals) and ends through the end
// sequence, so held file bytes are written and the terminal restored. SIGPIPE is ignored: a closed
// pipe on standard output loses the console text, never the run. A crash restores the terminal
// (only async-signal-safe calls) and then dies as it would have.
namespace s2draw {

void installSignalHandlers();

// After the end sequence of a signal end: die of the same signal, as callers expect.
[[noreturn]] void dieOfSignal(int signalNumber);

// What the crash handler writes to a terminal to put it right, and the terminal whose saved modes
// it restores. Set by Terminal when it changes the modes.
void setEmergencyTerminal(int fd, const void* savedTermios);
void clearEmergencyTerminal();

}  // namespace s2draw
