#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/StopWait.h"

namespace s2draw {

namespace {

SysResult outcome(std::int64_t value) {
    if (value < 0) return {0, errno};
    return {value, 0};
}

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    return FileKind::Other;
}

int accessMode(FileAccess access) {
    switch (access) {
        case FileAccess::ReadWrite: return R_OK | W_OK;
        case FileAccess::WriteOnly: return W_OK;
        case FileAccess::ReadOnly: return R_OK;
    }
    return R_OK;
}

class PosixFileSystem final : public FileSystem {
public:
    SysResult open(const std::string& path, FileAccess access, bool create) override {
        // A named pipe opened for reading and writing would hold a writer of its own and never
        // reach its end. So it is held by a path descriptor until a transfer says which way it is
        // used (NamedPipe below).
        if (struct stat status {}; ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
            if (::access(path.c_str(), accessMode(access)) != 0) return {0, errno};
            const SysResult held = outcome(::open(path.c_str(), O_PATH | O_CLOEXEC));
            if (!held.failed()) pipes_[static_cast<int>(held.value)] = NamedPipe{};
            return held;
        }
        int flags = O_CLOEXEC | O_NOCTTY;
        switch (access) {
            case FileAccess::ReadWrite: flags |= O_RDWR; break;
            case FileAccess::WriteOnly: flags |= O_WRONLY; break;
            case FileAccess::ReadOnly: flags |= O_RDONLY; break;
        }
        if (create) flags |= O_CREAT;
        return outcome(::open(path.c_str(), flags, 0666));
    }

    SysResult facts(int fd, FileFacts& facts) override {
        struct stat status {};
        if (::fstat(fd, &status) != 0) return {0, errno};
        facts.kind = kindOf(status.st_mode);
        facts.identity = {static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino)};
        return {};
    }

    SysResult readAt(int fd, std::span<char> into, std::int64_t offset) override {
        return outcome(::pread(fd, into.data(), into.size(), static_cast<off_t>(offset)));
    }

    SysResult writeAt(int fd, std::span<const char> bytes, std::int64_t offset) override {
        return outcome(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)));
    }

    SysResult read(int fd, std::span<char> into) override {
        if (const auto pipe = pipes_.find(fd); pipe != pipes_.end()) return readPipe(fd, pipe->second, into, into.size());
        return outcome(::read(fd, into.data(), into.size()));
    }

    SysResult readSome(int fd, std::span<char> into, std::size_t atLeast) override {
        if (const auto pipe = pipes_.find(fd); pipe != pipes_.end()) return readPipe(fd, pipe->second, into, atLeast);
        return outcome(::read(fd, into.data(), std::min(atLeast, into.size())));
    }

    SysResult write(int fd, std::span<const char> bytes) override {
        if (const auto pipe = pipes_.find(fd); pipe != pipes_.end()) return writePipe(fd, pipe->second, bytes);
        return outcome(::write(fd, bytes.data(), bytes.size()));
    }

    SysResult close(int fd) override {
        if (const auto pipe = pipes_.find(fd); pipe != pipes_.end()) {
            const NamedPipe& ways = pipe->second;
            if (ways.readFd >= 0 && ways.readFd != fd) ::close(ways.readFd);
            if (ways.writeFd >= 0 && ways.writeFd != fd && ways.writeFd != ways.readFd) ::close(ways.writeFd);
            pipes_.erase(pipe);
        }
        return outcome(::close(fd));
    }

    SysResult currentDirectory(std::string& path) override {
        char buffer[PATH_MAX];
        if (!::getcwd(buffer, sizeof buffer)) return {0, errno};
        path = buffer;
        return {};
    }

    // A serial device node exists on most machines whether or not a port is behind it; opening
    // it fails when there is none. Non-blocking, so that a missing carrier does not hold us.
    bool serialPortPresent(int port) override {
        const std::string device = "/dev/ttyS" + std::to_string(port - 1);
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }

private:
    // A named pipe and the descriptors of the ways it is used: read only (so that the writer's
    // close is seen as its end), or read and write once it is written (as a device would be: the
    // bytes wait in the pipe for a reader, and the program may read back what it wrote). The
    // first way opened takes the place of the path descriptor; a second gets one of its own.
    struct NamedPipe {
        int readFd = -1;
        int writeFd = -1;
        bool placed = false;  // the path descriptor has been replaced
    };

    static SysResult openWay(int fd, NamedPipe& pipe, int flags) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const int opened = ::open(self.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
        if (opened < 0) return {0, errno};
        if (pipe.placed) return {opened, 0};
        const int placed = ::dup3(opened, fd, O_CLOEXEC);
        const int error = errno;
        ::close(opened);
        if (placed < 0) return {0, error};
        pipe.placed = true;
        return {fd, 0};
    }

    // Until atLeast bytes have come (with whatever more of into has come by then) or every writer
    // has closed the pipe. Opened without a writer, the pipe shows neither bytes nor a hang-up
    // until a writer has come and gone, so the first wait is also the wait for a writer.
    static SysResult readPipe(int fd, NamedPipe& pipe, std::span<char> into, std::size_t atLeast) {
        if (pipe.readFd < 0) {
            if (pipe.writeFd >= 0) {
                pipe.readFd = pipe.writeFd;
            } else {
                const SysResult opened = openWay(fd, pipe, O_RDONLY);
                if (opened.failed()) return opened;
                pipe.readFd = static_cast<int>(opened.value);
            }
        }
        std::size_t filled = 0;
        atLeast = std::min(atLeast, into.size());
        while (filled < atLeast) {
            if (waitReady(pipe.readFd, POLLIN, -1) == WaitOutcome::Stop) return {0, EINTR};
            const ssize_t got = ::read(pipe.readFd, into.data() + filled, into.size() - filled);
            if (got > 0) {
                filled += static_cast<std::size_t>(got);
            } else if (got == 0) {
                break;  // the writers have closed it
            } else if (errno != EAGAIN && errno != EINTR) {
                return {0, errno};
            }
        }
        return {static_cast<std::int64_t>(filled), 0};
    }

    // As far as the pipe takes; a full pipe is waited on.
    static SysResult writePipe(int fd, NamedPipe& pipe, std::span<const char> bytes) {
        if (pipe.writeFd < 0) {
            const SysResult opened = openWay(fd, pipe, O_RDWR);
            if (opened.failed()) return opened;
            pipe.writeFd = static_cast<int>(opened.value);
        }
        for (;;) {
            if (waitReady(pipe.writeFd, POLLOUT, -1) == WaitOutcome::Stop) return {0, EINTR};
            const ssize_t wrote = ::write(pipe.writeFd, bytes.data(), bytes.size());
            if (wrote >= 0) return {wrote, 0};
            if (errno != EAGAIN && errno != EINTR) return {0, errno};
        }
    }

    std::unordered_map<int, NamedPipe> pipes_;  // named pipes, by descriptor
};

}  // namespace

FileSystem& FileSystem::real() {
    static PosixFileSystem posix;
    return posix;
}

}  // namespace s2draw
