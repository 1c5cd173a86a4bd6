/*
 * Paces by the steady clock, which changes to the system time do not move.
 */
#include "display/PacingClock.h"

namespace s2draw {

namespace {

class SteadyPacingClock final : public PacingClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    bool waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& ready) override {
        return wake.wait_until(lock, deadline, ready);
    }
};

}  // namespace

PacingClock& steadyPacingClock() {
    // Built on the first call, which C++ makes safe across threads, and shared by all callers.
    static SteadyPacingClock clock;
    return clock;
}

}  // namespace s2draw
