/*
 * Feeds a named pipe from its own thread, which the constructor starts and the destructor stops
 * and joins. The thread opens the pipe, writes the pieces in order and, after each, goes on, waits
 * for the reader or waits for release(). The stop flag is looked at in each waiting loop, so the
 * destructor ends a wait within about a millisecond.
 */
#include "support/PipeWriter.h"

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <string_view>
#include <unistd.h>

namespace s2draw::test {

using namespace std::chrono_literals;

PipeWriter::PipeWriter(std::filesystem::path pipe, std::vector<Piece> pieces, bool holdOpen)
    : thread_([this, pipe = std::move(pipe), pieces = std::move(pieces), holdOpen] { run(pipe, pieces, holdOpen); }) {}

PipeWriter::~PipeWriter() {
    stop_ = true;
    thread_.join();
}

void PipeWriter::run(const std::filesystem::path& pipe, const std::vector<Piece>& pieces, bool holdOpen) {
    // A write after the reader has gone fails with EPIPE on this thread, and kills nothing.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    int fd = -1;
    // Opening the write end without blocking fails until a reader has the pipe open, so the loop
    // can look at stop_ between tries. Once open, the descriptor goes back to blocking writes.
    while (!stop_ && (fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
        std::this_thread::sleep_for(1ms);
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    bool readerGone = false;
    int released = 0;
    for (const Piece& piece : pieces) {
        std::string_view left = piece.bytes;
        while (!left.empty() && !stop_ && !readerGone) {
            const ssize_t wrote = ::write(fd, left.data(), left.size());
            readerGone = wrote <= 0;
            if (wrote > 0) left.remove_prefix(static_cast<std::size_t>(wrote));
        }
        if (piece.then == Then::WaitUntilRead) {
            waitUnlessStopped([fd] {
                int unread = 0;
                return ::ioctl(fd, FIONREAD, &unread) != 0 || unread == 0;
            });
        } else if (piece.then == Then::WaitForRelease) {
            ++released;
            // Releases are counted, not flagged, so one that comes early still holds: after two
            // calls to release(), the first two waiting pieces pass without a pause.
            waitUnlessStopped([this, released] { return releases_ >= released; });
        }
    }
    if (holdOpen) waitUnlessStopped([] { return false; });
    ::close(fd);
}

void PipeWriter::waitUnlessStopped(const std::function<bool()>& done) const {
    while (!stop_ && !done()) std::this_thread::sleep_for(1ms);
}

}  // namespace s2draw::test
