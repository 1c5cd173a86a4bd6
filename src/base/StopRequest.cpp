/*
 * Holds two independent slots, one for a signal and one for a failure, where 0 means nothing
 * noted. Noting fills an empty slot and then calls the waker; clearing stores 0.
 */
#include "base/StopRequest.h"

#include <atomic>

namespace s2draw {

namespace {
// Lock-free atomics: safe both in signal handlers and across threads.
std::atomic<int> pendingSignalNumber{0};
std::atomic<int> pendingFailureNumber{0};
std::atomic<void (*)()> stopWaker{nullptr};
static_assert(std::atomic<int>::is_always_lock_free);

void wake() {
    // Loaded once into a local, so that a waker reset to null after the test is not called as
    // null.
    if (void (*waker)() = stopWaker.load()) waker();
}
}  // namespace

int pendingSignal() { return pendingSignalNumber.load(std::memory_order_relaxed); }

void noteSignal(int signalNumber) {
    int none = 0;
    // Succeeds only while the slot is 0: with 15 held, noting 2 leaves 15.
    pendingSignalNumber.compare_exchange_strong(none, signalNumber);
    wake();
}

void forgetSignal() { pendingSignalNumber.store(0); }

int pendingFailure() { return pendingFailureNumber.load(std::memory_order_relaxed); }

void noteFailure(int errorNumber) {
    int none = 0;
    pendingFailureNumber.compare_exchange_strong(none, errorNumber);
    wake();
}

void clearFailure() { pendingFailureNumber.store(0); }

void setStopWaker(void (*waker)()) { stopWaker.store(waker); }

}  // namespace s2draw
