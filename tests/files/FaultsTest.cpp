// Failures of the file system and the numbered errors they end the run with: produced for real
// where the machine allows, through the fault-injecting file system otherwise.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"
#include "support/TinyMount.h"

#include "FilesHarness.h"

namespace s2draw::test {
namespace {

// Makes opens, reads, writes and closes fail, then checks the numbered error that ends the run and
// whether the file number is still in use. Failures come from real paths, /dev/full and tiny
// mounts, or from a FaultyFileSystem that fails a chosen call with a planted errno. The failing
// action goes through errorOf, which turns the thrown RunEnd into its number; the captured report
// text and the file's bytes are checked after that. A following put that gives 52 shows that the
// number is no longer open. Cached and literal transfers run the same bodies, each with its own
// temporary directory.
class Faults : public ::testing::TestWithParam<FileTransfer> {
protected:
    TempDir dir;
};

TEST_P(Faults, NamesThatAreNoFiles) {
    std::filesystem::create_directory(dir / "folder");
    writeFile(dir / "plain", "x");
    struct Case {
        std::string name;
        int error;
    };
    const Case cases[] = {
        {nameOf(dir / "folder"), 75},
        {nameOf(dir / "folder") + "/", 75},
        {nameOf(dir / "missing" / "out.raw"), 76},
        {nameOf(dir / "plain" / "out.raw"), 76},
    };
    // A new harness for each name keeps a failed open from affecting the next case. A folder gives
    // 75 with or without the trailing slash; a parent that is missing or is itself a plain file
    // gives 76.
    for (const auto& [name, error] : cases) {
        FilesHarness run(FileSystem::real(), GetParam());
        EXPECT_EQ(run.errorOf([&] { run.files.open(name, 2); }), error) << name;
        EXPECT_EQ(run.errorOf([&] { run.files.put(2, 1, "x"); }), 52) << "nothing left open";
    }
    // Open creates a missing file but must not create the folders above it.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_P(Faults, AFullDeviceFailsThePutAndReleasesTheNumber) {
    FilesHarness run(FileSystem::real(), GetParam());
    run.files.open("/dev/full", 2);
    // The put itself has to fail in both modes, so even a cached run may not hold this byte back
    // until close. The device answers a write with ENOSPC, yet the expected error is 57, not the
    // 61 of a full disk.
    EXPECT_EQ(run.errorOf([&] { run.files.put(2, 1, "x"); }), 57);
    EXPECT_NE(run.sink.bytes().find("Device I/O error in module KALMO    at address "), std::string::npos);
    EXPECT_EQ(run.errorOf([&] { run.files.put(2, 1, "x"); }), 52);
}

TEST_P(Faults, AFullDiskEndsWithDiskFullAndKeepsWhatWasWritten) {
    // Declared before the harness, so it is destroyed after it and the files are gone before the
    // mount object is.
    TinyMount disk(dir / "disk", "size=64k");
    if (!disk.mounted()) GTEST_SKIP() << "a tiny tmpfs needs root; the full disk is not tried";
    FilesHarness run(FileSystem::real(), GetParam());
    writeFile(dir / "disk" / "out.raw", "kept");
    run.files.open(nameOf(dir / "disk" / "out.raw"), 2);
    // "kept" fills positions 1 to 4, so the first put at 5 continues the file without a gap.
    std::int32_t reached = 5;
    const int error = run.errorOf([&] {
        // The limit is far above the 65536 bytes of the mount, so the loop is meant to end by the
        // error. The exception skips the increment, which leaves reached at the position whose put
        // failed.
        for (; reached < 1'000'000; ++reached) run.files.put(2, reached, "\x7f");
    });
    EXPECT_EQ(error, 61);
    EXPECT_NE(run.sink.bytes().find("Disk full in module"), std::string::npos);
    EXPECT_EQ(run.errorOf([&] { run.files.put(2, 1, "x"); }), 52) << "the file was released";
    const std::string content = readFile(dir / "disk" / "out.raw");
    EXPECT_EQ(content.substr(0, 4), "kept");
    EXPECT_GT(content.size(), 32'000u) << "the bytes the disk took stay in the file";
    // No byte beyond the failing position was ever put, so the file cannot be longer than reached.
    EXPECT_LE(content.size(), static_cast<std::size_t>(reached));
    // From index 4 on, all bytes must be the 0x7f that was put; a zero here would mean a hole
    // where a write was lost.
    EXPECT_EQ(content.find_first_not_of('\x7f', 4), std::string::npos);
    // The end sequence is given the error that already ended the run. It must hand back 61 and not
    // replace it with a failure of its own while closing.
    EXPECT_EQ(run.fatal.finish(RunEnd{EndKind::Error, error, 0}).errorNumber, 61) << "no second report";
}

// A file that refuses writing opens for reading only: get works, the first put fails.
void expectReadOnly(FilesHarness& run, const std::string& name) {
    // The file must exist and begin with "read": positions 2 and 3 then give the "ea" expected
    // below. Text after those four bytes does not matter.
    run.files.open(name, 1);
    Bytes buffer = "xx";
    run.files.get(1, 2, buffer);
    EXPECT_EQ(buffer, "ea");
    EXPECT_EQ(run.errorOf([&] { run.files.put(1, 1, "W"); }), 75);
    EXPECT_NE(run.sink.bytes().find("Path/File access error"), std::string::npos);
}

TEST_P(Faults, AReadOnlyFileServesGetsButNoPut) {
    // Without root, the permission bits alone are enough to make the open fall back to reading,
    // and no mount is needed.
    if (geteuid() != 0) {
        writeFile(dir / "ro", "read");
        std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read);
        FilesHarness run(FileSystem::real(), GetParam());
        expectReadOnly(run, nameOf(dir / "ro"));
        EXPECT_EQ(readFile(dir / "ro"), "read");
        return;
    }
    // Root writes any file whatever its permissions; a read-only medium refuses even root.
    TinyMount medium(dir / "medium", "size=64k");
    // Only root gets this far, so a mount that fails is a test failure here and not a reason to
    // skip.
    ASSERT_TRUE(medium.mounted());
    writeFile(dir / "medium" / "ro", "read");
    // The file has to be written before this step, since afterwards nothing on the medium can be
    // changed.
    ASSERT_TRUE(medium.makeReadOnly());
    {
        FilesHarness run(FileSystem::real(), GetParam());
        expectReadOnly(run, nameOf(dir / "medium" / "ro"));
    }
    EXPECT_EQ(readFile(dir / "medium" / "ro"), "read");
    FilesHarness run(FileSystem::real(), GetParam());
    // An existing file can still be opened for reading, but a new one cannot be created, so there
    // is no lesser access to fall back on and open itself fails.
    EXPECT_EQ(run.errorOf([&] { run.files.open(nameOf(dir / "medium" / "new"), 1); }), 70)
        << "creating on a write-protected medium";
}

// A refused open is tried again with less access: first both ways, then writing only, then reading
// only. One planted refusal therefore gives 2 open calls, two give 3, and endless refusals also
// stop at 3 with error 75.
TEST_P(Faults, AccessNarrowsStepByStep) {
    writeFile(dir / "f", "read");
    {
        FaultyFileSystem refusing;
        refusing.plant({.nth = 1, .only = FileCall::Open, .error = EACCES});
        FilesHarness run(refusing, GetParam());
        run.files.open(nameOf(dir / "f"), 1);
        EXPECT_EQ(refusing.calls(FileCall::Open), 2u) << "write only was granted";
        // Position 5 is just behind the four bytes of "read", so the granted write access shows as
        // "read!" in the file.
        run.files.put(1, 5, "!");
        Bytes buffer = "x";
        EXPECT_EQ(run.errorOf([&] { run.files.get(1, 1, buffer); }), 75);
        // A cached put may still be waiting in memory; closing brings it to the file before the
        // file is read back.
        run.files.closeAll();
        EXPECT_EQ(readFile(dir / "f"), "read!");
    }
    {
        FaultyFileSystem refusing;
        refusing.plant({.nth = 1, .only = FileCall::Open, .error = EACCES, .times = 2});
        FilesHarness run(refusing, GetParam());
        // The file now holds "read!" from the block above, which still starts with the text this
        // check needs.
        expectReadOnly(run, nameOf(dir / "f"));
        EXPECT_EQ(refusing.calls(FileCall::Open), 3u) << "read only was granted";
    }
    FaultyFileSystem refusing;
    refusing.plant({.nth = 1, .only = FileCall::Open, .error = EACCES, .times = FileFault::Always});
    FilesHarness run(refusing, GetParam());
    EXPECT_EQ(run.errorOf([&] { run.files.open(nameOf(dir / "f"), 1); }), 75);
    EXPECT_EQ(refusing.calls(FileCall::Open), 3u);
}

// One row of the table below. The loop unpacks the fields by position, so their order must match
// the names in its structured binding.
struct PlantedCase {
    const char* what;
    FileFault fault;
    int error;
    bool released;  // the number is free after the report
};

// Each case opens a 4-byte file, gets a byte, puts a byte inside and one past the end, and closes;
// the fault strikes one of those calls.
TEST_P(Faults, PlatformFailuresAndTheirNumbers) {
    // ETXTBSY and EROFS are planted for all open calls, so that attempts with less access fail as
    // well. The other open faults are planted without a repeat and must end the run at that one
    // refusal.
    const PlantedCase cases[] = {
        {"no memory at open", {.nth = 1, .only = FileCall::Open, .error = ENOMEM}, 7, true},
        {"no memory for facts", {.nth = 1, .only = FileCall::Facts, .error = ENOMEM}, 7, true},
        {"medium fails at open", {.nth = 1, .only = FileCall::Open, .error = EIO}, 57, true},
        {"locked by another program", {.nth = 1, .only = FileCall::Open, .error = ETXTBSY, .times = FileFault::Always}, 70, true},
        {"write-protected", {.nth = 1, .only = FileCall::Open, .error = EROFS, .times = FileFault::Always}, 70, true},
        {"directory full", {.nth = 1, .only = FileCall::Open, .error = ENOSPC}, 67, true},
        {"too many open files", {.nth = 1, .only = FileCall::Open, .error = EMFILE}, 67, true},
        {"unit does not exist", {.nth = 1, .only = FileCall::Open, .error = ENXIO}, 68, true},
        {"medium not ready", {.nth = 1, .only = FileCall::Open, .error = ENOMEDIUM}, 71, true},
        {"unreadable medium", {.nth = 1, .only = FileCall::Open, .error = EMEDIUMTYPE}, 72, true},
        {"read fails", {.nth = 1, .only = FileCall::ReadAt, .error = EIO}, 57, false},
        {"read refused", {.nth = 1, .only = FileCall::ReadAt, .error = EACCES}, 75, false},
        {"read locked", {.nth = 1, .only = FileCall::ReadAt, .error = EAGAIN}, 70, false},
        {"write fails", {.nth = 1, .only = FileCall::WriteAt, .error = EIO}, 57, false},
        {"disk full", {.nth = 1, .only = FileCall::WriteAt, .error = ENOSPC}, 61, true},
        {"quota full", {.nth = 1, .only = FileCall::WriteAt, .error = EDQUOT}, 61, true},
        {"short write", {.nth = 1, .only = FileCall::WriteAt, .shortTransfer = true}, 61, true},
        {"close fails", {.nth = 1, .only = FileCall::Close, .error = EIO}, 57, true},
        {"close finds disk full", {.nth = 1, .only = FileCall::Close, .error = ENOSPC}, 61, true},
    };
    for (const auto& [what, fault, error, released] : cases) {
        // Written anew for each case, because a case that gets through its puts leaves a changed
        // first byte or a file of 5000 bytes.
        writeFile(dir / "f", "abcd");
        FaultyFileSystem planted;
        planted.plant(fault);
        FilesHarness run(planted, GetParam());
        const int got = run.errorOf([&] {
            run.files.open(nameOf(dir / "f"), 1);
            Bytes buffer = "x";
            run.files.get(1, 2, buffer);
            run.files.put(1, 1, "A");
            run.files.put(1, 5000, "Z");
            run.files.close(1);
        });
        // Guards against a case that passes without its fault ever having struck.
        EXPECT_TRUE(planted.fired()) << what;
        EXPECT_EQ(got, error) << what;
        EXPECT_NE(run.sink.bytes().find(errorText(error)), std::string::npos) << what;
        // Through the cache these puts reach the file at close, which frees the number anyway.
        const bool heldUntilClose = GetParam() == FileTransfer::Cached && fault.only == FileCall::WriteAt;
        // Error 52 means the number was free. For "write fails", a literal put reports 57 and
        // leaves the number open, so this put succeeds; the cached run fails at close and finds
        // the number free although released is false.
        EXPECT_EQ(run.errorOf([&] { run.files.put(1, 1, "x"); }) == 52, released || heldUntilClose) << what;
        run.files.closeAll();
        // The first byte is left out because it may be a, the A of the case or the x of the put
        // above. The other three were never put to and must survive each fault.
        EXPECT_EQ(readFile(dir / "f").substr(1, 3), "bcd") << what << ": nothing is lost";
    }
}

// Each file is released before its failure is reported, so the end sequence goes on with the rest.
TEST_P(Faults, EveryFileThatFailsToCloseIsReportedOnce) {
    FaultyFileSystem failing;
    failing.plant({.nth = 1, .only = FileCall::Close, .error = EIO, .times = FileFault::Always});
    FilesHarness run(failing, GetParam());
    run.files.open(nameOf(dir / "a"), 1);
    run.files.open(nameOf(dir / "b"), 2);
    run.files.put(2, 1, "b");
    // The end sequence starts from a normal end, and the failing closes turn it into an error end.
    const RunEnd end = run.fatal.finish(RunEnd{});
    EXPECT_EQ(end.kind, EndKind::Error);
    EXPECT_EQ(end.errorNumber, 57);
    std::size_t reports = 0;
    // Each search starts one character after the last match, so the loop counts all reports and
    // stops at npos. One per open file makes 2.
    for (auto at = run.sink.bytes().find("Device I/O error"); at != std::string::npos;
         at = run.sink.bytes().find("Device I/O error", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 2u);
    // The byte put to the second file must arrive even though closing that file reports an error.
    EXPECT_EQ(readFile(dir / "b"), "b");
}

TEST_P(Faults, InterruptedCallsAreMadeAgain) {
    for (FileCall interrupted : {FileCall::Open, FileCall::ReadAt, FileCall::WriteAt}) {
        writeFile(dir / "f", "abcd");
        FaultyFileSystem planted;
        // EINTR strikes the first call of the chosen kind. No errorOf surrounds the transfers, so
        // an interruption that ended the run would escape as RunEnd and fail the test.
        planted.plant({.nth = 1, .only = interrupted, .error = EINTR});
        FilesHarness run(planted, GetParam());
        run.files.open(nameOf(dir / "f"), 1);
        run.files.put(1, 2, "B");
        Bytes buffer = "xx";
        run.files.get(1, 1, buffer);
        // The put at position 2 has turned "abcd" into "aBcd", and two bytes from position 1 show
        // it before the file is closed.
        EXPECT_EQ(buffer, "aB");
        run.files.close(1);
        EXPECT_EQ(readFile(dir / "f"), "aBcd");
    }
}

// A TEST_P body runs only through an instantiation; this one gives each test a Cached and a
// Literal run.
INSTANTIATE_TEST_SUITE_P(BothWays, Faults, BothTransfers, transferName);

}  // namespace
}  // namespace s2draw::test
