#pragma once
// One writer at a time for a file that a run edits or replaces: an exclusive lock (flock) on the
// file that the name leads to, taken before the file is read and held until its new content has
// its name, as git's lock files do it. A second run that wants the file waits for the first and
// then reads what the first wrote, so no edit is ever lost. Every way that replaces a file in
// place takes it: import --in-place, every command's --force, the studio's saves.
//
// Why flock on the file itself and not a lock file beside it: the kernel lets go of the lock when
// the run ends in any way, SIGKILL included, so a killed run leaves no stale lock that would hold
// up every later edit (and no file behind); and unlike a POSIX record lock it is not lost when the
// run closes another descriptor of the same file. A file replaced while a run waited for its lock
// is a new file: the run then locks that one instead, so that the lock it holds is always on the
// file that the name leads to, and it is told: an edit made from what the file held before (a
// whole picture) would undo the other run's, and is refused. The lock binds only runs that take
// it (it is advisory).
#include <optional>
#include <string>

#include "platform/OutputFile.h"

namespace s2draw {

class FileLock {
public:
    // Locks the file that path leads to now, waiting while another run holds it. A wait ends with
    // EINTR at a termination signal.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // 0 when held (or when the name is no regular file, which is not locked: a device or a pipe is
    // never replaced); else the errno of the open or of the wait (ENOENT: no file of that name).
    int error() const { return error_; }
    bool held() const { return fd_ >= 0; }
    // The locked file, open for reading: the file that the name leads to for as long as the lock is
    // held by every run that replaces it.
    int fd() const { return fd_; }
    std::optional<FileIdentity> identity() const { return identityOf(fd_); }
    std::optional<FileOwnership> ownership() const { return ownershipOf(fd_); }
    // Another run replaced the file while this one waited for the lock.
    bool replacedMeanwhile() const { return replacedMeanwhile_; }

private:
    int fd_ = -1;
    int error_ = 0;
    bool replacedMeanwhile_ = false;
};

}  // namespace s2draw
