#pragma once
// How the C library's allocator treats the large buffers of a batch's workers (a picture, a PNG
// stream, the patterns of a file: hundreds of KB each).
namespace s2draw {

// Large allocations come from the threads' own heaps and stay there between files, instead of each
// being mapped on its own. A mapping is made and unmade under a lock of the whole address space
// that every page fault of every other worker also takes, and its unmapping interrupts the
// processors that run them: measured on 500 files with 15 workers, that made the batch take 1.4
// times as long. Call it before the workers start. A run of one file gains too: the pictures that
// an edit or a sheet passes through, each mapped and faulted in afresh otherwise, reuse the pages
// that the one before freed.
void keepLargeAllocationsInTheHeap();

// Every thread allocates from the one heap of the main thread. A heap of a thread's own reserves
// 64 MB of address space; where that is not to be had (under `ulimit -v`) the C library maps a
// whole page for each allocation of that thread, so that a drawing that needs 1 MB takes tens.
// For runs of few threads that do not allocate at once (the dialogue and its drawing thread).
void shareOneHeapAmongThreads();

}  // namespace s2draw
