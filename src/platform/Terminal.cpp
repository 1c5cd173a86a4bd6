#include "platform/Terminal.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/StopRequest.h"
#include "platform/Signals.h"
#include "platform/StopWait.h"
#include "platform/TerminalSequences.h"

namespace s2draw {

namespace {

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            if (pendingSignal() != 0) return;  // the run is ending; what is left is lost
        } else {
            return;
        }
    }
}

}  // namespace

std::unique_ptr<Terminal> Terminal::attach(int fd, bool owned) {
    struct termios modes;
    if (fd < 0 || !isatty(fd) || tcgetattr(fd, &modes) != 0) {
        if (owned && fd >= 0) ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<Terminal>(new Terminal(fd, owned, modes));
}

std::unique_ptr<Terminal> Terminal::openControlling() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return attach(fd, true);
}

Terminal::Terminal(int fd, bool owned, const struct termios& modes)
    : fd_(fd), owned_(owned), slot_(registerTerminal(fd, modes)), seenContinuations_(continuations()),
      seenResizes_(resizes()), savedModes_(modes) {}

Terminal::~Terminal() {
    restoreModes();
    unregisterTerminal(slot_);
    if (owned_) ::close(fd_);
}

void Terminal::write(std::string_view bytes) {
    if (!written_.exchange(true, std::memory_order_relaxed)) noteTerminalWritten(slot_);
    writeAll(fd_, bytes);
}

void Terminal::enterRawMode() {
    if (raw_) return;
    raw_ = applyRawModes();
}

void Terminal::setBreakIsKey(bool isKey) {
    if (breakIsKey_ == isKey) return;
    breakIsKey_ = isKey;
    if (raw_) applyRawModes();
}

// Ctrl+C stays byte 3 in the input already typed: the kernel judges each byte as it arrives.
// The handlers learn the modes before they are set; when setting them fails, the modes that
// were in force before are noted again.
bool Terminal::applyRawModes() {
    struct termios modes = savedModes_;
    cfmakeraw(&modes);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    if (!breakIsKey_) {
        modes.c_lflag |= ISIG | NOFLSH;
        modes.c_cc[VINTR] = 3;
        modes.c_cc[VQUIT] = _POSIX_VDISABLE;
        modes.c_cc[VSUSP] = suspendAllowed_ ? savedModes_.c_cc[VSUSP] : _POSIX_VDISABLE;
    }
    noteTerminalModes(slot_, &modes);
    if (tcsetattr(fd_, TCSANOW, &modes) != 0) {
        noteTerminalModes(slot_, raw_ ? &rawModes_ : nullptr);
        return false;
    }
    rawModes_ = modes;
    return true;
}

void Terminal::restoreModes() {
    if (!raw_) return;
    tcsetattr(fd_, TCSADRAIN, &savedModes_);
    noteTerminalModes(slot_, nullptr);
    raw_ = false;
}

void Terminal::noteGraphicsShown(bool shown) { noteTerminalGraphics(slot_, shown); }

Terminal::ReadResult Terminal::readByte(int timeoutMs) {
    if (!typedAhead_.empty()) {
        const unsigned char byte = typedAhead_.front();
        typedAhead_.pop_front();
        return {ReadStatus::Byte, byte};
    }
    switch (waitReady(fd_, POLLIN, timeoutMs, &seenContinuations_, wakeOnResize_ ? &seenResizes_ : nullptr)) {
    case WaitOutcome::Ready: break;
    case WaitOutcome::Timeout: return {ReadStatus::Timeout};
    case WaitOutcome::Stop:
    case WaitOutcome::Continued:
    case WaitOutcome::Resized: return {ReadStatus::Interrupted};
    }
    unsigned char byte = 0;
    const ssize_t got = ::read(fd_, &byte, 1);
    if (got == 1) return {ReadStatus::Byte, byte};
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return {ReadStatus::Interrupted};
    return {ReadStatus::Closed};
}

void Terminal::discardInput() {
    typedAhead_.clear();
    tcflush(fd_, TCIFLUSH);
    // Bytes already on their way (a key's escape sequence half read) go too.
    for (;;) {
        const auto result = readByte(0);
        if (result.status != ReadStatus::Byte) break;
    }
}

Terminal::Size Terminal::size() const {
    struct winsize window {};
    Size result;
    if (ioctl(fd_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
        result.rows = window.ws_row;
        result.columns = window.ws_col;
        result.pixelWidth = window.ws_xpixel;
        result.pixelHeight = window.ws_ypixel;
    }
    return result;
}

namespace {

// Picks a query's reply out of the bytes that arrive while it is awaited: ESC [, parameter bytes
// (digits, ";", "?" and the like) and one of the final bytes. Everything else, a key's escape
// sequence included, is a key typed meanwhile and is kept in order.
class ReplyScanner {
public:
    explicit ReplyScanner(std::string_view finalBytes) : finalBytes_(finalBytes) {}

    // True once the reply is complete.
    bool take(unsigned char byte) {
        if (reply_.empty()) {
            if (byte == 0x1b) {
                reply_.push_back(static_cast<char>(byte));
            } else {
                typed_.push_back(byte);
            }
            return false;
        }
        if (reply_.size() == 1) {
            if (byte == '[') {
                reply_.push_back('[');
                return false;
            }
            giveUp();
            return take(byte);
        }
        const bool parameter = byte >= 0x30 && byte <= 0x3f;
        if (parameter && reply_.size() < 64) {
            reply_.push_back(static_cast<char>(byte));
            return false;
        }
        if (reply_.size() > 2 && finalBytes_.find(static_cast<char>(byte)) != std::string_view::npos) {
            reply_.push_back(static_cast<char>(byte));
            return true;
        }
        if (byte == 0x1b) {
            giveUp();
            return take(byte);
        }
        reply_.push_back(static_cast<char>(byte));
        giveUp();
        return false;
    }
    // What was not a reply goes to the typed keys, in the order it came.
    void giveUp() {
        typed_.insert(typed_.end(), reply_.begin(), reply_.end());
        reply_.clear();
    }
    const std::string& reply() const { return reply_; }
    std::deque<unsigned char>& typed() { return typed_; }

private:
    std::string_view finalBytes_;
    std::string reply_;
    std::deque<unsigned char> typed_;
};

}  // namespace

std::optional<std::string> Terminal::query(std::string_view request, std::string_view finalBytes,
                                           int timeoutMs) {
    // Without raw mode the reply would be echoed and held back until a line end.
    const bool wasRaw = raw_;
    enterRawMode();
    write(request);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    ReplyScanner scanner(finalBytes);
    std::optional<std::string> answer;
    while (!answer) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // A stop request ends the wait; the run notices it at its next step.
        const WaitOutcome outcome = waitReady(fd_, POLLIN, static_cast<int>(left.count()));
        if (outcome == WaitOutcome::Continued) continue;
        if (outcome != WaitOutcome::Ready) break;
        unsigned char byte = 0;
        const ssize_t got = ::read(fd_, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got != 1) break;
        if (scanner.take(byte)) answer = scanner.reply();
    }
    if (!answer) scanner.giveUp();
    typedAhead_.insert(typedAhead_.end(), scanner.typed().begin(), scanner.typed().end());
    if (!wasRaw) restoreModes();
    return answer;
}

std::optional<std::pair<int, int>> Terminal::cursorPosition(int timeoutMs) {
    const auto reply = query(sequence::AskCursorPosition, "R", timeoutMs);
    if (!reply) return std::nullopt;
    int row = 0;
    int column = 0;
    if (std::sscanf(reply->c_str(), "\x1b[%d;%dR", &row, &column) != 2) return std::nullopt;
    return std::make_pair(row, column);
}

StandardStreams inspectStandardStreams() {
    return {isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1};
}

void occupyClosedStandardStreams() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

void StandardOutput::write(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

StandardInput::Result StandardInput::readByte() {
    while (next_ == filled_) {
        // The wait comes first, so that a signal that arrives before the read is not missed.
        const WaitOutcome outcome = waitReady(STDIN_FILENO, POLLIN, -1, &seenContinuations_);
        if (outcome == WaitOutcome::Stop || outcome == WaitOutcome::Continued) return {Status::Interrupted};
        const ssize_t got = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        // Interrupted is not the end of the input, nor is a descriptor that another program made
        // non-blocking and that has nothing yet.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (errno == EINTR) return {Status::Interrupted};
            continue;
        }
        if (got <= 0) return {Status::End};
        filled_ = static_cast<std::size_t>(got);
        next_ = 0;
    }
    return {Status::Byte, buffer_[next_++]};
}

}  // namespace s2draw
