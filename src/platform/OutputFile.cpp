#include "platform/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace s2draw {

namespace {

std::string folderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string namePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name that no other run, thread or earlier attempt uses: O_EXCL decides, this only makes a
// clash unlikely.
std::string temporaryName(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%ld%u%u.tmp", static_cast<long>(::getpid()), counter++, attempt);
    // The name part is kept short enough for the longest names (255 bytes) to leave room.
    std::string name = namePart(path).substr(0, 200);
    return folderPart(path) + "." + name + suffix;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary_ = temporaryName(path_, attempt);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ >= 0) return;
        if (errno != EEXIST) break;
    }
    error_ = errno;
    temporary_.clear();
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

int OutputFile::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
        if (done < 0) return errno;  // EINTR too: a signal stops the command
        bytes = bytes.subspan(static_cast<std::size_t>(done));
    }
    return 0;
}

int OutputFile::commit(bool replace) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return errno;  // some file systems report a full disk only here
    if (replace) {
        if (::rename(temporary_.c_str(), path_.c_str()) != 0) return errno;
    } else if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return errno;
        // A file system without the flag: a hard link refuses a taken name just as well.
        if (::link(temporary_.c_str(), path_.c_str()) != 0) return errno;
        ::unlink(temporary_.c_str());
    }
    temporary_.clear();
    return 0;
}

NameUse nameUse(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return NameUse::Free;
    return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode) ? NameUse::File : NameUse::Other;
}

}  // namespace s2draw
