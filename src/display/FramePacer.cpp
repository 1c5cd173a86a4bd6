/*
 * Redraws the display once per interval, or on request, from a thread that copies the surface and
 * compares the copy with the frame drawn last. The two flags and the counter are shared under
 * mutex_. The two frames need no lock, because the caller touches them only while no drawing
 * thread exists: before it starts, after it is joined, or when none could be started.
 */
#include "display/FramePacer.h"

#include <new>
#include <system_error>
#include <utility>

#include "base/ErrorNumber.h"
#include "base/StopRequest.h"
#include "platform/Signals.h"

namespace s2draw {

FramePacer::FramePacer(FrameOutput& display, Snapshot snapshot, std::chrono::milliseconds interval,
                       PacingClock& clock)
    : display_(display), snapshot_(std::move(snapshot)), interval_(interval), clock_(clock) {}

FramePacer::~FramePacer() { stop(false); }

void FramePacer::start(const Frame& shown) {
    // Joins an earlier thread first: assigning to a std::thread that is still joinable would
    // terminate the program.
    stop(false);
    *shown_ = shown;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        framesDrawn_ = 0;
        failed_.store(false);
    }
    running_ = true;
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
        due_ = clock_.now() + interval_;  // drawn here instead
    }
}

void FramePacer::stop(bool drawLast) {
    if (!running_) return;
    running_ = false;
    if (thread_.joinable()) {
        {
            // Set under the mutex so that the change cannot fall between the loop's test and its
            // wait, which would lose the wake-up.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    if (drawLast && !failed_.load()) drawIfChangedNoting();
}

void FramePacer::drawIfDue() {
    if (!drawsHere() || failed_.load() || clock_.now() < due_) return;
    drawIfChangedNoting();
    // Counted from the end of the draw: with a 50 ms interval, an 80 ms draw puts the next one at
    // least 130 ms after this one began.
    due_ = clock_.now() + interval_;
}

void FramePacer::drawSoon() {
    if (drawsHere()) {
        if (!failed_.load()) drawIfChangedNoting();
        due_ = clock_.now() + interval_;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        drawSoon_ = true;
    }
    wake_.notify_one();
}

int FramePacer::framesDrawn() const {
    std::lock_guard lock(mutex_);
    return framesDrawn_;
}

void FramePacer::loop() {
    const CrashStack crashStack;
    std::unique_lock lock(mutex_);
    for (;;) {
        clock_.waitUntil(wake_, lock, clock_.now() + interval_, [this] { return stopping_ || drawSoon_; });
        if (stopping_) return;
        drawSoon_ = false;
        // drawIfChanged locks mutex_ itself, so holding it here would deadlock.
        lock.unlock();
        // The ended thread stays joinable, so drawsHere remains false and the caller does not take
        // over.
        if (!drawIfChangedNoting()) return;
        lock.lock();
    }
}

// The drawing thread cannot report, nor can a caller that draws between two steps of its own: the
// run's thread reports the failure at its next look.
bool FramePacer::drawIfChangedNoting() {
    try {
        drawIfChanged();
        return true;
    } catch (const std::bad_alloc&) {
        failed_.store(true);
        noteFailure(error::OutOfMemory);
        return false;
    }
}

// Runs on the drawing thread while it runs, and on the caller's after it has been joined.
void FramePacer::drawIfChanged() {
    snapshot_(*latest_);
    if (*latest_ == *shown_ && !display_.needsRedraw()) return;
    display_.draw(*latest_);
    // Swapped only after draw returns, so a draw that throws leaves shown_ as it was.
    std::swap(shown_, latest_);
    std::lock_guard lock(mutex_);
    ++framesDrawn_;
}

}  // namespace s2draw
