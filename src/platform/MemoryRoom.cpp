#include "platform/MemoryRoom.h"

#include <sys/mman.h>

namespace s2draw {

// An inaccessible mapping counts against the limit as any other, and costs no memory.
bool memoryRoomFor(std::size_t bytes) {
    void* room = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) return false;
    ::munmap(room, bytes);
    return true;
}

}  // namespace s2draw
