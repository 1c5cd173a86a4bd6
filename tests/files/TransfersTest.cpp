// Positioned transfers: what a get returns, how a put changes the file, and the checks before
// either. Every case runs through the cache and literally; both must behave the same.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

#include "FilesHarness.h"

namespace s2draw::test {
namespace {

// Moves bytes with get and put at given positions and checks what comes back, what the file then
// holds and which error a refused call gives. Positions count from 1, so position 10 is index 9 of
// the contents. Files are usually read back only after close or closeAll, because a cached put may
// reach the file no earlier. Harness and directory are new for each test and transfer mode.
class Transfers : public ::testing::TestWithParam<FileTransfer> {
protected:
    FilesHarness run{FileSystem::real(), GetParam()};
    TempDir dir;
};

TEST_P(Transfers, APutInsideKeepsTheLengthAndEveryOtherByte) {
    std::string original(1000, 0);
    // Neighbouring bytes differ and the pattern repeats only after 256, so a block written back at
    // a wrong offset would show.
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i * 7);
    writeFile(dir / "f", original);
    run.files.open(nameOf(dir / "f"), 1);
    run.files.put(1, 10, "\xAA");
    run.files.close(1);
    original[9] = '\xAA';
    EXPECT_EQ(readFile(dir / "f"), original);
}

TEST_P(Transfers, APutPastTheEndExtendsTheFileToItsLastByte) {
    run.files.open(nameOf(dir / "f"), 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "f")) << "a missing file is created at open";
    run.files.put(2, 5000, "Z");
    run.files.close(2);
    const std::string content = readFile(dir / "f");
    ASSERT_EQ(content.size(), 5000u);
    EXPECT_EQ(content.back(), 'Z');
    // The first byte that is not zero is the last one, so the whole gap of 4999 bytes reads as
    // zeros.
    EXPECT_EQ(content.find_first_not_of('\0'), 4999u);
}

TEST_P(Transfers, BytesPastTheEndReadAsZero) {
    writeFile(dir / "ten", "0123456789");
    writeFile(dir / "empty", "");
    run.files.open(nameOf(dir / "ten"), 1);
    run.files.open(nameOf(dir / "empty"), 2);
    // Filled with x beforehand, so the zeros expected past the end must have been written by the
    // get.
    Bytes buffer = bytesOf(15, 'x');
    run.files.get(1, 1, buffer);
    EXPECT_EQ(buffer, Bytes("0123456789") + bytesOf(5));
    buffer = bytesOf(15, 'x');
    run.files.get(2, 1, buffer);
    EXPECT_EQ(buffer, bytesOf(15));
    buffer = "x";
    run.files.get(1, 11, buffer);
    EXPECT_EQ(buffer, bytesOf(1));
    buffer = "xy";
    run.files.get(1, 10, buffer);
    // This get straddles the end: position 10 is the last byte, 9, and position 11 is already past
    // it.
    EXPECT_EQ(buffer, Bytes("9") + bytesOf(1));
    run.files.closeAll();
    EXPECT_EQ(readFile(dir / "ten").size(), 10u) << "reading never extends a file";
    EXPECT_EQ(readFile(dir / "empty").size(), 0u);
}

TEST_P(Transfers, PositionIsCheckedFirstThenTheNumber) {
    writeFile(dir / "f", "abc");
    run.files.open(nameOf(dir / "f"), 1);
    Bytes buffer = "x";
    for (int number : {1, 2, 0, 256}) {
        for (std::int32_t position : {0, -5, INT32_MIN}) {
            // Numbers 2, 0 and 256 are not open either, yet 63 is expected and not 52, which shows
            // the position is judged first.
            EXPECT_EQ(run.errorOf([&] { run.files.get(number, position, buffer); }), 63);
            EXPECT_EQ(run.errorOf([&] { run.files.put(number, position, "q"); }), 63);
        }
    }
    for (int number : {2, 0, 256, -1}) {
        EXPECT_EQ(run.errorOf([&] { run.files.get(number, 1, buffer); }), 52);
        EXPECT_EQ(run.errorOf([&] { run.files.put(number, 1, "q"); }), 52);
        Bytes none;
        EXPECT_EQ(run.errorOf([&] { run.files.get(number, 1, none); }), 52) << "even for n = 0";
    }
    // An empty put at the highest position passes both checks and must not stretch the file to
    // that length.
    EXPECT_EQ(run.errorOf([&] { run.files.put(1, INT32_MAX, ""); }), 0);
    run.files.closeAll();
    EXPECT_EQ(readFile(dir / "f"), "abc");
}

TEST_P(Transfers, NothingMovesForAnEmptyBuffer) {
    FaultyFileSystem counted;
    FilesHarness local(counted, GetParam());
    writeFile(dir / "f", "abc");
    local.files.open(nameOf(dir / "f"), 1);
    // Counted after the open, so the difference at the end covers the two empty transfers and the
    // close.
    const std::size_t before = counted.calls();
    Bytes none;
    local.files.get(1, 2, none);
    local.files.put(1, 100, "");
    EXPECT_TRUE(none.empty());
    local.files.close(1);
    EXPECT_EQ(counted.calls(), before + 1) << "only the close";
    EXPECT_EQ(readFile(dir / "f"), "abc");
}

TEST_P(Transfers, TheSameFileUnderTwoNumbers) {
    writeFile(dir / "f", "abcdef");
    run.files.open(nameOf(dir / "f"), 1);
    run.files.open(nameOf(dir / "f"), 2);
    Bytes buffer = "x";
    // Brings the old byte in under number 1 first, so a cache kept separately for each number
    // would give a stale "c" further down.
    run.files.get(1, 3, buffer);
    EXPECT_EQ(buffer, "c");
    run.files.put(2, 3, "C");
    run.files.get(1, 3, buffer);
    EXPECT_EQ(buffer, "C") << "a get sees what the other number put";
    run.files.put(2, 9, "I");
    buffer = "xyz";
    // The file had 6 bytes and the other number put position 9, so positions 7 and 8 are the gap.
    run.files.get(1, 7, buffer);
    EXPECT_EQ(buffer, Bytes(2, '\0') + "I") << "and the gap before it as zeros";
    run.files.close(2);
    // What number 2 put stays visible through number 1 after number 2 is closed.
    run.files.get(1, 9, buffer);
    EXPECT_EQ(buffer, Bytes("I") + bytesOf(2));
    run.files.close(1);
    EXPECT_EQ(readFile(dir / "f"), Bytes("abCdef") + bytesOf(2) + "I");
}

TEST_P(Transfers, TheNullDeviceAcceptsAndDiscards) {
    run.files.open("/dev/null", 1);
    run.files.put(1, 1, "discarded");
    run.files.put(1, 99999, "also");
    Bytes buffer = "xyz";
    run.files.get(1, 1, buffer);
    // The device has no contents to read, so even a cached run must return zeros and not the text
    // just put.
    EXPECT_EQ(buffer, bytesOf(3));
    run.files.close(1);
}

TEST_P(Transfers, ClosingIsQuietForNumbersNeverOpened) {
    // Unlike get and put, which give 52 for such numbers, close accepts them, even those out of
    // range.
    for (int number : {2, 0, 256, -3}) EXPECT_EQ(run.errorOf([&] { run.files.close(number); }), 0);
    EXPECT_EQ(run.errorOf([&] { run.files.closeAll(); }), 0);
}

TEST_P(Transfers, TheEndSequenceClosesWhatIsOpen) {
    run.files.open(nameOf(dir / "f"), 1);
    run.files.put(1, 3, "z");
    // No close comes before this: finishing the run has to bring a waiting put to the file and
    // free the number.
    const RunEnd end = run.fatal.finish(RunEnd{});
    EXPECT_EQ(end.kind, EndKind::Normal);
    EXPECT_EQ(readFile(dir / "f"), Bytes(2, '\0') + "z");
    EXPECT_EQ(run.errorOf([&] { run.files.put(1, 1, "q"); }), 52) << "the number is free";
}

// Supplies the parameter for the TEST_P bodies above; the name function ends each test's name in
// Cached or Literal.
INSTANTIATE_TEST_SUITE_P(BothWays, Transfers, BothTransfers, transferName);

}  // namespace
}  // namespace s2draw::test
