// The commands' input file: read from its start up to a limit, never past its end, a device as
// well as a disk file; a folder or a missing name gives the system's reason.
#include "platform/InputFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/TempDir.h"

namespace s2draw::test {
namespace {

TEST(InputFile, ReadsUpToTheLimitOrTheEnd) {
    TempDir dir;
    std::string bytes(1000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    writeFile(dir / "in", bytes);
    InputFile file((dir / "in").string());
    ASSERT_EQ(file.error(), 0);
    EXPECT_EQ(file.size(), 1000u);
    std::vector<std::uint8_t> into;
    EXPECT_EQ(file.readUpTo(into, 68), 0);
    EXPECT_EQ(std::string(into.begin(), into.end()), bytes.substr(0, 68));
    EXPECT_EQ(file.readUpTo(into, 500), 0);
    EXPECT_EQ(std::string(into.begin(), into.end()), bytes.substr(0, 500));
    EXPECT_EQ(file.readUpTo(into, 1 << 24), 0);
    EXPECT_EQ(std::string(into.begin(), into.end()), bytes);
}

TEST(InputFile, ADeviceIsReadInStepsToTheLimit) {
    InputFile zeros("/dev/zero");
    ASSERT_EQ(zeros.error(), 0);
    EXPECT_EQ(zeros.size(), 0u) << "a device has no size of its own";
    std::vector<std::uint8_t> into;
    EXPECT_EQ(zeros.readUpTo(into, 300000), 0);
    EXPECT_EQ(into, std::vector<std::uint8_t>(300000, 0));
}

TEST(InputFile, AFolderOrAMissingNameIsRefused) {
    TempDir dir;
    EXPECT_EQ(InputFile(dir.path().string()).error(), EISDIR);
    EXPECT_EQ(InputFile((dir / "gone").string()).error(), ENOENT);
}

}  // namespace
}  // namespace s2draw::test
