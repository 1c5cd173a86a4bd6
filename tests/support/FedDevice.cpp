#include "support/FedDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

#include "support/WaitUntil.h"

namespace s2draw::test {

FedDevice::FedDevice() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
    name_ = ::ptsname(master_);
    // Raw on the device's side, held open here so that its modes stay while the files under test
    // open and close it.
    const int device = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios modes {};
    if (device < 0 || ::tcgetattr(device, &modes) != 0) throw std::runtime_error("no pty device");
    ::cfmakeraw(&modes);
    ::tcsetattr(device, TCSANOW, &modes);
    held_ = device;
}

FedDevice::~FedDevice() {
    ::close(held_);
    ::close(master_);
}

// The terminal layer hands bytes on from a worker of its own: a feed waits until they are there,
// so that one read of the device takes them all.
void FedDevice::feed(std::string_view bytes) {
    const std::size_t count = bytes.size();
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(master_, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) throw std::runtime_error("pty feed failed");
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    waitUntil(
        [this, count] {
            int waiting = 0;
            return ::ioctl(held_, FIONREAD, &waiting) != 0 || static_cast<std::size_t>(waiting) >= count;
        },
        std::chrono::seconds(5));
}

std::string FedDevice::take(std::size_t count) {
    std::string taken;
    struct pollfd ready {master_, POLLIN, 0};
    while (taken.size() < count && ::poll(&ready, 1, 5000) > 0) {
        char bytes[256];
        const ssize_t got = ::read(master_, bytes, std::min(sizeof bytes, count - taken.size()));
        if (got <= 0) break;
        taken.append(bytes, static_cast<std::size_t>(got));
    }
    return taken;
}

}  // namespace s2draw::test
