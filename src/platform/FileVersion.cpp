/*
 * Takes one stat of a name and copies out the fields that tell one state of its file from another.
 */
#include "platform/FileVersion.h"

#include <sys/stat.h>

namespace s2draw {

std::optional<FileVersion> fileVersionOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    // The values are matched by position, so their order must stay that of FileVersion's members.
    return FileVersion{status.st_dev,
                       status.st_ino,
                       static_cast<std::uint64_t>(status.st_size),
                       status.st_mtim.tv_sec,
                       status.st_mtim.tv_nsec,
                       status.st_ctim.tv_sec,
                       status.st_ctim.tv_nsec,
                       S_ISREG(status.st_mode)};
}

}  // namespace s2draw
