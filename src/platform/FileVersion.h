#pragma once
// Which content a name holds, as far as the file system tells without reading it: the file (device
// and inode), its size, and the times of its last change of content (mtime) and of anything at all
// (ctime), to the nanosecond. A write, a replacement by rename or a touch each give another version.
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace s2draw {

struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    long changedNanoseconds = 0;
    bool regularFile = false;
    bool operator==(const FileVersion&) const = default;
};

// Through any symbolic links; nothing when the name cannot be looked up (errno tells why).
std::optional<FileVersion> fileVersionOf(const std::string& path);

}  // namespace s2draw
