#pragma once
// The built program on a machine short of memory: runs with a limit on its address space
// (RLIMIT_AS, as `ulimit -v` sets it). AddressSanitizer reserves terabytes of address space for its
// shadow, so under it such limits mean nothing: a test asks addressSpaceLimitsWork() first and skips.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/CommandRun.h"
#include "support/TempDir.h"

namespace s2draw::test {

bool addressSpaceLimitsWork();

// The program with these arguments in dir, its address space limited to bytes; no terminal.
CommandRun runWithAddressSpace(const TempDir& dir, const std::vector<std::string>& arguments, std::uint64_t bytes);

// The least limit (to 64 KiB, from 1 MiB to 1 GiB) under which works(limit) holds; works must hold
// for every limit above it. 0 when it holds under none.
std::uint64_t leastAddressSpace(const std::function<bool(std::uint64_t)>& works);

}  // namespace s2draw::test
