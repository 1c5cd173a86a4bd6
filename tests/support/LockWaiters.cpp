#include "support/LockWaiters.h"

#include <fstream>
#include <string>

namespace s2draw::test {

int lockWaiters(ino_t inode) {
    // A line per lock, "1: FLOCK ADVISORY WRITE PID MAJOR:MINOR:INODE 0 EOF", and one per waiter
    // with "->" before the kind.
    std::ifstream locks("/proc/locks");
    const std::string file = ":" + std::to_string(inode) + " ";
    int waiting = 0;
    for (std::string line; std::getline(locks, line);) {
        if (line.find("-> FLOCK") != std::string::npos && line.find(file) != std::string::npos) ++waiting;
    }
    return waiting;
}

}  // namespace s2draw::test
