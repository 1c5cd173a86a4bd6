// The commands' output file: nothing is seen under its name before commit, a temporary file never
// outlives its OutputFile, and without replace a taken name is refused and left as it was. What lies
// under a name is judged through its links, and so is which file or place two names lead to.
#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "support/TempDir.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;

// Views the text's own bytes without copying, so the text must outlive the span, as the literals
// passed here do. A literal's closing null is left out: "half" gives 4 bytes.
std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Counts the names directly in the folder, hidden ones and links included, without going down into
// subfolders. A leftover temporary file shows as one too many, whatever it is called.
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
    // Leaving the block has destroyed the OutputFile, while TempDir still holds the folder.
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
    // Counted once the refused OutputFile is gone: the 1 entry is the old out.png, with no
    // temporary file beside it.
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

TEST(OutputFile, ALinkLeadsTheCommitToItsFileAndStays) {
    TempDir dir;
    fs::create_directory(dir / "real");
    writeFile(dir / "real/out.png", "old");
    fs::create_symlink("real/out.png", dir / "link.png");
    {
        OutputFile file((dir / "link.png").string());
        EXPECT_EQ(file.write(asBytes("new")), 0);
        EXPECT_EQ(file.commit(true), 0);
    }
    // Replacing the link itself would also make link.png read as new, so the test checks that it
    // is still a link and reads the target by its real path.
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(readFile(dir / "real/out.png"), "new");
    EXPECT_EQ(entries(dir / "real"), 1u);
    // The 2 are real and link.png: with the count above, neither folder keeps a temporary file.
    EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(OutputFile, AMissingFolderIsTheSystemsReason) {
    TempDir dir;
    OutputFile file((dir / "no/out.png").string());
    EXPECT_EQ(file.error(), ENOENT);
}

TEST(OutputFile, WhatLiesUnderANameIsJudgedThroughItsLinks) {
    TempDir dir;
    writeFile(dir / "file", "x");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* linkTo;  // the name is a symbolic link to this, or the thing itself when null
        NameUse use;
    } cases[] = {
        {"missing", nullptr, NameUse::Free},
        {"file", nullptr, NameUse::File},
        {"folder", nullptr, NameUse::Other},
        {"pipe", nullptr, NameUse::Other},
        {"to-file", "file", NameUse::File},
        {"to-to-file", "to-file", NameUse::File},
        {"to-nowhere", "missing", NameUse::Other},
        {"to-folder", "folder", NameUse::Other},
        {"to-pipe", "pipe", NameUse::Other},
        {"to-device", "/dev/null", NameUse::Other},
        {"to-standard-output", "/proc/self/fd/1", NameUse::Other},  // /dev/stdout, whatever it is here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Links are made as the loop reaches them, so a row must follow the row it links to:
        // to-file comes before to-to-file. The name missing must never be created, or to-nowhere
        // would lead to something.
        if (c.linkTo) fs::create_symlink(c.linkTo, dir / c.name);
        if (std::string(c.name) == "to-standard-output" && fs::is_regular_file("/proc/self/fd/1")) {
            continue;  // the tests' output went to a file
        }
        // A link that leads nowhere is expected to be Other: Free is for a name with nothing under
        // it, not even a link.
        EXPECT_EQ(nameUse((dir / c.name).string()), c.use);
    }
    EXPECT_EQ(nameUse("/dev/null"), NameUse::Other);
}

TEST(OutputFile, IdentitiesAndPlacesFollowLinksNotSpellings) {
    TempDir dir;
    fs::create_directory(dir / "d");
    writeFile(dir / "d/s.s2d", "x");
    writeFile(dir / "d/other", "x");
    fs::create_hard_link(dir / "d/s.s2d", dir / "hard");
    fs::create_symlink("d/s.s2d", dir / "soft");
    fs::create_directory_symlink("d", dir / "link-to-d");
    const std::string s = (dir / "d/s.s2d").string();
    // Two empty optionals compare equal, so without this check the comparisons below could pass
    // with no identity found at all.
    ASSERT_TRUE(identityOf(s));
    EXPECT_EQ(identityOf(s), identityOf((dir / "hard").string()));
    EXPECT_EQ(identityOf(s), identityOf((dir / "soft").string()));
    EXPECT_EQ(identityOf(s), identityOf((dir / "link-to-d/../d/./s.s2d").string()));
    // Both files hold the same single byte, so identity cannot come from the contents.
    EXPECT_NE(identityOf(s), identityOf((dir / "d/other").string()));
    EXPECT_FALSE(identityOf((dir / "missing").string()));

    // s.png does not exist yet: a place can be told as long as its folder is there.
    const std::optional<OutputPlace> place = outputPlace((dir / "d/s.png").string());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->name, "s.png");
    EXPECT_EQ(place, outputPlace((dir / "link-to-d/s.png").string()));
    EXPECT_EQ(place, outputPlace((dir / "d/../d/s.png").string()));
    EXPECT_NE(place, outputPlace((dir / "d/t.png").string()));
    EXPECT_NE(place, outputPlace((dir / "s.png").string()));
    EXPECT_FALSE(outputPlace((dir / "no/s.png").string()));
    fs::create_symlink("d/s.png", dir / "to-s.png");
    EXPECT_NE(place, outputPlace((dir / "to-s.png").string())) << "a link that leads nowhere is a name of its own";
    // Only this file's appearance changes between the two checks of to-s.png. The place taken
    // before s.png existed must still equal the one now found through the link.
    writeFile(dir / "d/s.png", "");
    EXPECT_EQ(place, outputPlace((dir / "to-s.png").string())) << "a link to a file is that file";
    EXPECT_EQ(outputPlace("s.png"), outputPlace("./s.png")) << "a bare name is in the current folder";
}

}  // namespace
}  // namespace s2draw::test
