#include "platform/FileSystem.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return FileKind::Other;
}

class PosixFileSystem final : public FileSystem {
public:
    SysResult open(const std::string& path, FileAccess access, bool create) override {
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
        return outcome(::read(fd, into.data(), into.size()));
    }

    SysResult write(int fd, std::span<const char> bytes) override {
        return outcome(::write(fd, bytes.data(), bytes.size()));
    }

    SysResult close(int fd) override { return outcome(::close(fd)); }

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
};

}  // namespace

FileSystem& FileSystem::real() {
    static PosixFileSystem posix;
    return posix;
}

}  // namespace s2draw
