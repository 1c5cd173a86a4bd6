#pragma once
// The time that frame pacing goes by, and its wait between frames. The run paces by the steady
// clock; a test gives a clock of its own that moves only when the test moves it, so that what it
// checks of the pacing does not depend on how fast or busy the machine is.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace s2draw {

class PacingClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~PacingClock() = default;

    virtual TimePoint now() = 0;
    // Waits on wake, with lock held whenever ready is looked at, until ready() holds or the clock
    // has reached deadline. Returns ready().
    virtual bool waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                           const std::function<bool()>& ready) = 0;
};

// The steady clock, with the condition variable's own timed wait.
PacingClock& steadyPacingClock();

}  // namespace s2draw
