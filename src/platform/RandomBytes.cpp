#include "platform/RandomBytes.h"

#include <cerrno>
#include <sys/random.h>

namespace s2draw {

int fillRandom(std::span<std::uint8_t> bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // Blocks only until the generator is seeded, once after boot.
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        filled += static_cast<std::size_t>(got);
    }
    return 0;
}

}  // namespace s2draw
