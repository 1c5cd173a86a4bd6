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
    // A thread's heap grows and shrinks by changing its pages' protection, under that same lock of
    // the address space: freed space is kept for the next file, and the heap grows in large steps
    // (measured: 361 such calls for 500 files on 15 workers became 36, the batch 1.5 times faster).
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    ::mallopt(M_TOP_PAD, 4 << 20);
#endif
}

void shareOneHeapAmongThreads() {
#if defined(__GLIBC__)
    ::mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace s2draw
