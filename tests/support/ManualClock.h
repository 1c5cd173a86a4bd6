#pragma once
// A pacing clock that stands still until the test moves it: the frames that a span of time gives
// are the same on any machine, and the test can tell when the pacer has done all that the time so
// far allows (it waits for a moment still to come).
#include <optional>

#include "display/PacingClock.h"

namespace s2draw::test {

class ManualClock final : public PacingClock {
public:
    TimePoint now() override {
        std::lock_guard guard(mutex_);
        return now_;
    }

    bool waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& ready) override {
        {
            std::lock_guard guard(mutex_);
            waiter_ = Waiter{&wake, lock.mutex(), deadline};
        }
        wake.wait(lock, [&] { return ready() || now() >= deadline; });
        std::lock_guard guard(mutex_);
        waiter_.reset();
        return ready();
    }

    // Moves the clock on and wakes a wait that this may end.
    void advance(std::chrono::milliseconds step) {
        std::condition_variable* wake = nullptr;
        std::mutex* waiterMutex = nullptr;
        {
            std::lock_guard guard(mutex_);
            now_ += step;
            if (!waiter_) return;
            wake = waiter_->wake;
            waiterMutex = waiter_->mutex;
        }
        // The waiter holds its mutex from its registration until its wait has begun: once the
        // mutex is free here, the notification cannot be missed.
        { std::lock_guard waiting(*waiterMutex); }
        wake->notify_all();
    }

    // Someone waits for a moment that the clock has not reached.
    bool waitsForLater() {
        std::lock_guard guard(mutex_);
        return waiter_ && waiter_->deadline > now_;
    }

private:
    struct Waiter {
        std::condition_variable* wake;
        std::mutex* mutex;
        TimePoint deadline;
    };
    std::mutex mutex_;
    TimePoint now_{};
    std::optional<Waiter> waiter_;
};

}  // namespace s2draw::test
