// A screen file replaced in place loses nothing: an edit waits for another writer's lock and then
// reads what that writer left, the new file keeps the owner, group and mode of the old, a file with
// other names is refused unless forced, and a signal that comes once the new content has its name
// no longer makes the run a killed one.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "generator/ScreenFileBuilder.h"
#include "platform/FileLock.h"
#include "support/CommandRun.h"
#include "support/PtyProcess.h"
#include "support/LockWaiters.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

ino_t inodeOf(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The command run in the folder, its standard error into the folder's "errors".
PtyOptions commandIn(const TempDir& dir, std::vector<std::string> arguments) {
    PtyOptions options;
    options.arguments = std::move(arguments);
    options.workingDirectory = dir.path();
    options.standardInput = "/dev/null";
    options.standardError = dir / "errors";
    return options;
}

// A screen file whose tiles share little, its gray RAW with one pixel of tile 25,12 changed, and
// the file's last byte, which no tile reads.
struct EditFixture {
    TempDir dir;
    std::string original;
    std::string edited;  // the gray RAW that import puts back
    EditFixture() {
        original = randomScreenFile(21, 1 << 20).bytes() + std::string("tail");
        writeFile(dir / "in.s2d", original);
        EXPECT_EQ(runCommand(dir, "convert -q -f gray -o gray.raw in.s2d").exitCode, 0);
        edited = readFile(dir / "gray.raw");
        const std::size_t pixel = 512 + 512 * 100 + 200;
        edited[pixel] = static_cast<char>(edited[pixel] + 1);
        writeFile(dir / "edited.raw", edited);
    }
    bool editIsIn() {
        fs::remove(dir / "back.raw");
        return runCommand(dir, "convert -q -f gray -o back.raw in.s2d").exitCode == 0 && readFile(dir / "back.raw") == edited;
    }
};

// Another writer (the studio's save, another import) holds the file's lock while import waits for
// it. When the other writer lets go without a change, import goes on and its edit lands; when it
// has replaced the file, import's picture (made from what the file held before) would undo the
// other's edit: it is refused, and the other's file stays.
TEST(WritesInPlace, AnEditWaitsForTheLockAndIsRefusedWhenTheFileWasReplacedMeanwhile) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "the other writer replaced the file" : "the other writer changed nothing");
        EditFixture f;
        const std::string path = (f.dir / "in.s2d").string();
        auto other = std::make_unique<FileLock>(path);
        ASSERT_EQ(other->error(), 0);
        PtyProcess run(commandIn(f.dir, {"import", "-q", "--raw", "gray", "edited.raw", "in.s2d", "--in-place"}));
        ASSERT_TRUE(waitUntil([&] { return lockWaiters(other->identity()->inode) > 0 || run.hasEnded(); }));
        EXPECT_TRUE(run.running()) << "import waits for the lock";
        std::string theirs = f.original;
        theirs.replace(theirs.size() - 4, 4, "TAIL");
        if (replaced) {
            OutputFile replacement(path, other->ownership());
            ASSERT_EQ(replacement.write(asBytes(theirs)), 0);
            ASSERT_EQ(replacement.commit(true), 0);
        }
        other.reset();
        const PtyExit exit = run.waitForExit();
        if (replaced) {
            EXPECT_EQ(exit.exitCode, 1);
            EXPECT_EQ(readFile(f.dir / "errors"),
                      "s2draw: in.s2d: was replaced by another run while this one waited for it; nothing is written "
                      "(run it again to edit what the other run wrote)\n");
            EXPECT_TRUE(readFile(f.dir / "in.s2d") == theirs);
        } else {
            EXPECT_EQ(exit.exitCode, 0) << readFile(f.dir / "errors");
            EXPECT_TRUE(f.editIsIn());
        }
    }
}

// Two imports of one file at once (both wait until they run side by side): one lands, the other is
// refused; no run says it wrote an edit that the file does not hold.
TEST(WritesInPlace, OfTwoEditsAtOnceOneLandsAndTheOtherIsRefused) {
    EditFixture f;
    std::string second = f.edited;
    const std::size_t pixel = 512 + 512 * 300 + 50;  // a pixel of another tile, 6,37, which shares nothing
    second[pixel] = static_cast<char>(second[pixel] + 1);
    writeFile(f.dir / "second.raw", second);
    // Either may take the lock first: each edit alone must land, or the order would decide.
    ASSERT_EQ(runCommand(f.dir, "import -q --raw gray second.raw in.s2d -o alone.s2d").exitCode, 0);
    auto hold = std::make_unique<FileLock>((f.dir / "in.s2d").string());
    const ino_t inode = hold->identity()->inode;
    PtyOptions firstRun = commandIn(f.dir, {"import", "-q", "--raw", "gray", "edited.raw", "in.s2d", "--in-place"});
    PtyOptions secondRun = commandIn(f.dir, {"import", "-q", "--raw", "gray", "second.raw", "in.s2d", "--in-place"});
    secondRun.standardError = f.dir / "errors2";
    PtyProcess a(firstRun), b(secondRun);
    ASSERT_TRUE(waitUntil([&] { return lockWaiters(inode) == 2 || a.hasEnded() || b.hasEnded(); }));
    hold.reset();
    const int exits[] = {a.waitForExit().exitCode, b.waitForExit().exitCode};
    const std::string errors[] = {readFile(f.dir / "errors"), readFile(f.dir / "errors2")};
    ASSERT_EQ(exits[0] + exits[1], 1) << errors[0] << errors[1];
    const int refused = exits[0] == 1 ? 0 : 1;
    EXPECT_NE(errors[refused].find("was replaced by another run while this one waited for it"), std::string::npos)
        << errors[refused];
    EXPECT_EQ(errors[1 - refused], "");
    ASSERT_EQ(runCommand(f.dir, "convert -q -f gray -o back.raw in.s2d").exitCode, 0);
    EXPECT_TRUE(readFile(f.dir / "back.raw") == (refused == 0 ? second : f.edited)) << "the one that landed";
}

// Every command's --force takes the lock of the file that it replaces (so that it never lands in
// the middle of an edit of that file) and hands on its owner, group and mode.
TEST(WritesInPlace, EveryForcedReplacementWaitsForTheLockAndKeepsTheOwner) {
    EditFixture f;
    ASSERT_EQ(runCommand(f.dir, "convert -q in.s2d -o in.png").exitCode, 0);
    const std::vector<std::vector<std::string>> commands = {
        {"convert", "-q", "--force", "in.s2d", "-o", "out"},
        {"make", "-q", "--force", "in.png", "-o", "out"},
        {"import", "-q", "--force", "--raw", "gray", "edited.raw", "in.s2d", "-o", "out"},
    };
    for (const std::vector<std::string>& arguments : commands) {
        SCOPED_TRACE(arguments[0]);
        writeFile(f.dir / "out", "old");
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown((f.dir / "out").c_str(), 1234, 5678), 0);
        }
        ASSERT_EQ(::chmod((f.dir / "out").c_str(), 0604), 0);
        auto other = std::make_unique<FileLock>((f.dir / "out").string());
        PtyProcess run(commandIn(f.dir, arguments));
        ASSERT_TRUE(waitUntil([&] { return lockWaiters(other->identity()->inode) > 0 || run.hasEnded(); }));
        EXPECT_TRUE(run.running()) << "it waits for the lock";
        EXPECT_EQ(readFile(f.dir / "out"), "old");
        other.reset();
        EXPECT_EQ(run.waitForExit().exitCode, 0) << readFile(f.dir / "errors");
        EXPECT_NE(readFile(f.dir / "out"), "old");
        struct stat status {};
        ASSERT_EQ(::stat((f.dir / "out").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0604u);
        if (root) {
            EXPECT_EQ(status.st_uid, 1234u);
            EXPECT_EQ(status.st_gid, 5678u);
        }
    }
}

TEST(WritesInPlace, TheNewFileKeepsTheOwnerGroupAndModeOfTheOld) {
    EditFixture f;
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_EQ(::chown((f.dir / "in.s2d").c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod((f.dir / "in.s2d").c_str(), 0604), 0);
    const CommandRun run = runCommand(f.dir, "import -q --raw gray edited.raw in.s2d --in-place");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    struct stat status {};
    ASSERT_EQ(::stat((f.dir / "in.s2d").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 5678u);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_TRUE(f.editIsIn());
}

TEST(WritesInPlace, AFileWithOtherNamesIsRefusedUnlessForced) {
    EditFixture f;
    fs::create_hard_link(f.dir / "in.s2d", f.dir / "other-name.s2d");
    const CommandRun refused = runCommand(f.dir, "import --raw gray edited.raw in.s2d --in-place");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors,
              "s2draw: in.s2d: has other names (hard links), which would keep the old content; -o writes the result "
              "to a new file (--force replaces it all the same)\n");
    EXPECT_TRUE(readFile(f.dir / "in.s2d") == f.original);

    const CommandRun forced = runCommand(f.dir, "import -q --force --raw gray edited.raw in.s2d --in-place");
    EXPECT_EQ(forced.exitCode, 0) << forced.errors;
    EXPECT_TRUE(f.editIsIn());
    EXPECT_TRUE(readFile(f.dir / "other-name.s2d") == f.original) << "the other name keeps the old content";
}

// The system calls of one import, as strace saw them: the names of the calls, in order.
// LeakSanitizer cannot stop a traced program's threads: leaks are looked for elsewhere.
std::vector<std::string> callsOf(const EditFixture& f, const std::string& arguments) {
    const fs::path trace = f.dir / "trace";
    const std::string command = "cd " + shellQuoted(f.dir.path().string()) +
                                " && ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o trace -e trace=fdatasync,fsync,rename,renameat,renameat2,linkat,link '" S2DRAW_BINARY "' " +
                                arguments + " </dev/null >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << arguments;
    std::vector<std::string> calls;
    std::istringstream lines(readFile(trace));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t name = line.find_first_not_of("0123456789 ");
        const std::size_t end = line.find('(', name);
        if (name != std::string::npos && end != std::string::npos) calls.push_back(line.substr(name, end - name));
    }
    return calls;
}

// A file that replaces another is on the disk before it takes the name, so that a crash just after
// cannot leave the only copy of a user's file empty; a file under a new name needs no such wait.
TEST(WritesInPlace, AReplacementIsOnTheDiskBeforeItTakesTheName) {
    if (std::system("strace -f -o /dev/null -e trace=fdatasync true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace here";
    EditFixture f;
    const std::vector<std::string> replaced = callsOf(f, "import -q --raw gray edited.raw in.s2d --in-place");
    const auto synced = std::find(replaced.begin(), replaced.end(), "fdatasync");
    const auto renamed = std::find_if(replaced.begin(), replaced.end(), [](const std::string& call) { return call.starts_with("rename"); });
    ASSERT_NE(synced, replaced.end()) << "the new content is flushed";
    ASSERT_NE(renamed, replaced.end());
    EXPECT_LT(synced - replaced.begin(), renamed - replaced.begin()) << "before it takes the name";
    EXPECT_TRUE(f.editIsIn());

    const std::vector<std::string> fresh = callsOf(f, "import -q --raw gray edited.raw in.s2d -o new.s2d");
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), "fdatasync"), 0) << "a new name waits for no disk";
}

// The summary is held up by a standard error that nobody reads (a full pipe) once the new file
// has its name; a SIGTERM then changes nothing: the summary comes out and the run ends with 0.
TEST(WritesInPlace, ASignalOnceTheNewFileHasItsNameEndsNothing) {
    EditFixture f;
    ASSERT_EQ(::mkfifo((f.dir / "errors").c_str(), 0600), 0);
    const int pipe = ::open((f.dir / "errors").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    const std::string filler(4096, 'x');
    while (::write(pipe, filler.data(), filler.size()) > 0) {
    }
    const ino_t before = inodeOf(f.dir / "in.s2d");
    PtyProcess run(commandIn(f.dir, {"import", "--raw", "gray", "edited.raw", "in.s2d", "--in-place"}));
    ASSERT_TRUE(waitUntil([&] { return inodeOf(f.dir / "in.s2d") != before || run.hasEnded(); }));
    run.signal(SIGTERM);
    std::string said;
    ASSERT_TRUE(waitUntil([&] {
        char bytes[65536];
        for (ssize_t got; (got = ::read(pipe, bytes, sizeof bytes)) > 0;) said.append(bytes, static_cast<std::size_t>(got));
        return said.find("changed") != std::string::npos || run.hasEnded();
    }));
    const PtyExit exit = run.waitForExit();
    ::close(pipe);
    EXPECT_EQ(exit.signal, 0);
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_NE(said.find("1 tile changed"), std::string::npos) << "the summary";
    EXPECT_TRUE(f.editIsIn());
}

}  // namespace
}  // namespace s2draw::test
