// The cache keeps the meaning of literal transfers: every get sees what the file holds at that
// moment, held bytes stay few and always reach the file before the run ends or reports.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/stat.h>

#include "files/FileCache.h"
#include "platform/Signals.h"
#include "support/FaultyFileSystem.h"
#include "support/FedDevice.h"
#include "support/TempDir.h"

#include "FilesHarness.h"

namespace s2draw::test {
namespace {

constexpr std::int32_t Span = 3 * FileCache::Blocks * FileCache::BlockSize / 2;

// A fixed random mix of gets and puts of every size at positions before and past the end, each
// a single transfer or a span of one-byte transfers (getEach, putEach, putEachRows), through
// number 1 and 2 (the same name) and 3 (a hard link). Returns every byte read.
std::string randomMix(FileTransfer transfer, const TempDir& dir, const std::string& file) {
    FilesHarness run(FileSystem::real(), transfer);
    const std::string name = nameOf(dir / file);
    const std::string link = nameOf(dir / (file + ".link"));
    run.files.open(name, 1);
    std::filesystem::create_hard_link(name, link);
    run.files.open(name, 2);
    run.files.open(link, 3);

    std::mt19937 random(20261222);
    auto below = [&random](std::uint32_t limit) { return static_cast<std::int32_t>(random() % limit); };
    std::string seen;
    for (int step = 0; step < 30'000; ++step) {
        const int number = 1 + below(3);
        const std::int32_t position = 1 + (below(4) == 0 ? below(Span) : below(6000));
        const int sizeClass = below(100);
        const auto length = static_cast<std::size_t>(
            sizeClass < 90 ? 1 : sizeClass < 98 ? below(64) : below(2 * FileCache::BlockSize + 7));
        // Spans are one-byte transfers to the literal way: long ones would take it minutes.
        const bool eachByte = length <= 1024 && below(2) == 0;
        if (below(2) == 0) {
            Bytes buffer(length, '?');
            if (eachByte) {
                run.files.getEach(number, position, {buffer.data(), buffer.size()});
            } else {
                run.files.get(number, position, buffer);
            }
            seen += buffer;
        } else {
            Bytes bytes(length, 0);
            for (char& c : bytes) c = static_cast<char>(random());
            if (eachByte && below(3) == 0 && length > 0) {
                // Rows, as an image's: some wider than their stride, some reaching into a far block.
                const auto rowLength = static_cast<std::size_t>(1 + below(static_cast<std::uint32_t>(length)));
                run.files.putEachRows(number, position, {bytes.data(), bytes.size()}, rowLength, 1 + below(9000));
            } else if (eachByte) {
                run.files.putEach(number, position, {bytes.data(), bytes.size()});
            } else {
                run.files.put(number, position, bytes);
            }
        }
        if (below(5000) == 0) {
            run.files.close(number);
            run.files.open(number == 3 ? link : name, number);
        }
    }
    run.files.closeAll();
    return seen;
}

TEST(Cache, GivesTheSameBytesAsLiteralTransfers) {
    TempDir dir;
    std::string start(70'000, 0);
    for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<char>(i % 251);
    writeFile(dir / "literal", start);
    const std::string literalSeen = randomMix(FileTransfer::Literal, dir, "literal");
    const std::string literalFile = readFile(dir / "literal");
    for (const auto& [transfer, file] : {std::pair{FileTransfer::Cached, "cached"}, {FileTransfer::Bytewise, "bytewise"}}) {
        SCOPED_TRACE(file);
        writeFile(dir / file, start);
        const std::string cachedSeen = randomMix(transfer, dir, file);
        ASSERT_EQ(cachedSeen.size(), literalSeen.size());
        EXPECT_TRUE(cachedSeen == literalSeen) << "first difference at byte "
            << std::mismatch(cachedSeen.begin(), cachedSeen.end(), literalSeen.begin()).first - cachedSeen.begin();
        const std::string cachedFile = readFile(dir / file);
        EXPECT_EQ(cachedFile.size(), literalFile.size());
        EXPECT_TRUE(cachedFile == literalFile);
    }
}

// What a fixed mix of spans does under a fault at its Nth file system call, for every N: the
// report (its text and call site), the bytes read before it and the file afterwards. Whole spans
// (Cached) and the same spans as one-byte transfers (Bytewise) make the same calls, so they must
// give the same outcome call for call.
struct SpanOutcome {
    std::string report;
    std::string seen;
    std::string file;
    bool fired = false;
    bool operator==(const SpanOutcome&) const = default;
};

SpanOutcome spanMix(FileTransfer transfer, const TempDir& dir, const FileFault& fault) {
    const std::string name = nameOf(dir / "spans");
    const std::string link = nameOf(dir / "spans.link");
    std::filesystem::remove(link);
    std::string start(3 * FileCache::BlockSize + 100, 0);
    for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<char>(i % 253);
    writeFile(dir / "spans", start);
    std::filesystem::create_hard_link(name, link);

    FaultyFileSystem faulty;
    faulty.plant(fault);
    FilesHarness run(faulty, transfer);
    SpanOutcome outcome;
    // A site for each kind of span: a failing write-back is reported at the last put's.
    const auto where = std::source_location::current();
    const auto rowsWhere = std::source_location::current();
    run.errorOf([&] {
        run.files.open(name, 1);
        run.files.open(link, 2);
        std::mt19937 random(31);
        for (int step = 0; step < 120; ++step) {
            const int number = 1 + static_cast<int>(random() % 2);
            // Spans that cross block boundaries, the file's end and the bound of held blocks.
            const auto position = static_cast<std::int32_t>(1 + random() % (6 * FileCache::BlockSize));
            const std::size_t length = 1 + random() % (random() % 8 == 0 ? 2 * FileCache::BlockSize : 64);
            Bytes bytes(length, 0);
            if (random() % 2 == 0) {
                run.files.getEach(number, position, {bytes.data(), bytes.size()}, where);
                outcome.seen += bytes;
            } else if (random() % 3 == 0) {
                // Up to 16 rows and a part of one more.
                const std::size_t rowLength = 1 + random() % 100;
                bytes.resize(rowLength * (1 + random() % 16) + random() % rowLength);
                for (char& c : bytes) c = static_cast<char>(random());
                const auto stride = static_cast<std::int32_t>(1 + random() % 4000);
                run.files.putEachRows(number, position, {bytes.data(), bytes.size()}, rowLength, stride, rowsWhere);
            } else {
                for (char& c : bytes) c = static_cast<char>(random());
                run.files.putEach(number, position, {bytes.data(), bytes.size()}, where);
            }
        }
        // The last put held at one site, the one before at another: the end's write-back reports the last.
        run.files.putEach(1, 1, std::span<const char>("a", 1), where);
        run.files.putEachRows(2, 2, std::span<const char>("bc", 2), 1, 1, rowsWhere);
        run.fatal.endRun();
    });
    run.fatal.finish(RunEnd{});
    outcome.report = run.sink.bytes();
    outcome.file = readFile(dir / "spans");
    outcome.fired = faulty.fired();
    return outcome;
}

const FileFault PlantedFaults[] = {
    {.only = FileCall::ReadAt, .error = EIO},
    {.only = FileCall::WriteAt, .error = ENOSPC},
    {.only = FileCall::WriteAt, .shortTransfer = true, .times = FileFault::Always},
    {.only = {}, .error = EIO, .times = FileFault::Always},
};

// One fault kind each, so that each stays short under the sanitizers.
class SpanFaults : public ::testing::TestWithParam<int> {};

TEST_P(SpanFaults, FailAsTheirOneByteTransfersWould) {
    TempDir dir;
    const FileFault& planted = PlantedFaults[GetParam()];
    for (std::size_t n = 1;; ++n) {
        FileFault fault = planted;
        fault.nth = n;
        SCOPED_TRACE("call " + std::to_string(n));
        const SpanOutcome whole = spanMix(FileTransfer::Cached, dir, fault);
        const SpanOutcome bytewise = spanMix(FileTransfer::Bytewise, dir, fault);
        EXPECT_EQ(whole.report, bytewise.report);
        EXPECT_TRUE(whole.seen == bytewise.seen);
        EXPECT_TRUE(whole.file == bytewise.file);
        ASSERT_EQ(whole.fired, bytewise.fired);
        if (!whole.fired) break;
        ASSERT_NE(whole.report, "") << "a fault that ended nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(ReadsWritesShortWritesAndAll, SpanFaults,
                         ::testing::Range(0, static_cast<int>(std::size(PlantedFaults))));

TEST(Cache, SpansStopAtTheLargestPositionAndPassDevicesInTurn) {
    TempDir dir;
    writeFile(dir / "f", "abc");
    FilesHarness run;
    run.files.open(nameOf(dir / "f"), 1);
    char two[2] = {'x', 'x'};
    EXPECT_EQ(run.errorOf([&] { run.files.getEach(1, INT32_MAX, two); }), 63)
        << "the second byte's position is past the largest";
    EXPECT_EQ(run.errorOf([&] { run.files.getEach(0, 0, std::span<char>()); }), 0) << "no transfer, no check";

    FedDevice device;
    FaultyFileSystem counted;
    FilesHarness fed(counted);
    fed.files.open(device.name(), 1);
    fed.files.putEach(1, 900, std::span<const char>("abc", 3));
    EXPECT_EQ(device.take(3), "abc");
    EXPECT_EQ(counted.calls(FileCall::Write), 3u) << "one byte a call, as the one-byte puts";
    device.feed("xyz");
    char got[3] = {};
    fed.files.getEach(1, 7, got);
    EXPECT_EQ(std::string(got, 3), "xyz") << "in turn";
    EXPECT_FALSE(fed.files.keepable(1, 2)) << "a device's bytes come in turn";
    fed.files.close(1);
}

TEST(Cache, TellsWhichNumbersNameTheSameFileAndWhatMayBeKept) {
    TempDir dir;
    writeFile(dir / "a", "a");
    writeFile(dir / "b", "b");
    std::filesystem::create_hard_link(dir / "a", dir / "a.link");
    for (FileTransfer transfer : {FileTransfer::Cached, FileTransfer::Literal, FileTransfer::Bytewise}) {
        FilesHarness run(FileSystem::real(), transfer);
        run.files.open(nameOf(dir / "a"), 1);
        run.files.open(nameOf(dir / "a"), 2);
        run.files.open(nameOf(dir / "a.link"), 3);
        run.files.open(nameOf(dir / "b"), 4);
        EXPECT_TRUE(run.files.sameFile(1, 2));
        EXPECT_TRUE(run.files.sameFile(3, 1)) << "a hard link";
        EXPECT_FALSE(run.files.sameFile(1, 4));
        EXPECT_FALSE(run.files.sameFile(1, 5)) << "not open";
        EXPECT_FALSE(run.files.keepable(3, 2));
        EXPECT_EQ(run.files.keepable(4, 1), transfer != FileTransfer::Bytewise);
        run.files.closeAll();
    }
}

TEST(Cache, HoldsFewBytesAndReadsEachBlockOnce) {
    TempDir dir;
    FaultyFileSystem counted;
    FilesHarness run(counted);
    const std::string name = nameOf(dir / "out");
    run.files.open(name, 1);
    std::string model;
    std::mt19937 random(7);
    for (int step = 1; step <= 200'000; ++step) {
        // A wandering pattern over ten blocks, like a converter writing tile by tile.
        const auto offset = static_cast<std::size_t>((step * 37) % (10 * FileCache::BlockSize));
        const char value = static_cast<char>(random() | 1);
        run.files.put(1, static_cast<std::int32_t>(offset + 1), Bytes(1, value));
        if (model.size() <= offset) model.resize(offset + 1, 0);
        model[offset] = value;
        if (step % 4999 == 0) {
            std::string file = readFile(name);
            file.resize(model.size(), 0);
            std::size_t unwritten = 0;
            for (std::size_t i = 0; i < model.size(); ++i) unwritten += file[i] != model[i];
            EXPECT_LE(unwritten, FileCache::MaxUnwritten) << "after " << step << " puts";
        }
    }
    run.files.close(1);
    EXPECT_EQ(readFile(name), model);

    run.files.open(name, 2);
    const std::size_t readsBefore = counted.calls(FileCall::ReadAt);
    Bytes buffer = "x";
    for (std::int32_t position = 1; position <= 3 * static_cast<std::int32_t>(FileCache::BlockSize); position += 3) {
        run.files.get(2, position, buffer);
        ASSERT_EQ(buffer[0], model[static_cast<std::size_t>(position - 1)]);
    }
    EXPECT_EQ(counted.calls(FileCall::ReadAt) - readsBefore, 3u);
}

TEST(Cache, HeldBytesReachTheFileBeforeAReport) {
    TempDir dir;
    FilesHarness run;
    run.files.open(nameOf(dir / "out"), 2);
    run.files.put(2, 1, "held");
    EXPECT_EQ(run.errorOf([&] { run.fatal.raise(57); }), 57);
    EXPECT_EQ(readFile(dir / "out"), "held") << "written before the report, files still open";
    run.files.put(2, 5, "!");
    EXPECT_EQ(run.errorOf([&] { run.fatal.endRun(); }), -1);
    EXPECT_EQ(readFile(dir / "out"), "held!");
}

// The signal's flag lasts for the process, so the run goes on in a child of its own. The signal
// ends the run within a few transfers, and every byte put before it reaches the file.
TEST(Cache, ATerminationSignalEndsTheRunWithTheBytesWritten) {
    TempDir dir;
    const std::string name = nameOf(dir / "out");
    EXPECT_EXIT(
        {
            installSignalHandlers();
            FilesHarness run;
            run.files.open(name, 2);
            run.files.put(2, 1, "before");
            FilesHarness spans;  // the same puts as one span, which must stop at the same byte
            spans.files.open(name + "2", 2);
            spans.files.put(2, 1, "before");
            std::raise(SIGTERM);
            std::string accepted = "before";
            bool endedBySignal = false;
            try {
                while (accepted.size() < 100'000) {
                    run.files.put(2, static_cast<std::int32_t>(accepted.size() + 1), "+");
                    accepted += '+';
                }
            } catch (const RunEnd& end) {
                endedBySignal = end.kind == EndKind::Signal && end.signalNumber == SIGTERM;
            }
            const bool complete = readFile(name) == accepted;
            run.fatal.finish(RunEnd{EndKind::Signal, 0, SIGTERM});

            const Bytes many(100'000, '+');
            bool spanEnded = false;
            try {
                spans.files.putEach(2, 7, {many.data(), many.size()});
            } catch (const RunEnd& end) {
                spanEnded = end.kind == EndKind::Signal;
            }
            const bool sameBytes = readFile(name + "2") == accepted;
            spans.fatal.finish(RunEnd{EndKind::Signal, 0, SIGTERM});
            std::_Exit(endedBySignal && accepted.size() <= 6 + 1024 && complete && spanEnded && sameBytes ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Rows put at once only where nothing can fail: every row in a block that holds put bytes
// already. Otherwise nothing at all is put, and the caller takes the whole way.
TEST(Cache, RowsHeldArePutOnlyWhereNothingCanFail) {
    constexpr auto Block = static_cast<std::int32_t>(FileCache::BlockSize);
    TempDir dir;
    const std::string name = nameOf(dir / "out");
    const std::string rows = "aaaabbbbcccc";  // three rows of 4
    {
        FilesHarness run;
        run.files.open(name, 2);
        EXPECT_FALSE(run.files.putEachRowsHeld(2, 1, rows, 4, 10)) << "no block holds bytes yet";
        run.files.putEach(2, 1, std::span<const char>("x", 1));
        EXPECT_TRUE(run.files.putEachRowsHeld(2, 101, rows, 4, 10));
        EXPECT_FALSE(run.files.putEachRowsHeld(2, Block - 15, rows, 4, 10)) << "the last row lies in the next block";
        EXPECT_FALSE(run.files.putEachRowsHeld(2, 201, rows, 0, 10));
        run.files.close(2);
    }
    std::string expected(121 - 1, '\0');
    expected[0] = 'x';
    for (int row = 0; row < 3; ++row) expected.replace(100 + 10 * row, 4, rows.substr(4 * row, 4));
    EXPECT_EQ(readFile(name), expected);

    for (const FileTransfer transfer : {FileTransfer::Bytewise, FileTransfer::Literal}) {
        FilesHarness run(FileSystem::real(), transfer);
        run.files.open(name, 2);
        run.files.putEach(2, 1, std::span<const char>("y", 1));
        EXPECT_FALSE(run.files.putEachRowsHeld(2, 101, rows, 4, 10)) << "only through the cache";
    }
    EXPECT_EXIT(
        {
            installSignalHandlers();
            FilesHarness run;
            run.files.open(name, 2);
            run.files.putEach(2, 1, std::span<const char>("z", 1));
            std::raise(SIGTERM);
            // Not done, and not ended here: the whole way notices the signal where it would.
            const bool held = run.files.putEachRowsHeld(2, 101, rows, 4, 10);
            std::_Exit(held ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Cache, AFailingWriteBackIsReportedAtTheCallThatCausedIt) {
    TempDir dir;
    const std::string name = nameOf(dir / "out");
    {
        // The third block's first put writes back the first block, onto a full disk.
        FaultyFileSystem full;
        full.plant({.nth = 1, .only = FileCall::WriteAt, .error = ENOSPC, .times = FileFault::Always});
        FilesHarness run(full);
        run.files.open(name, 2);
        run.files.put(2, 1, "a");
        run.files.put(2, FileCache::BlockSize + 1, "b");
        const auto site = std::source_location::current();
        EXPECT_EQ(run.errorOf([&] { run.files.put(2, 2 * FileCache::BlockSize + 1, "c", site); }), 61);
        EXPECT_NE(run.sink.bytes().find("Disk full in module KALMO    at address " + FatalError::location(site)),
                  std::string::npos) << run.sink.bytes();
        EXPECT_EQ(run.errorOf([&] { run.files.put(2, 1, "x"); }), 52) << "the number was released";
        EXPECT_EQ(run.fatal.finish(RunEnd{EndKind::Error, 61, 0}).errorNumber, 61);
        EXPECT_EQ(run.sink.bytes().find("Disk full", run.sink.bytes().find("Disk full") + 1), std::string::npos)
            << "reported once";
    }
    {
        // Held at the end of the run: reported at the put that held them.
        FaultyFileSystem failing;
        failing.plant({.nth = 1, .only = FileCall::WriteAt, .shortTransfer = true});
        FilesHarness run(failing);
        run.files.open(name, 2);
        const auto site = std::source_location::current();
        run.files.put(2, 1, "ab", site);
        EXPECT_EQ(run.errorOf([&] { run.fatal.endRun(); }), 61);
        EXPECT_NE(run.sink.bytes().find("at address " + FatalError::location(site)), std::string::npos);
        EXPECT_EQ(readFile(name).substr(0, 1), "a") << "what the disk took stays";
    }
}

// Bytes put into a pipe go in turn, one call each; got back, they are the pipe's first bytes, at
// their positions.
TEST(Cache, PipesArePutInTurnAndGotAtTheirPositions) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    FaultyFileSystem counted;
    FilesHarness run(counted);
    run.files.open(nameOf(dir / "pipe"), 1);
    run.files.put(1, 900, "ab");
    run.files.put(1, 1, "c");
    EXPECT_EQ(counted.calls(FileCall::Write), 2u);
    Bytes buffer = "xy";
    run.files.get(1, 2, buffer);
    EXPECT_EQ(buffer, "bc");
    buffer = "x";
    run.files.get(1, 1, buffer);
    EXPECT_EQ(buffer, "a") << "kept";
    run.files.close(1);
}

}  // namespace
}  // namespace s2draw::test
