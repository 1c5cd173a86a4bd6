#include "platform/HeapTuning.h"

#include <cstdlib>  // brings the C library's own macros (__GLIBC__) before they are looked at

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace s2draw {

void keepLargeAllocationsInTheHeap() {
#if defined(__GLIBC__)
    // Up to 32 MB from the heap, the most that glibc takes (half of what a thread's heap holds).
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

}  // namespace s2draw
