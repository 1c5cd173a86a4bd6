#include "platform/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace s2draw {

InputFile::InputFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        error_ = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error_ = EISDIR;  // opening a folder for reading succeeds; reading it would not
    } else if (S_ISREG(status.st_mode)) {
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

int InputFile::readUpTo(std::vector<std::uint8_t>& into, std::size_t limit) {
    while (!ended_ && into.size() < limit) {
        // Room for what the file says it holds, so a small file with a far limit costs little;
        // past that (a file that grew, a pipe) room grows in steps until the end shows.
        const std::size_t held = into.size();
        const std::size_t step = size_ > held ? static_cast<std::size_t>(size_ - held) : std::max<std::size_t>(held, 1 << 16);
        const std::size_t room = std::min(limit, held + step);
        into.resize(room);
        const ssize_t got = ::read(fd_, into.data() + held, room - held);
        if (got < 0) {
            into.resize(held);
            if (errno == EINTR) return EINTR;  // a signal: the command stops
            return errno;
        }
        into.resize(held + static_cast<std::size_t>(got));
        if (got == 0) ended_ = true;
    }
    return 0;
}

}  // namespace s2draw
