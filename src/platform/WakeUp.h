#pragma once
// A call from one thread to another that waits (platform/StopWait's waitReady on fd()): rung from
// any thread, it stays rung until cleared, so a ring that comes before the wait is not lost.
namespace s2draw {

class WakeUp {
public:
    WakeUp();
    ~WakeUp();
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;

    void ring() const;
    bool rung() const;
    void clear() const;
    // Waits for a ring (then cleared), a stop request or the time (< 0: no limit), whichever comes
    // first: the caller looks at what it waits for.
    void wait(int timeoutMs) const;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace s2draw
