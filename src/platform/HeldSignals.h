#pragma once
// The termination signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) held back from their handlers and
// taken by one thread that waits for them: for a server whose work in progress (a save) must run to
// its end however the server is asked to stop. Nothing then notes a stop request (base/StopRequest),
// so no wait and no write gives up halfway; the waiting thread stops the server instead.
//
// Made on the main thread before any other thread starts: threads keep the signal mask of the
// thread that starts them, so every thread holds the signals, and a signal sent to the process
// waits for wait(). A signal that was ignored when the program started stays ignored.
namespace s2draw {

class WakeUp;

class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    // Waits for a termination signal, or until cancel rings: the signal's number, or 0.
    int wait(const WakeUp& cancel) const;

private:
    int fd_ = -1;
};

}  // namespace s2draw
