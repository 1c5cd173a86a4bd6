// The commands' output file: nothing is seen under its name before commit, a temporary file never
// outlives its OutputFile, and without replace a taken name is refused and left as it was. What lies
// under a name is judged through its links, and so is which file or place two names lead to.
#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        EXPECT_TRUE(file.unnamed()) << "the tests' folder offers unnamed files";
        EXPECT_EQ(file.write(asBytes("half")), 0);
        EXPECT_EQ(entries(dir.path()), 0u) << "the temporary file has no name";
    }
    EXPECT_EQ(entries(dir.path()), 0u);
}

// A run killed (SIGKILL, which nothing can catch) while it writes an output, new or replacing a
// file: the folder holds what it held before, byte for byte.
TEST(OutputFile, AKilledWriterLeavesNothingBehind) {
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        TempDir dir;
        if (replacing) writeFile(dir / "out.s2d", "old");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OutputFile file((dir / "out.s2d").string(), replacing ? ownershipOf(STDIN_FILENO) : std::nullopt);
            const bool wrote = file.error() == 0 && file.write(asBytes("half of the new")) == 0;
            const char said = wrote ? 'w' : 'f';
            (void)!::write(ready[1], &said, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char said = 0;
        ASSERT_EQ(::read(ready[0], &said, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(said, 'w');
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(entries(dir.path()), replacing ? 1u : 0u);
        if (replacing) {
            EXPECT_EQ(readFile(dir / "out.s2d"), "old");
        }
    }
}

// Run as root (as CI runs): the owner and group of the file replaced are another user's, and its
// mode is what no new file would get.
TEST(OutputFile, AReplacementKeepsTheOwnerGroupAndModeOfTheFileItReplaces) {
    TempDir dir;
    writeFile(dir / "out.s2d", "old");
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_EQ(::chown((dir / "out.s2d").c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod((dir / "out.s2d").c_str(), 02604), 0);
    const int old = ::open((dir / "out.s2d").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    {
        OutputFile file((dir / "out.s2d").string(), ownershipOf(old));
        EXPECT_EQ(file.write(asBytes("new")), 0);
        EXPECT_EQ(file.commit(true), 0);
    }
    ::close(old);
    struct stat status {};
    ASSERT_EQ(::stat((dir / "out.s2d").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 5678u);
    EXPECT_EQ(status.st_mode & 07777, 02604u);
    EXPECT_EQ(readFile(dir / "out.s2d"), "new");
    EXPECT_EQ(entries(dir.path()), 1u);
}

// A user who cannot give a file to its owner (only root can give one to another user) is told so
// by EPERM, and the old file stays as it was with nothing beside it.
TEST(OutputFile, AnOwnerThatCannotBeGivenIsRefusedAndLeavesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "the test drops root's rights to be another user";
    TempDir dir;
    writeFile(dir / "out.s2d", "old");
    ASSERT_EQ(::chown((dir / "out.s2d").c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(4321) != 0 || ::setuid(4321) != 0) ::_exit(2);
        OutputFile file((dir / "out.s2d").string(), FileOwnership{1234, 5678, 0644});
        const bool refused = file.write(asBytes("new")) == 0 && file.commit(true) == EPERM;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(dir / "out.s2d"), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
}

// A copy with writes applied: the source's holes stay holes (the copy takes no more room than the
// source), a write past the end extends it, and the bytes between are the source's.
TEST(OutputFile, ACopyWithWritesKeepsTheSourcesTailAndHoles) {
    TempDir dir;
    constexpr off_t Far = off_t{256} << 20;  // 256 MB, nearly all of it a hole
    {
        const int fd = ::open((dir / "in.s2d").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "head of the file", 16, 0), 16);
        ASSERT_EQ(::pwrite(fd, "tail", 4, Far), 4);
        ::close(fd);
    }
    const int source = ::open((dir / "in.s2d").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(source, 0);
    const FileWrite writes[] = {{5, asBytes("HEAD")}, {static_cast<std::uint64_t>(Far) + 6, asBytes("end")}};
    {
        OutputFile file((dir / "out.s2d").string());
        ASSERT_EQ(file.writeCopy(source, writes), 0);
        ASSERT_EQ(file.commit(false), 0);
    }
    ::close(source);
    struct stat in {}, out {};
    ASSERT_EQ(::stat((dir / "in.s2d").c_str(), &in), 0);
    ASSERT_EQ(::stat((dir / "out.s2d").c_str(), &out), 0);
    EXPECT_EQ(out.st_size, Far + 9);
    EXPECT_LE(out.st_blocks, in.st_blocks + 16) << "the hole was written out";
    const int fd = ::open((dir / "out.s2d").c_str(), O_RDONLY | O_CLOEXEC);
    char head[16] = {}, tail[9] = {}, middle[4] = {1, 1, 1, 1};
    EXPECT_EQ(::pread(fd, head, sizeof head, 0), 16);
    EXPECT_EQ(::pread(fd, middle, sizeof middle, Far / 2), 4);
    EXPECT_EQ(::pread(fd, tail, sizeof tail, Far), 9);
    ::close(fd);
    EXPECT_EQ(std::string(head, 16), "head HEADhe file");
    EXPECT_EQ(std::string(middle, 4), std::string(4, '\0'));
    EXPECT_EQ(std::string(tail, 9), std::string("tail\0\0end", 9));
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
