#pragma once
// The termination signal that has arrived and not yet ended the run. The process's signal handlers
// note it; any layer may look (FatalError::pollSignals turns it into the end of the run).
namespace s2draw {

// The first termination signal noted, or 0.
int pendingSignal();

// Async-signal-safe: called from signal handlers. A second signal does not replace the first.
void noteSignal(int signalNumber);

}  // namespace s2draw
