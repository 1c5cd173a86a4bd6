/*
 * Waits on a descriptor with poll while a pipe to the process itself lets signal handlers cut the
 * wait short. An event is first counted, then a byte is written to the pipe; the waiter empties
 * the pipe, looks at the counts and the stop state, and only then polls. The bytes carry no
 * meaning, so one may stand for several events. Until prepareStopWaits has made the pipe,
 * waitReady polls the descriptor alone.
 */
#include "platform/StopWait.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "base/StopRequest.h"

namespace s2draw {

namespace {

std::atomic<int> wakeReader{-1};
std::atomic<int> wakeWriter{-1};
std::atomic<unsigned> continuationCount{0};
std::atomic<unsigned> resizeCount{0};

// Async-signal-safe. A full pipe already wakes every wait: the byte is not needed then.
void writeWakeByte() {
    const int fd = wakeWriter.load();
    if (fd < 0) return;
    const int saved = errno;
    const char byte = 1;
    const ssize_t ignored = ::write(fd, &byte, 1);
    (void)ignored;
    errno = saved;
}

void drainWakePipe() {
    const int fd = wakeReader.load();
    if (fd < 0) return;
    char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

bool stopRequested() { return pendingSignal() != 0 || pendingFailure() != 0; }

// Rounds down to whole milliseconds and never goes below 0, since a negative timeout would make
// poll wait forever.
int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

void prepareStopWaits() {
    if (wakeReader.load() >= 0) return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeReader.store(ends[0]);
    wakeWriter.store(ends[1]);
    // Registered last, so that the waker finds the write end already stored.
    setStopWaker(writeWakeByte);
}

void noteContinued() {
    // Counted before the byte is written, so that a waiter woken by the byte finds the new count.
    continuationCount.fetch_add(1);
    writeWakeByte();
}

unsigned continuations() { return continuationCount.load(); }

void noteResized() {
    resizeCount.fetch_add(1);
    writeWakeByte();
}

unsigned resizes() { return resizeCount.load(); }

WaitOutcome waitReady(int fd, short events, int timeoutMs, unsigned* seenContinuations, unsigned* seenResizes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Emptied before the looks below: an event that comes after them leaves its byte in the
        // pipe, and poll returns at once.
        drainWakePipe();
        if (stopRequested()) {
            // The byte emptied may have been another thread's wake-up, taken between its look and
            // its wait: put one back, so that every wait sees the request.
            writeWakeByte();
            return WaitOutcome::Stop;
        }
        if (seenContinuations && *seenContinuations != continuations()) {
            *seenContinuations = continuations();
            return WaitOutcome::Continued;
        }
        // Several resizes give one result: with 3 seen and 5 counted, this returns once and leaves
        // 5 as seen.
        if (seenResizes && *seenResizes != resizes()) {
            *seenResizes = resizes();
            return WaitOutcome::Resized;
        }
        struct pollfd waits[2] = {{fd, events, 0}, {wakeReader.load(), POLLIN, 0}};
        const nfds_t count = waits[1].fd >= 0 ? 2 : 1;
        // Worked out anew on each round: a 250 ms wait woken after 100 ms by an event its caller
        // did not ask about polls for the remaining 150.
        const int wait = timeoutMs < 0 ? -1 : millisecondsLeft(deadline);
        const int ready = ::poll(waits, count, wait);
        if (ready < 0 && errno != EINTR) return WaitOutcome::Ready;  // the caller's call will fail
        if (ready > 0 && waits[0].revents != 0) {
            // A request that came with the descriptor's readiness still comes first.
            if (stopRequested()) return WaitOutcome::Stop;
            return WaitOutcome::Ready;
        }
        if (ready == 0 && timeoutMs >= 0 && millisecondsLeft(deadline) == 0) return WaitOutcome::Timeout;
    }
}

WaitOutcome waitReadyOrCancelled(int fd, short events, int cancel) {
    for (;;) {
        struct pollfd waits[2] = {{fd, events, 0}, {cancel, POLLIN, 0}};
        const int ready = ::poll(waits, 2, -1);
        if (ready < 0 && errno != EINTR) return WaitOutcome::Ready;  // the caller's call will fail
        // The cancel descriptor is looked at first, so it wins over ready bytes, and it is not
        // read here, so it stays readable for other waits.
        if (ready > 0 && waits[1].revents != 0) return WaitOutcome::Stop;
        if (ready > 0) return WaitOutcome::Ready;
    }
}

}  // namespace s2draw
