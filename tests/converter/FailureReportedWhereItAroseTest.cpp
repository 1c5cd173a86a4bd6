// Failures that arise away from the call that shows them, reported where the user can place them:
// a disk that fills while bytes are held in the cache shows "Disk full" within the row of tiles
// that filled it, as a run without the cache does; the preview's drawing thread running out of
// memory ends the run with "Out of memory" and the display put back.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

#include "base/ErrorNumber.h"
#include "generator/ScreenFileBuilder.h"
#include "support/TempDir.h"
#include "support/WholeRun.h"

namespace s2draw::test {
namespace {

constexpr std::string_view LastQuestion = ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :";

// The machine's file system on a disk that takes no byte at or past `capacity` of any file: a
// write that crosses it is taken in part, as a full disk takes it.
class SmallDisk final : public FileSystem {
public:
    explicit SmallDisk(std::int64_t capacity) : capacity_(capacity) {}

    SysResult writeAt(int fd, std::span<const char> bytes, std::int64_t offset) override {
        if (offset >= capacity_) return {0, ENOSPC};
        const auto fits = static_cast<std::size_t>(std::min<std::int64_t>(capacity_ - offset, std::ssize(bytes)));
        return real().writeAt(fd, bytes.first(fits), offset);
    }
    SysResult open(const std::string& path, FileAccess access, bool create) override {
        return real().open(path, access, create);
    }
    SysResult facts(int fd, FileFacts& facts) override { return real().facts(fd, facts); }
    SysResult readAt(int fd, std::span<char> into, std::int64_t offset) override {
        return real().readAt(fd, into, offset);
    }
    SysResult read(int fd, std::span<char> into) override { return real().read(fd, into); }
    SysResult write(int fd, std::span<const char> bytes) override { return real().write(fd, bytes); }
    SysResult close(int fd) override { return real().close(fd); }
    SysResult currentDirectory(std::string& path) override { return real().currentDirectory(path); }
    bool serialPortPresent(int port) override { return real().serialPortPresent(port); }

private:
    static FileSystem& real() { return FileSystem::real(); }
    std::int64_t capacity_;
};

// The dots between the last answer and the report.
int dotsBeforeTheReport(const std::string& dialogue) {
    const auto question = dialogue.find(LastQuestion);
    const auto dotsFrom = dialogue.find("\r\n", question) + 2;
    const auto report = dialogue.find("\r\nDisk full in module KALMO", dotsFrom);
    if (question == std::string::npos || report == std::string::npos) return -1;
    const std::string dots = dialogue.substr(dotsFrom, report - dotsFrom);
    return dots.find_first_not_of('.') == std::string::npos ? static_cast<int>(dots.size()) : -1;
}

TEST(FailureReportedWhereItArose, ADiskFullShowsAfterTheDotsOfTheRowsThatFitted) {
    TempDir dir;
    writeFile(dir / "IN.S2D", randomScreenFile(5, 20'000).bytes());
    struct Case {
        const char* name;
        int kind;
        std::int64_t capacity;
        int rowsThatFit;
    };
    constexpr std::int64_t GrayRow = 8 * 512;
    constexpr std::int64_t ColourRow = 8 * 512 * 3;
    const Case cases[] = {
        {"gray, inside a row", 1, 512 + GrayRow * 5 + 100, 5},
        {"gray, at the end of a row", 1, 512 + GrayRow * 20, 20},
        {"gray, past the cache's holding", 1, 512 + GrayRow * 40 + 7, 40},
        {"colour, inside a row", 0, 1538 + ColourRow * 7 + 5000, 7},
    };
    for (const Case& c : cases) {
        for (const FileTransfer transfer : {FileTransfer::Literal, FileTransfer::Cached}) {
            SCOPED_TRACE(std::string(c.name) + (transfer == FileTransfer::Cached ? ", cached" : ", literal"));
            std::filesystem::remove(dir / "OUT.RAW");
            SmallDisk disk(c.capacity);
            WholeRunSetup setup;
            setup.answers = answersFor((dir / "IN.S2D").string(), (dir / "OUT.RAW").string(), 0, c.kind);
            setup.fileSystem = &disk;
            setup.transfer = transfer;
            const WholeRunResult result = runWhole(std::move(setup));
            EXPECT_EQ(result.end.errorNumber, error::DiskFull);
            EXPECT_EQ(dotsBeforeTheReport(result.dialogue), c.rowsThatFit) << result.dialogue;
            EXPECT_LE(readFile(dir / "OUT.RAW").size(), static_cast<std::size_t>(c.capacity));
        }
    }
}

// A display whose frames cannot be made off the thread that opened it: no memory is left there.
struct DisplayRecord {
    std::atomic<int> framesRefused{0};
    std::atomic<bool> closed{false};
};

class MemorylessDisplay final : public FrameOutput {
public:
    explicit MemorylessDisplay(DisplayRecord& record) : record_(record) {}

    bool open() override {
        opener_ = std::this_thread::get_id();
        return true;
    }
    void draw(const Frame&) override {
        if (std::this_thread::get_id() == opener_) return;
        ++record_.framesRefused;
        throw std::bad_alloc();
    }
    bool needsRedraw() override { return true; }
    void close() override { record_.closed = true; }

private:
    DisplayRecord& record_;
    std::thread::id opener_;
};

TEST(FailureReportedWhereItArose, OutOfMemoryOnTheDrawingThreadIsReportedWithTheDisplayPutBack) {
    TempDir dir;
    writeFile(dir / "IN.S2D", randomScreenFile(9, 20'000).bytes());
    DisplayRecord record;
    WholeRunSetup setup;
    setup.answers = answersFor((dir / "IN.S2D").string(), (dir / "OUT.RAW").string(), 1, 0);
    setup.display = std::make_unique<MemorylessDisplay>(record);
    setup.transfer = FileTransfer::Literal;  // a walk long enough for the drawing thread to draw
    const WholeRunResult result = runWhole(std::move(setup));
    ASSERT_GT(record.framesRefused.load(), 0) << "the drawing thread tried to draw during the walk";
    EXPECT_EQ(result.end.kind, EndKind::Error);
    EXPECT_EQ(result.end.errorNumber, error::OutOfMemory);
    EXPECT_EQ(reportLine(result.dialogue).rfind("Out of memory in module KALMO    at address ", 0), 0u)
        << result.dialogue;
    EXPECT_EQ(record.framesRefused.load(), 1) << "the thread stopped drawing";
    EXPECT_TRUE(record.closed) << "the text screen is back";
}

}  // namespace
}  // namespace s2draw::test
