#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/StopRequest.h"

namespace s2draw {

FileLock::FileLock(const std::string& path) {
    for (;;) {
        // Non-blocking open: a named pipe would hold it (the output checks refuse those anyway).
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        if (struct stat status {}; ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR || pendingSignal() != 0) {
                error_ = errno;
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
        // The holder may have replaced the file meanwhile: the lock is then on a file without the
        // name, and the new one is locked in its turn.
        const std::optional<FileIdentity> locked = identityOf(fd_);
        if (locked && locked == identityOf(path)) return;
        ::close(fd_);
        fd_ = -1;
        replacedMeanwhile_ = true;
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the last descriptor
}

}  // namespace s2draw
