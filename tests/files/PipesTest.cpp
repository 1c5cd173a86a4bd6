// A named pipe read as a file: the bytes that have come are kept, so a get at any position sees the
// byte that the writer sent there, waiting for it while the writer is there, 0 past the end once
// it has closed; and only as much is taken from the pipe as the gets reach.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "files/ArrivedBytes.h"
#include "support/TempDir.h"

#include "FilesHarness.h"

namespace s2draw::test {
namespace {

std::string stream(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// Writes all of bytes, as far as the reader takes them; false once the reader has gone.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// Until the reader has taken every byte written so far: it then waits for the next ones.
void waitUntilTaken(int fd) {
    for (int waiting = 1; ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;) std::this_thread::yield();
}

class Pipes : public ::testing::TestWithParam<FileTransfer> {
protected:
    Pipes() { EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0); }

    TempDir dir;
    const std::filesystem::path pipe = dir / "pipe";
};

TEST_P(Pipes, GetsSeeTheBytesAtTheirPositionsWhateverTheirOrder) {
    const std::string sent = stream(200);
    std::thread writer([&] {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);  // once the run reads
        writeAll(fd, std::string_view(sent).substr(0, 100));
        waitUntilTaken(fd);  // the get of position 150 waits for more
        writeAll(fd, std::string_view(sent).substr(100));
        ::close(fd);
    });
    FilesHarness run(FileSystem::real(), GetParam());
    run.files.open(nameOf(pipe), 1);
    Bytes one = "?";
    run.files.get(1, 150, one);
    EXPECT_EQ(one, sent.substr(149, 1)) << "waited for while the writer was there";
    Bytes ten(10, '?');
    run.files.get(1, 5, ten);
    EXPECT_EQ(ten, sent.substr(4, 10)) << "an earlier position, kept";
    char last[10];
    run.files.getEach(1, 196, last);
    EXPECT_EQ(std::string(last, 10), sent.substr(195) + std::string(5, '\0')) << "0 past the end, once it closed";
    char again[3];
    run.files.getEach(1, 149, again);
    EXPECT_EQ(std::string(again, 3), sent.substr(148, 3));
    EXPECT_EQ(run.files.keepable(1, 2), GetParam() != FileTransfer::Bytewise) << "what was got stays true";
    run.files.closeAll();
    writer.join();
}

INSTANTIATE_TEST_SUITE_P(EveryTransfer, Pipes,
                         ::testing::Values(FileTransfer::Cached, FileTransfer::Literal, FileTransfer::Bytewise),
                         [](const ::testing::TestParamInfo<FileTransfer>& param) {
                             return param.param == FileTransfer::Bytewise ? "Bytewise" : transferName(param);
                         });

// A writer that never stops: the run takes what its gets reach and no more, and closing the pipe
// ends the writer.
TEST(PipesTaken, OnlyAsFarAsTheGetsReach) {
    TempDir dir;
    const std::filesystem::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    constexpr std::int32_t Furthest = 1'000'000;
    const std::string block = stream(4096 * 7);  // whole cycles of the pattern
    std::atomic<std::size_t> written{0};
    std::atomic<int> capacity{0};
    std::thread writer([&] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);  // a closed reader fails the write instead
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        capacity = ::fcntl(fd, F_GETPIPE_SZ);
        for (;;) {
            const ssize_t wrote = ::write(fd, block.data(), block.size());
            if (wrote <= 0) break;
            written += static_cast<std::size_t>(wrote);
        }
        ::close(fd);
    });
    FilesHarness run;
    run.files.open(nameOf(pipe), 1);
    Bytes one = "?";
    run.files.get(1, Furthest, one);
    EXPECT_EQ(one[0], block[(Furthest - 1) % block.size()]);
    run.files.close(1);
    writer.join();
    EXPECT_LE(written.load(), Furthest + ArrivedBytes::PieceSize + static_cast<std::size_t>(capacity.load()) + block.size());
}

}  // namespace
}  // namespace s2draw::test
