#pragma once
// The file system calls that numbered files need, behind a narrow interface so that tests can make
// any one of them fail. Every call reports the errno of a failure as it is; what it means to the
// user is decided by the caller.
#include <cstdint>
#include <span>
#include <string>

namespace s2draw {

enum class FileAccess { ReadWrite, WriteOnly, ReadOnly };

enum class FileKind { Regular, Directory, CharacterDevice, BlockDevice, Pipe, Other };

// What names one underlying file, whatever name or link it was opened through.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileFacts {
    FileKind kind = FileKind::Regular;
    FileIdentity identity;
};

// The outcome of one call: a descriptor or a byte count, or the errno of its failure.
struct SysResult {
    std::int64_t value = 0;
    int error = 0;
    bool failed() const { return error != 0; }
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // A descriptor for path. create makes a missing file, empty, with ordinary permissions;
    // an existing file is never truncated.
    virtual SysResult open(const std::string& path, FileAccess access, bool create) = 0;
    virtual SysResult facts(int fd, FileFacts& facts) = 0;
    // Positioned transfers of disk files: one call each, a short count returned as it came.
    virtual SysResult readAt(int fd, std::span<char> into, std::int64_t offset) = 0;
    virtual SysResult writeAt(int fd, std::span<const char> bytes, std::int64_t offset) = 0;
    // Transfers of devices, in turn. A named pipe is read until the bytes asked for have come or
    // its writer has closed it, and written as far as its reader takes; a wait for a writer or a
    // reader, or for bytes, ends with EINTR when the run is asked to stop.
    virtual SysResult read(int fd, std::span<char> into) = 0;
    // Likewise, but a named pipe only until atLeast bytes (at most into.size()) have come, with as
    // many more as have come by then: a reader that keeps what arrives takes it in large pieces
    // and waits for no byte that it does not need yet.
    virtual SysResult readSome(int fd, std::span<char> into, std::size_t atLeast) {
        return read(fd, into.first(atLeast));
    }
    virtual SysResult write(int fd, std::span<const char> bytes) = 0;
    virtual SysResult close(int fd) = 0;
    virtual SysResult currentDirectory(std::string& path) = 0;
    // Whether serial port 1 or 2 answers (the machine may have no such port).
    virtual bool serialPortPresent(int port) = 0;

    // The real file system of the machine.
    static FileSystem& real();
};

}  // namespace s2draw
