#include "platform/WakeUp.h"

#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/StopWait.h"

namespace s2draw {

WakeUp::WakeUp() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Without it no wait could be ended: as a thread that cannot be made.
    if (fd_ < 0) throw std::runtime_error("no descriptor for a wake-up");
}

WakeUp::~WakeUp() { ::close(fd_); }

void WakeUp::ring() const {
    const std::uint64_t one = 1;
    // The count cannot overflow in any run: the write adds one and never blocks.
    const ssize_t ignored = ::write(fd_, &one, sizeof one);
    (void)ignored;
}

bool WakeUp::rung() const {
    struct pollfd wait = {fd_, POLLIN, 0};
    return ::poll(&wait, 1, 0) > 0;
}

void WakeUp::clear() const {
    std::uint64_t count = 0;
    const ssize_t ignored = ::read(fd_, &count, sizeof count);
    (void)ignored;
}

void WakeUp::wait(int timeoutMs) const {
    if (waitReady(fd_, POLLIN, timeoutMs) == WaitOutcome::Ready) clear();
}

}  // namespace s2draw
