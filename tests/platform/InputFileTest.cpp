// The commands' input file: read where asked, 0 past the end; a named pipe or a device read in order
// as a stream that keeps what the later reads still ask for; a pipe that nobody writes opened at
// once and its wait ended by a cancel; a folder or a missing name given the system's reason.
#include "platform/InputFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/WakeUp.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

std::string numbered(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// What a read at offset must give from a file of these bytes: 0 past the end.
std::string expected(const std::string& bytes, std::uint64_t offset, std::size_t size) {
    std::string want(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        if (offset + i < bytes.size()) want[i] = bytes[offset + i];
    }
    return want;
}

std::string readAt(InputFile& file, std::uint64_t offset, std::size_t size) {
    std::vector<std::uint8_t> into(size, 0xEE);
    EXPECT_EQ(file.readAt(offset, into), 0);
    return {into.begin(), into.end()};
}

struct Read {
    std::uint64_t offset;
    std::size_t size;
    std::uint64_t forgetBefore = 0;  // said before the read
};

// In the order of a screen file's areas: the header, the map (which may start inside it), then
// what lies further; the last ones straddle the end and lie past it.
const Read Reads[] = {{0, 68}, {37, 8192}, {40000, 3000, 40000}, {150000, 60000, 150000}, {299990, 100, 299990},
                      {5'000'000, 512, 5'000'000}};

TEST(InputFile, AFileIsReadWhereAskedAndZeroPastItsEnd) {
    TempDir dir;
    const std::string bytes = numbered(300000);
    writeFile(dir / "in", bytes);
    InputFile file((dir / "in").string());
    ASSERT_EQ(file.error(), 0);
    EXPECT_FALSE(file.isStream());
    EXPECT_EQ(file.size(), 300000u);
    for (const Read& read : Reads) {
        SCOPED_TRACE(read.offset);
        EXPECT_TRUE(readAt(file, read.offset, read.size) == expected(bytes, read.offset, read.size));
    }
    EXPECT_TRUE(readAt(file, 1000, 10) == expected(bytes, 1000, 10)) << "a file is read anywhere, any time";
}

TEST(InputFile, ANamedPipeIsReadInOrderKeepingWhatLaterReadsAskFor) {
    TempDir dir;
    const std::string bytes = numbered(300000);  // more than a pipe holds: the writer waits for the reads
    const auto pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    InputFile file(pipe.string());
    ASSERT_EQ(file.error(), 0) << "opened at once, with no writer yet";
    EXPECT_TRUE(file.isStream());
    std::thread writer([&] {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        for (std::size_t at = 0; fd >= 0 && at < bytes.size();) {
            const ssize_t wrote = ::write(fd, bytes.data() + at, std::min<std::size_t>(7000, bytes.size() - at));
            if (wrote <= 0) break;
            at += static_cast<std::size_t>(wrote);
        }
        ::close(fd);
    });
    for (const Read& read : Reads) {
        SCOPED_TRACE(read.offset);
        file.forgetBefore(read.forgetBefore);
        EXPECT_TRUE(readAt(file, read.offset, read.size) == expected(bytes, read.offset, read.size));
    }
    writer.join();
    EXPECT_EQ(file.size(), bytes.size()) << "every byte arrived, and no more were made up";
    std::vector<std::uint8_t> forgotten(10);
    EXPECT_THROW(file.readAt(1000, forgotten), std::logic_error) << "a read of bytes let go is a fault of the caller";
}

TEST(InputFile, ADeviceIsAStream) {
    InputFile zeros("/dev/zero");
    ASSERT_EQ(zeros.error(), 0);
    EXPECT_TRUE(zeros.isStream());
    zeros.forgetBefore(3'000'000);
    EXPECT_EQ(readAt(zeros, 3'000'000, 100), std::string(100, '\0'));
    EXPECT_EQ(zeros.size(), 3'000'100u) << "read up to the bytes asked for, and no further";
}

TEST(InputFile, AWaitForAPipeThatNobodyWritesEndsAtTheCancel) {
    TempDir dir;
    const auto pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    WakeUp cancel;
    InputFile file(pipe.string(), &cancel);
    ASSERT_EQ(file.error(), 0);
    cancel.ring();
    std::vector<std::uint8_t> into(68);
    EXPECT_EQ(file.readAt(0, into), ECANCELED);
}

TEST(InputFile, AFolderOrAMissingNameIsRefused) {
    TempDir dir;
    EXPECT_EQ(InputFile(dir.path().string()).error(), EISDIR);
    EXPECT_EQ(InputFile((dir / "gone").string()).error(), ENOENT);
}

}  // namespace
}  // namespace s2draw::test
