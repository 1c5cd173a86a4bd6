#pragma once
// What has asked the run to stop and not yet ended it: a termination signal (noted by the process's
// signal handlers) or a failure on another thread (the preview's drawing thread out of memory).
// Any layer may look; FatalError::pollSignals turns either into the end of the run. A waker, set
// by the layer that owns the waits (platform/StopWait), is called on every note so that a wait in
// progress comes back at once.
namespace s2draw {

// The first termination signal noted, or 0.
int pendingSignal();

// Async-signal-safe: called from signal handlers. A second signal does not replace the first.
void noteSignal(int signalNumber);
// The signal noted came too late to stop anything (a command's last output already has its name):
// the run ends as it would have without it. A later signal is noted again.
void forgetSignal();

// The error number of the first failure noted by another thread, or 0.
int pendingFailure();
// Thread-safe. A second failure does not replace the first.
void noteFailure(int errorNumber);
// The failure has been reported: it is not reported again.
void clearFailure();

// Called after each note; must be async-signal-safe. Null: nothing is woken.
void setStopWaker(void (*waker)());

}  // namespace s2draw
