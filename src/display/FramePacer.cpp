/*
 * Runs a loop on a thread of its own that waits, takes a snapshot, compares it and draws. mutex_
 * guards the two flags and the frame count. The frame buffers have no lock: the drawing thread
 * alone touches them while it runs, and the caller only before it starts or after the join.
 */
#include "display/FramePacer.h"

#include <new>
#include <utility>

#include "base/ErrorNumber.h"
#include "base/StopRequest.h"

namespace s2draw {

FramePacer::FramePacer(FrameOutput& display, Snapshot snapshot, std::chrono::milliseconds interval,
                       PacingClock& clock)
    : display_(display), snapshot_(std::move(snapshot)), interval_(interval), clock_(clock) {}

FramePacer::~FramePacer() { stop(false); }

void FramePacer::start(const Frame& shown) {
    // A thread still running must be joined first: assigning to a joinable std::thread ends the
    // program.
    stop(false);
    *shown_ = shown;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        framesDrawn_ = 0;
        failed_.store(false);
    }
    thread_ = std::thread([this] { loop(); });
}

void FramePacer::stop(bool drawLast) {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (drawLast && !failed_.load()) drawIfChanged();
}

void FramePacer::drawSoon() {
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
    std::unique_lock lock(mutex_);
    for (;;) {
        clock_.waitUntil(wake_, lock, clock_.now() + interval_, [this] { return stopping_ || drawSoon_; });
        if (stopping_) return;
        drawSoon_ = false;
        // Released while drawing, because drawIfChanged locks the same mutex to count the frame,
        // and so that stop and drawSoon need not wait for a slow display.
        lock.unlock();
        try {
            drawIfChanged();
        } catch (const std::bad_alloc&) {
            // Nothing on this thread can report: the run's own thread does, at its next look.
            failed_.store(true);
            noteFailure(error::OutOfMemory);
            return;
        }
        lock.lock();
    }
}

// Runs on the drawing thread while it runs, and on the caller's after it has been joined.
void FramePacer::drawIfChanged() {
    snapshot_(*latest_);
    if (*latest_ == *shown_ && !display_.needsRedraw()) return;
    display_.draw(*latest_);
    // Swapping the pointers saves a copy; the older frame becomes the buffer for the next
    // snapshot.
    std::swap(shown_, latest_);
    std::lock_guard lock(mutex_);
    ++framesDrawn_;
}

}  // namespace s2draw
