#pragma once
// How many runs wait for the lock (flock) of a file, as the kernel lists its locks' waiters: what
// a test waits for to know that a run has come to the lock, with no time guessed.
#include <sys/types.h>

namespace s2draw::test {

int lockWaiters(ino_t inode);

}  // namespace s2draw::test
