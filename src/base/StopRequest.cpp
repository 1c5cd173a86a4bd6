#include "base/StopRequest.h"

#include <csignal>

namespace s2draw {

namespace {
volatile std::sig_atomic_t pendingSignalNumber = 0;
}  // namespace

int pendingSignal() { return pendingSignalNumber; }

void noteSignal(int signalNumber) {
    if (pendingSignalNumber == 0) pendingSignalNumber = signalNumber;
}

}  // namespace s2draw
