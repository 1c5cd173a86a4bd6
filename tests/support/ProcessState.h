#pragma once
// What a process of the test's is doing, read from /proc, so that a test can wait for a moment
// instead of guessing how long a busy machine takes to get there.
#include <sys/types.h>

namespace s2draw::test {

// Whether the process has done all it can until something comes from outside: its main thread
// sleeps in a wait with no time limit (a poll or select with none, a read, a write other than to
// the terminal, the open of a named pipe). A key typed then is neither dropped by a discard still
// to come nor taken for a key typed ahead.
bool waitsForAnEvent(pid_t pid);

// The state letter of /proc/PID/stat: 'S' sleeping until woken, 'T' stopped, '?' gone.
char processState(pid_t pid);

// Whether a signal sent to the process has not yet been taken by any of its threads.
bool signalPending(pid_t pid, int signalNumber);

// The first child of a process (the program that strace or a shell runs), or 0.
pid_t firstChild(pid_t pid);

}  // namespace s2draw::test
