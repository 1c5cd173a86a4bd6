#include "platform/OutputFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

FileIdentity identityIn(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Through a symbolic link, the name of the file it leads to: the commit replaces that file and
// leaves the link (say /dev/stdout) as it is.
std::string whereNameLeads(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

// A name that no other run, thread or earlier attempt uses: O_EXCL or the link decides, this only
// makes a clash unlikely.
std::string temporaryName(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%ld%u%u.tmp", static_cast<long>(::getpid()), counter++, attempt);
    // The name part is kept short enough for the longest names (255 bytes) to leave room.
    std::string name = namePart(path).substr(0, 200);
    return folderPart(path) + "." + name + suffix;
}

constexpr unsigned Attempts = 100;

int writeAllAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    while (!bytes.empty()) {
        const ssize_t done = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (done < 0) return errno;
        bytes = bytes.subspan(static_cast<std::size_t>(done));
        offset += static_cast<std::uint64_t>(done);
    }
    return 0;
}

// length bytes of source from offset to the same offset of target: by the file system where it
// can (a clone or a copy in the kernel), through a bounded buffer where it cannot.
int copyRange(int source, int target, std::uint64_t offset, std::uint64_t length) {
    loff_t in = static_cast<loff_t>(offset), out = static_cast<loff_t>(offset);
    while (length > 0) {
        const ssize_t copied = ::copy_file_range(source, &in, target, &out, length, 0);
        if (copied > 0) {
            length -= static_cast<std::uint64_t>(copied);
            continue;
        }
        if (copied == 0) return 0;  // the source is shorter than it was
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) return errno;
        break;
    }
    std::vector<std::uint8_t> buffer(std::min<std::uint64_t>(length, std::uint64_t{1} << 20));
    while (length > 0) {
        const ssize_t got = ::pread(source, buffer.data(), std::min<std::uint64_t>(length, buffer.size()), in);
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (const int error = writeAllAt(target, std::span(buffer).first(static_cast<std::size_t>(got)),
                                         static_cast<std::uint64_t>(out))) {
            return error;
        }
        in += got;
        out += got;
        length -= static_cast<std::uint64_t>(got);
    }
    return 0;
}

// Links the unnamed file fd under name: through /proc (any user may), or by the descriptor itself
// where /proc is missing (which needs a privilege). EEXIST when the name is taken.
int linkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int error = errno;
    if (error != ENOENT) return error;
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno == ENOENT ? ENOENT : error;
}

}  // namespace

std::optional<FileOwnership> ownershipOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    return FileOwnership{status.st_uid, status.st_gid, static_cast<mode_t>(status.st_mode & 07777)};
}

std::optional<FileOwnership> ownershipOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileOwnership{status.st_uid, status.st_gid, static_cast<mode_t>(status.st_mode & 07777)};
}

OutputFile::OutputFile(const std::string& path, std::optional<FileOwnership> keep)
    : path_(whereNameLeads(path)), keep_(keep) {
    // Until the output has its owner and mode, only this user may read it: a replaced file may be
    // one that others may not read.
    const mode_t mode = keep_ ? 0600 : 0666;
    const std::string folder = folderPart(path_);
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
        unnamed_ = true;
        return;
    }
    // No unnamed files here (EOPNOTSUPP), or a kernel that does not know the flag (EISDIR, EINVAL).
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error_ = errno;
        return;
    }
    error_ = openNamed();
}

int OutputFile::openNamed() {
    for (unsigned attempt = 0; attempt < Attempts; ++attempt) {
        temporary_ = temporaryName(path_, attempt);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, keep_ ? 0600 : 0666);
        if (fd_ >= 0) return 0;
        if (errno != EEXIST) break;
    }
    temporary_.clear();
    return errno;
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

int OutputFile::write(std::span<const std::uint8_t> bytes) {
    const int error = writeAllAt(fd_, bytes, written_);
    if (error == 0) written_ += bytes.size();
    return error;
}

int OutputFile::writeCopy(int source, std::span<const FileWrite> writes) {
    struct stat status {};
    if (::fstat(source, &status) != 0) return errno;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // The source's data, piece by piece between its holes; a file system that cannot tell them
    // gives it as one piece.
    for (std::uint64_t at = 0; at < size;) {
        off_t data = ::lseek(source, static_cast<off_t>(at), SEEK_DATA);
        if (data < 0 && errno == ENXIO) break;  // only a hole is left
        if (data < 0) data = static_cast<off_t>(at);
        off_t hole = ::lseek(source, data, SEEK_HOLE);
        if (hole < 0) hole = static_cast<off_t>(size);
        const auto end = std::min(static_cast<std::uint64_t>(hole), size);
        if (const int error = copyRange(source, fd_, static_cast<std::uint64_t>(data), end - static_cast<std::uint64_t>(data))) {
            return error;
        }
        at = end;
    }
    std::uint64_t length = size;
    for (const FileWrite& write : writes) length = std::max<std::uint64_t>(length, write.offset + write.bytes.size());
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) return errno;  // a hole at the end stays one
    for (const FileWrite& write : writes) {
        if (const int error = writeAllAt(fd_, write.bytes, write.offset)) return error;
    }
    written_ = length;
    return 0;
}

int OutputFile::commit(bool replace) {
    if (keep_) {
        const std::optional<FileOwnership> now = ownershipOf(fd_);
        if (!now) return errno;
        if ((now->owner != keep_->owner || now->group != keep_->group) && ::fchown(fd_, keep_->owner, keep_->group) != 0) {
            return errno;
        }
        // After the owner: changing it takes away the set-user-ID and set-group-ID bits.
        if (::fchmod(fd_, keep_->mode) != 0) return errno;
    }
    if (unnamed_) {
        const int error = linkInPlace(replace);
        if (error == 0) {
            ::close(fd_);
            fd_ = -1;
        }
        return error;
    }
    struct stat taken {};
    if (replace && ::lstat(path_.c_str(), &taken) == 0 && ::fdatasync(fd_) != 0) return errno;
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

// A free name takes the file at once. A taken one is replaced through a hidden name, as no call
// renames an unnamed file onto a name: only a run killed between the link and the rename leaves
// the hidden name behind. A file that replaces another is on the disk before it takes the name
// (the named path below does the same), so that a crash just after the rename cannot leave the
// only copy of a user's file empty or half written; a new name needs no such wait.
int OutputFile::linkInPlace(bool replace) {
    const int error = linkUnnamed(fd_, path_);
    if (error != EEXIST || !replace) return error;
    if (::fdatasync(fd_) != 0) return errno;
    for (unsigned attempt = 0; attempt < Attempts; ++attempt) {
        const std::string hidden = temporaryName(path_, attempt);
        const int linked = linkUnnamed(fd_, hidden);
        if (linked == EEXIST) continue;
        if (linked != 0) return linked;
        if (::rename(hidden.c_str(), path_.c_str()) != 0) {
            const int renameError = errno;
            ::unlink(hidden.c_str());
            return renameError;
        }
        return 0;
    }
    return EEXIST;
}

NameFacts lookUpName(const std::string& path) {
    // One look-up for a free name or a file, the common cases; a link is followed then.
    NameFacts facts;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return facts;
    if (S_ISLNK(status.st_mode) && ::stat(path.c_str(), &status) != 0) {
        facts.use = NameUse::Other;  // a link that leads nowhere
    } else if (!S_ISREG(status.st_mode)) {
        facts.use = NameUse::Other;
    } else {
        facts = {NameUse::File, identityIn(status), status.st_nlink};
    }
    return facts;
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

std::optional<OutputPlace> OutputPlaces::of(const std::string& name) {
    const std::string path = whereNameLeads(name);
    const std::string folder = folderPart(path);
    const auto [known, fresh] = folders_.try_emplace(folder);
    if (fresh) known->second = identityOf(folder.empty() ? std::string(".") : folder);
    if (!known->second) return std::nullopt;
    return OutputPlace{*known->second, namePart(path)};
}

std::optional<OutputPlace> outputPlace(const std::string& name) { return OutputPlaces().of(name); }

int writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0) return errno;
        bytes = bytes.subspan(static_cast<std::size_t>(done));
    }
    return 0;
}

}  // namespace s2draw
