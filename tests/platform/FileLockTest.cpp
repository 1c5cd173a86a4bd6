// The lock of a file that is edited or replaced: a second taker waits for the first, and when the
// first has replaced the file meanwhile, the second holds the new file, never the one without the
// name (whose content is the old).
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "support/LockWaiters.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace s2draw::test {
namespace {

std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(FileLock, ASecondTakerWaitsAndThenHoldsTheFileThatHasTheName) {
    TempDir dir;
    const std::string path = (dir / "in.s2d").string();
    writeFile(path, "first");
    auto first = std::make_unique<FileLock>(path);
    ASSERT_EQ(first->error(), 0);
    const FileIdentity old = *first->identity();

    std::optional<FileIdentity> second;
    std::string secondRead;
    bool toldOfTheReplacement = false;
    std::thread taker([&] {
        FileLock lock(path);
        second = lock.identity();
        toldOfTheReplacement = lock.replacedMeanwhile();
        char bytes[16] = {};
        const ssize_t got = ::pread(lock.fd(), bytes, sizeof bytes, 0);
        secondRead.assign(bytes, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    });
    ASSERT_TRUE(waitUntil([&] { return lockWaiters(old.inode) > 0; }));
    {
        OutputFile replacement(path, first->ownership());
        ASSERT_EQ(replacement.write(asBytes("second")), 0);
        ASSERT_EQ(replacement.commit(true), 0);
    }
    first.reset();  // the new content has its name: the lock goes
    taker.join();
    ASSERT_TRUE(second);
    EXPECT_NE(*second, old);
    EXPECT_EQ(second, identityOf(path));
    EXPECT_EQ(secondRead, "second");
    EXPECT_TRUE(toldOfTheReplacement);
    EXPECT_FALSE(FileLock(path).replacedMeanwhile()) << "a lock taken with no wait";
}

TEST(FileLock, AMissingFileIsTheSystemsReason) {
    TempDir dir;
    const FileLock lock((dir / "missing").string());
    EXPECT_EQ(lock.error(), ENOENT);
}

}  // namespace
}  // namespace s2draw::test
