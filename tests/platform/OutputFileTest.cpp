// The commands' output file: nothing is seen under its name before commit, a temporary file never
// outlives its OutputFile, and without replace a taken name is refused and left as it was.
#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/TempDir.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(OutputFile, AFileNotCommittedLeavesNothing) {
    TempDir dir;
    {
        OutputFile file((dir / "out.png").string());
        ASSERT_EQ(file.error(), 0);
        EXPECT_EQ(file.write(asBytes("half")), 0);
        EXPECT_EQ(entries(dir.path()), 1u) << "the temporary file";
        EXPECT_FALSE(fs::exists(dir / "out.png"));
    }
    EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(OutputFile, CommitPutsTheBytesInPlaceOrRefusesATakenName) {
    TempDir dir;
    writeFile(dir / "out.png", "old");
    {
        OutputFile file((dir / "out.png").string());
        EXPECT_EQ(file.write(asBytes("new")), 0);
        EXPECT_EQ(file.commit(false), EEXIST);
    }
    EXPECT_EQ(readFile(dir / "out.png"), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
    {
        OutputFile file((dir / "out.png").string());
        EXPECT_EQ(file.write(asBytes("new")), 0);
        EXPECT_EQ(file.commit(true), 0);
    }
    EXPECT_EQ(readFile(dir / "out.png"), "new");
    {
        OutputFile file((dir / "fresh.png").string());
        EXPECT_EQ(file.write(asBytes("fresh")), 0);
        EXPECT_EQ(file.commit(false), 0);
    }
    EXPECT_EQ(readFile(dir / "fresh.png"), "fresh");
    EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(OutputFile, AMissingFolderIsTheSystemsReason) {
    TempDir dir;
    OutputFile file((dir / "no/out.png").string());
    EXPECT_EQ(file.error(), ENOENT);
}

}  // namespace
}  // namespace s2draw::test
