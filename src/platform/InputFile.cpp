#include "platform/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "base/StopRequest.h"
#include "platform/StopWait.h"
#include "platform/WakeUp.h"

namespace s2draw {

namespace {
// The most that one read of a stream asks for: a pipe holds 64 KB.
constexpr std::size_t StreamStep = std::size_t{1} << 16;
}  // namespace

InputFile::InputFile(const std::string& path, const WakeUp* cancel) : cancel_(cancel) {
    // Non-blocking: a named pipe with no writer would hold the open, where no stop request reaches.
    // Standard input is shared with the shell, so its modes stay: a wait before each read is enough.
    const bool standardInput = path == "-";
    fd_ = standardInput ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3)
                        : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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
        const off_t position = standardInput ? ::lseek(fd_, 0, SEEK_CUR) : 0;
        start_ = static_cast<std::uint64_t>(std::clamp<off_t>(position, 0, status.st_size));
        size_ = static_cast<std::uint64_t>(status.st_size) - start_;
    } else {
        stream_ = true;
    }
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

int InputFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    if (!stream_) return readRegular(offset, into);
    if (offset < heldFrom_) throw std::logic_error("InputFile: a read before the bytes kept");
    const std::uint64_t end = offset + into.size();
    held_.reserve(static_cast<std::size_t>(end - heldFrom_));  // one buffer, not doubling steps
    if (const int error = readStreamUntil(end); error != 0) return error;
    const std::uint64_t available = arrived_ > offset ? std::min(end, arrived_) - offset : 0;
    const auto from = held_.begin() + static_cast<std::ptrdiff_t>(offset - heldFrom_);
    std::copy_n(from, available, into.begin());
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(available), into.end(), std::uint8_t{0});
    return 0;
}

void InputFile::forgetBefore(std::uint64_t offset) {
    if (!stream_ || offset <= heldFrom_) return;
    const std::uint64_t dropped = arrived_ > heldFrom_ ? std::min(offset, arrived_) - heldFrom_ : 0;
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(dropped));
    heldFrom_ = offset;
}

int InputFile::readRegular(std::uint64_t offset, std::span<std::uint8_t> into) {
    std::size_t filled = 0;
    while (filled < into.size()) {
        const ssize_t got = ::pread(fd_, into.data() + filled, into.size() - filled, static_cast<off_t>(start_ + offset + filled));
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;  // the end of the file
        } else if (errno != EINTR || pendingSignal() != 0) {
            return errno;
        }
    }
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(filled), into.end(), std::uint8_t{0});
    return 0;
}

int InputFile::readStreamUntil(std::uint64_t until) {
    while (!ended_ && arrived_ < until) {
        // A wait before every read: a pipe that no writer has opened yet reads as ended, but shows
        // neither bytes nor a hang-up until a writer has come and gone, so the wait is also the wait
        // for a writer.
        if (cancel_) {
            if (waitReadyOrCancelled(fd_, POLLIN, cancel_->fd()) == WaitOutcome::Stop) return ECANCELED;
        } else if (waitReady(fd_, POLLIN, -1) == WaitOutcome::Stop) {
            return EINTR;
        }

        const bool keep = arrived_ >= heldFrom_;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(StreamStep, (keep ? until : heldFrom_) - arrived_));
        const std::size_t kept = held_.size();
        std::uint8_t* at = nullptr;
        if (keep) {
            held_.resize(kept + want);
            at = held_.data() + kept;
        } else {
            dropped_.resize(want);
            at = dropped_.data();
        }
        const ssize_t got = ::read(fd_, at, want);
        const int error = errno;
        if (keep) held_.resize(kept + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got > 0) {
            arrived_ += static_cast<std::uint64_t>(got);
        } else if (got == 0) {
            ended_ = true;  // every writer has closed it
        } else if (error != EAGAIN && error != EINTR) {
            return error;
        }
    }
    return 0;
}

}  // namespace s2draw
