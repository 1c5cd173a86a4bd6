#include "platform/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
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

FileIdentity identityIn(const struct stat& status) { return {status.st_dev, status.st_ino}; }

// Through a symbolic link, the name of the file it leads to: the commit replaces that file and
// leaves the link (say /dev/stdout) as it is.
std::string whereNameLeads(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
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

OutputFile::OutputFile(const std::string& path) : path_(whereNameLeads(path)) {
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

int OutputFile::write(std::span<const std::uint8_t> bytes) { return writeAll(fd_, bytes); }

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
    if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode) ? NameUse::File : NameUse::Other;
    return ::lstat(path.c_str(), &status) == 0 ? NameUse::Other : NameUse::Free;
}

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return identityIn(status);
}

std::optional<FileIdentity> identityOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    return identityIn(status);
}

std::optional<OutputPlace> outputPlace(const std::string& name) {
    const std::string path = whereNameLeads(name);
    const std::string folder = folderPart(path);
    const std::optional<FileIdentity> folderIdentity = identityOf(folder.empty() ? std::string(".") : folder);
    if (!folderIdentity) return std::nullopt;
    return OutputPlace{*folderIdentity, namePart(path)};
}

int writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0) return errno;
        bytes = bytes.subspan(static_cast<std::size_t>(done));
    }
    return 0;
}

}  // namespace s2draw
