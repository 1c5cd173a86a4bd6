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
    : fd_(fd), owned_(owned), savedModes_(modes) {}

Terminal::~Terminal() {
    restoreModes();
    if (owned_) ::close(fd_);
}

void Terminal::write(std::string_view bytes) { writeAll(fd_, bytes); }

void Terminal::enterRawMode() {
    if (raw_) return;
    struct termios modes = savedModes_;
    cfmakeraw(&modes);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    setEmergencyTerminal(fd_, &savedModes_);
    if (tcsetattr(fd_, TCSADRAIN, &modes) == 0) raw_ = true;
}

void Terminal::restoreModes() {
    if (!raw_) return;
    tcsetattr(fd_, TCSADRAIN, &savedModes_);
    clearEmergencyTerminal();
    raw_ = false;
}

Terminal::ReadResult Terminal::readByte(int timeoutMs) {
    if (!typedAhead_.empty()) {
        const unsigned char byte = typedAhead_.front();
        typedAhead_.pop_front();
        return {ReadStatus::Byte, byte};
    }
    struct pollfd wait {fd_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, timeoutMs);
    if (ready < 0) return {errno == EINTR ? ReadStatus::Interrupted : ReadStatus::Closed};
    if (ready == 0) return {ReadStatus::Timeout};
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

std::optional<std::string> Terminal::query(std::string_view request, std::string_view finalBytes,
                                           int timeoutMs) {
    // Without raw mode the reply would be echoed and held back until a line end.
    const bool wasRaw = raw_;
    enterRawMode();
    write(request);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string reply;
    std::deque<unsigned char> typed;
    std::optional<std::string> answer;
    while (!answer) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        struct pollfd wait {fd_, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        unsigned char byte = 0;
        if (::read(fd_, &byte, 1) != 1) break;
        if (reply.empty() && byte != 0x1b) {
            typed.push_back(byte);  // a key typed ahead of the reply
            continue;
        }
        reply.push_back(static_cast<char>(byte));
        if (reply.size() > 2 && finalBytes.find(static_cast<char>(byte)) != std::string_view::npos) {
            answer = reply;
        } else if (reply.size() > 64) {
            // Not a reply after all: keep it as typed keys.
            typed.insert(typed.end(), reply.begin(), reply.end());
            reply.clear();
        }
    }
    if (!answer) typed.insert(typed.end(), reply.begin(), reply.end());
    typedAhead_.insert(typedAhead_.end(), typed.begin(), typed.end());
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
    if (next_ == filled_) {
        const ssize_t got = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        if (got < 0 && errno == EINTR) return {Status::Interrupted};
        if (got <= 0) return {Status::End};
        filled_ = static_cast<std::size_t>(got);
        next_ = 0;
    }
    return {Status::Byte, buffer_[next_++]};
}

}  // namespace s2draw
