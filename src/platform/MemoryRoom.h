#pragma once
// Whether the process can still take a given amount of memory, for a library that ends the process
// when an allocation fails (GLib, under libchafa) instead of saying so: asked before each of its
// calls, so that a machine short of memory gets a report rather than a crash.
#include <cstddef>

namespace s2draw {

// True when bytes more of address space can be mapped now (under `ulimit -v`, RLIMIT_AS); nothing
// is kept, and no page is touched.
bool memoryRoomFor(std::size_t bytes);

}  // namespace s2draw
