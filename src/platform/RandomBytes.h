#pragma once
// Random bytes from the kernel's generator (getrandom), for secrets such as the studio's token.
#include <cstdint>
#include <span>

namespace s2draw {

// Fills bytes; 0, or the errno of the call that failed.
int fillRandom(std::span<std::uint8_t> bytes);

}  // namespace s2draw
