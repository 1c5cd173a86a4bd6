#pragma once
// The one way this program waits for a descriptor: together with a wake-up pipe that every stop
// request writes to (a termination signal, a failure on another thread, see base/StopRequest) and
// that SIGCONT and SIGWINCH write to. The stop request is looked at after the pipe is emptied and before each
// wait, and a request made later writes to the pipe again, so no request can slip in between the
// look and the wait: a wait always comes back within moments of a request.
//
// Callers turn a Stop into the end of the run with FatalError::pollSignals.
namespace s2draw {

enum class WaitOutcome {
    Ready,      // the descriptor is ready for the events asked for (or has hung up or failed)
    Timeout,    // the time ran out
    Stop,       // a stop request is pending
    Continued,  // the process was continued after a stop (SIGCONT): the screen may need redrawing
    Resized,    // the terminal's window changed its size (SIGWINCH), for a wait that asked to know
};

// Waits until fd is ready for events (POLLIN, POLLOUT), for at most timeoutMs (< 0: no limit).
// Continued is returned when the count of continuations differs from *seenContinuations, which is
// then brought up to date; with no count given, continuations only wake the wait up. Resized is
// returned in the same way for the count of window changes, when seenResizes is given. Any number
// of threads may wait at once: each comes back at a stop request (continuations and window changes
// are news for one waiter only, the thread that draws).
WaitOutcome waitReady(int fd, short events, int timeoutMs, unsigned* seenContinuations = nullptr,
                      unsigned* seenResizes = nullptr);

// Waits with no limit until fd is ready for events, or until cancel has bytes to read (a
// platform/WakeUp rung: Stop then), and for nothing else: the wait of a helper thread whose stop
// comes from the thread that watches the stop requests and rings cancel, so that the helper takes
// none of that thread's wake-ups.
WaitOutcome waitReadyOrCancelled(int fd, short events, int cancel);

// The times the process has been continued after a stop.
unsigned continuations();
// The times the terminal's window has changed its size.
unsigned resizes();

// Makes the wake-up pipe and hands its writer to base/StopRequest. Called once, before any handler
// that notes a request is installed.
void prepareStopWaits();
// Async-signal-safe: the process was continued.
void noteContinued();
// Async-signal-safe: the window changed its size.
void noteResized();

}  // namespace s2draw
