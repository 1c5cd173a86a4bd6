#pragma once
// Draws the preview surface on its display from a thread of its own, at most once per interval (or
// at once when asked, for the finished picture that is held) and only when something changed (or
// the display asks for a redraw after a resize or a new caption).
//
// Why a thread: plot stays a bounds test and one byte stored, the walk never waits for a slow
// terminal, and the last change shows within one interval even when the walk stops in the middle
// (a long disk wait). The thread compares a copy of the surface with the frame it drew last, so
// plot needs no "changed" flag. It draws only between start and stop; the converter's thread
// writes nothing to the terminal meanwhile (console text arrives only after stop, in a report).
//
// Where no thread can be started (the machine is short of memory), the caller's thread draws
// instead: at the moments it offers (drawIfDue, after each row of tiles), when asked (drawSoon) and
// at stop, so that the run still converts and the preview still shows. A frame that cannot get
// the memory for its drawing ends the drawing, on either thread: noted as a failure (error 7),
// which the run reports at its next look.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "display/FrameOutput.h"
#include "display/Frame.h"
#include "display/PacingClock.h"

namespace s2draw {

class FramePacer {
public:
    using Snapshot = std::function<void(Frame&)>;

    FramePacer(FrameOutput& display, Snapshot snapshot, std::chrono::milliseconds interval,
               PacingClock& clock = steadyPacingClock());
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Starts redrawing; shown is what the display shows now.
    void start(const Frame& shown);
    // Stops redrawing. With drawLast, the surface's latest state is drawn first if it is not shown.
    void stop(bool drawLast);
    bool running() const { return running_; }
    // Draws at once, not at the end of the interval (the finished picture, held for a person).
    void drawSoon();
    // Without a drawing thread: draws here when an interval has passed since the last frame.
    // Otherwise nothing: the thread draws.
    void drawIfDue();

    // Frames drawn since start (the one given to start not counted).
    int framesDrawn() const;
    // The drawing thread ran out of memory and stopped; the failure is noted as a stop request
    // (error 7), which the run reports at its next look.
    bool failed() const { return failed_.load(); }

private:
    void loop();
    // False when the frame could not get its memory (the failure is noted).
    bool drawIfChangedNoting();
    void drawIfChanged();
    bool drawsHere() const { return running_ && !thread_.joinable(); }

    FrameOutput& display_;
    Snapshot snapshot_;
    std::chrono::milliseconds interval_;
    PacingClock& clock_;
    std::thread thread_;
    bool running_ = false;  // between start and stop, with or without the thread
    PacingClock::TimePoint due_{};  // without the thread: when the next frame may be drawn
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool drawSoon_ = false;
    int framesDrawn_ = 0;
    std::atomic<bool> failed_{false};
    // Two frames of 64 KB each: kept off the thread's stack and allocated once.
    std::unique_ptr<Frame> shown_ = std::make_unique<Frame>();
    std::unique_ptr<Frame> latest_ = std::make_unique<Frame>();
};

}  // namespace s2draw
