/*
 * Blocks the termination signals and has them arrive on a descriptor instead, so that wait can
 * poll for them together with a WakeUp; the destructor undoes both.
 */
#include "platform/HeldSignals.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/signalfd.h>
#include <unistd.h>

#include "platform/WakeUp.h"

namespace s2draw {

namespace {

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, signalNumber);
    return set;
}

}  // namespace

HeldSignals::HeldSignals() {
    const sigset_t set = terminationSignals();
    // Blocked before the descriptor is made: a signal that comes in between stays pending and can
    // still be read from it.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    fd_ = ::signalfd(-1, &set, SFD_CLOEXEC);
    // Without it no signal could stop the server: as a thread that cannot be made.
    if (fd_ < 0) throw std::runtime_error("no descriptor for the termination signals");
}

HeldSignals::~HeldSignals() {
    ::close(fd_);
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int HeldSignals::wait(const WakeUp& cancel) const {
    for (;;) {
        struct pollfd waits[2] = {{fd_, POLLIN, 0}, {cancel.fd(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        // Looked at before the signal: when both are ready the result is 0, and the signal stays
        // pending.
        if (waits[1].revents != 0) return 0;
        struct signalfd_siginfo info {};
        if (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) return static_cast<int>(info.ssi_signo);
    }
}

}  // namespace s2draw
