// Whole conversions with the Nth file system call made to fail, for N = 1, 2, 3 ... until no
// planted fault fires any more: once, and from then on. Each run must end with a report at one of
// the converter's own call sites (or complete), never crash, and keep in the output every byte
// that the file system took, exactly as a clean run wrote it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <tuple>
#include <set>
#include <vector>

#include "generator/ScreenFileBuilder.h"
#include "display/FrameOutput.h"
#include "files/FileCache.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"
#include "support/WholeRun.h"

namespace s2draw::test {
namespace {

// Remembers every write that the file system took for one file, as (offset, length).
class WriteRecorder final : public FileSystem {
public:
    explicit WriteRecorder(std::string path) : path_(std::move(path)) {}

    struct Taken {
        std::int64_t offset;
        std::int64_t length;
    };
    const std::vector<Taken>& taken() const { return taken_; }

    SysResult open(const std::string& path, FileAccess access, bool create) override {
        const SysResult opened = real().open(path, access, create);
        if (!opened.failed() && path == path_) watched_.insert(static_cast<int>(opened.value));
        return opened;
    }
    SysResult writeAt(int fd, std::span<const char> bytes, std::int64_t offset) override {
        const SysResult wrote = real().writeAt(fd, bytes, offset);
        if (!wrote.failed() && watched_.count(fd) && wrote.value > 0) taken_.push_back({offset, wrote.value});
        return wrote;
    }
    SysResult close(int fd) override {
        watched_.erase(fd);
        return real().close(fd);
    }
    SysResult facts(int fd, FileFacts& facts) override { return real().facts(fd, facts); }
    SysResult readAt(int fd, std::span<char> into, std::int64_t offset) override {
        return real().readAt(fd, into, offset);
    }
    SysResult read(int fd, std::span<char> into) override { return real().read(fd, into); }
    SysResult write(int fd, std::span<const char> bytes) override { return real().write(fd, bytes); }
    SysResult currentDirectory(std::string& path) override { return real().currentDirectory(path); }
    bool serialPortPresent(int port) override { return real().serialPortPresent(port); }

private:
    static FileSystem& real() { return FileSystem::real(); }
    std::string path_;
    std::set<int> watched_;
    std::vector<Taken> taken_;
};

struct Conversion {
    const char* name;
    int preview;
    int kind;        // 1: Gray8, 0: Rgb24
    bool sameFile;   // the output is the input itself
};

struct Mode {
    const char* name;
    FileFault fault;  // nth is set by the loop
    std::set<std::string> texts;
};

const Mode Modes[] = {
    {"once", {.only = {}, .error = EIO}, {"Device I/O error", "Device unavailable"}},
    {"from then on", {.only = {}, .error = EIO, .times = FileFault::Always}, {"Device I/O error", "Device unavailable"}},
    {"short writes from then on",
     {.only = FileCall::WriteAt, .shortTransfer = true, .times = FileFault::Always},
     {"Disk full"}},
};

const Conversion Conversions[] = {
    {"gray, no preview", 0, 1, false},
    {"colour, preview", 1, 0, false},
    {"gray into the input itself", 0, 1, true},
};

class FaultLoop : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    FaultLoop() : input_(randomScreenFile(11, 40'000).bytes()) {}

    std::filesystem::path inputPath() const { return dir_ / "IN.S2D"; }
    std::filesystem::path outputPath(const Conversion& c) const {
        return c.sameFile ? inputPath() : dir_ / "OUT.RAW";
    }

    // A fresh input, no output, and one run through the given file system.
    WholeRunResult run(const Conversion& c, FileSystem& fileSystem,
                       FileTransfer transfer = FileTransfer::Cached) {
        std::filesystem::remove(dir_ / "OUT.RAW");
        writeFile(inputPath(), input_);
        WholeRunSetup setup;
        setup.answers = answersFor(inputPath().string(), outputPath(c).string(), c.preview, c.kind);
        setup.fileSystem = &fileSystem;
        setup.transfer = transfer;
        return runWhole(std::move(setup));
    }

    std::string cleanOutput(const Conversion& c) {
        const WholeRunResult clean = run(c, FileSystem::real());
        EXPECT_EQ(clean.end.kind, EndKind::Normal) << c.name << clean.dialogue;
        return readFile(outputPath(c));
    }

    // The location of each of the converter's call sites that reaches the file system, found by
    // failing it alone in a run whose every transfer is its own call.
    const std::map<std::string, std::string>& converterSites() {
        static const std::map<std::string, std::string> found = findConverterSites();
        return found;
    }

    std::map<std::string, std::string> findConverterSites() {
        struct Site {
            const char* name;
            Conversion conversion;
            FileFault fault;
        };
        const Conversion gray = Conversions[0];
        const Conversion colour = Conversions[1];
        // Literal reads: the signature (1), the seven header bytes (2 ... 8), then the palette's
        // 512 colour bytes with the preview, then per tile a map word (2) and its pattern (64).
        const Site sites[] = {
            {"input open", gray, {.nth = 1, .only = FileCall::Open}},
            {"signature", gray, {.nth = 1, .only = FileCall::ReadAt}},
            {"places", gray, {.nth = 2, .only = FileCall::ReadAt}},
            {"output open", gray, {.nth = 2, .only = FileCall::Open}},
            {"palette colour", colour, {.nth = 9, .only = FileCall::ReadAt}},
            {"map entry", gray, {.nth = 9, .only = FileCall::ReadAt}},
            {"pattern", gray, {.nth = 11, .only = FileCall::ReadAt}},
            {"pixel colour", {"", 0, 0, false}, {.nth = 75, .only = FileCall::ReadAt}},
            {"pixel", gray, {.nth = 1, .only = FileCall::WriteAt}},
            {"input close", gray, {.nth = 1, .only = FileCall::Close}},
            {"output close", gray, {.nth = 2, .only = FileCall::Close}},
        };
        std::map<std::string, std::string> locations;
        std::set<std::string> distinct;
        for (const Site& site : sites) {
            FaultyFileSystem faulty;
            faulty.plant(site.fault);
            const bool transfer = site.fault.only == FileCall::ReadAt || site.fault.only == FileCall::WriteAt;
            const WholeRunResult result =
                run(site.conversion, faulty, transfer ? FileTransfer::Literal : FileTransfer::Cached);
            const std::string report = reportLine(result.dialogue);
            EXPECT_EQ(result.end.kind, EndKind::Error) << site.name << result.dialogue;
            locations[site.name] = report.substr(report.size() - std::min<std::size_t>(9, report.size()));
            distinct.insert(locations[site.name]);
        }
        // writePixel reads the pixel's colour and writes its bytes: one call site, one location.
        EXPECT_EQ(locations["pixel colour"], locations["pixel"]);
        EXPECT_EQ(distinct.size(), std::size(sites) - 1) << "every call site has a location of its own";
        return locations;
    }

    TempDir dir_;
    Bytes input_;
};

std::vector<std::string> reportLines(std::string_view dialogue) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < dialogue.size()) {
        const auto end = dialogue.find("\r\n", start);
        const std::string_view line = dialogue.substr(start, end == std::string_view::npos ? end : end - start);
        if (line.find(" in module KALMO    at address ") != std::string_view::npos) lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    return lines;
}

// The dots printed after the last question, one for each row of tiles done.
long rowsShown(std::string_view dialogue) {
    constexpr std::string_view LastQuestion = ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :";
    const auto asked = dialogue.find(LastQuestion);
    if (asked == std::string_view::npos) return 0;
    const auto answered = dialogue.find("\r\n", asked);
    if (answered == std::string_view::npos) return 0;
    const std::string_view after = dialogue.substr(answered + 2);
    return static_cast<long>(std::min(after.find_first_not_of('.'), after.size()));
}

TEST_P(FaultLoop, EveryFailingCallEndsWithAReportAtTheConverterAndKeepsWhatWasTaken) {
    std::set<std::string> siteLocations;
    std::set<std::string> endSequenceLocations;  // of the closes that fail after the first report
    for (const auto& [name, location] : converterSites()) siteLocations.insert(location);
    const Conversion& c = Conversions[std::get<0>(GetParam())];
    const Mode& mode = Modes[std::get<1>(GetParam())];

    const std::string clean = cleanOutput(c);
    // Every call up to 60, and past that an even sample of 20 more, so that a run of thousands
    // of calls (the input written over by its own output) stays quick.
    FaultyFileSystem counter;
    counter.plant({.only = mode.fault.only});
    run(c, counter);
    const std::size_t calls = mode.fault.only ? counter.calls(*mode.fault.only) : counter.calls();
    const std::size_t stride = calls <= 60 ? 1 : (calls + 19) / 20;
    std::size_t n = 1;
    for (;; n = n < 60 ? n + 1 : n + stride) {
        SCOPED_TRACE(std::string(c.name) + ", " + mode.name + ", call " + std::to_string(n));
        WriteRecorder recorder(outputPath(c).string());
        FaultyFileSystem faulty(recorder);
        FileFault fault = mode.fault;
        fault.nth = n;
        faulty.plant(fault);
        const WholeRunResult result = run(c, faulty);
        if (!faulty.fired()) {
            EXPECT_EQ(result.end.kind, EndKind::Normal) << result.dialogue;
            EXPECT_TRUE(readFile(outputPath(c)) == clean);
            break;
        }

        ASSERT_EQ(result.end.kind, EndKind::Error) << "a failure reported as success\n" << result.dialogue;
        const std::vector<std::string> reports = reportLines(result.dialogue);
        ASSERT_FALSE(reports.empty()) << result.dialogue;
        const std::string& first = reports.front();
        const std::string text = first.substr(0, first.find(" in module "));
        EXPECT_TRUE(mode.texts.count(text)) << first;
        EXPECT_TRUE(siteLocations.count(first.substr(first.size() - 9))) << first;
        if (fault.times == 1) {
            EXPECT_EQ(reports.size(), 1u) << result.dialogue;
        }
        for (std::size_t later = 1; later < reports.size(); ++later) {
            endSequenceLocations.insert(reports[later].substr(reports[later].size() - 9));
        }

        // Every byte that the file system took is there, as the clean run wrote it, and
        // the file grew no further than those writes.
        const std::string output = readFile(outputPath(c));
        std::int64_t reach = c.sameFile ? static_cast<std::int64_t>(input_.size()) : 0;
        for (const auto& [offset, length] : recorder.taken()) {
            reach = std::max(reach, offset + length);
            ASSERT_LE(offset + length, static_cast<std::int64_t>(output.size()));
            EXPECT_TRUE(output.compare(static_cast<std::size_t>(offset), static_cast<std::size_t>(length),
                                       clean, static_cast<std::size_t>(offset),
                                       static_cast<std::size_t>(length)) == 0)
                << "bytes at " << offset;
        }
        if (std::filesystem::exists(outputPath(c))) {
            EXPECT_EQ(static_cast<std::int64_t>(output.size()), reach);
        }

        // Of the rows of tiles that the dialogue shows as done, a passing fault may lose only the
        // one write that it struck; a lasting one, what the cache held when it struck.
        if (c.preview == 0 && !c.sameFile) {
            const long rows = rowsShown(result.dialogue);
            std::vector<bool> covered(static_cast<std::size_t>(512 + 4096 * std::max<long>(rows, 0)));
            for (const auto& [offset, length] : recorder.taken()) {
                for (std::int64_t o = offset; o < offset + length && o < static_cast<std::int64_t>(covered.size()); ++o) {
                    covered[static_cast<std::size_t>(o)] = true;
                }
            }
            const auto missing = std::count(covered.begin() + 512, covered.end(), false);
            const std::size_t loss = fault.times == 1 ? FileCache::BlockSize : FileCache::MaxUnwritten;
            EXPECT_LE(static_cast<std::size_t>(missing), loss) << rows << " rows shown";
        }
    }
    EXPECT_GT(n, calls) << c.name << ", " << mode.name << ": the loop went past every call";
    // A file that fails to close in the end sequence is reported there, at one place of its own.
    EXPECT_LE(endSequenceLocations.size(), 1u);
}

std::string caseName(const ::testing::TestParamInfo<FaultLoop::ParamType>& param) {
    static const char* const conversionNames[] = {"Gray", "ColourPreview", "GrayIntoItsInput"};
    static const char* const modeNames[] = {"Once", "FromThenOn", "ShortWrites"};
    return std::string(conversionNames[std::get<0>(param.param)]) + modeNames[std::get<1>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(ConversionsAndFaults, FaultLoop,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(Conversions))),
                                            ::testing::Range(0, static_cast<int>(std::size(Modes)))),
                         caseName);

// The walk's spans (patterns, tiles, map and colour words, each colour kept after its first read
// while the output is another file) against the same walk made of one-byte transfers through the
// cache (Bytewise). Both make the same file system calls, so a fault at any one call must end
// both alike: the same dialogue with its reports, the same end, the same bytes in the output.
struct SpanConversion {
    const char* name;
    int preview;
    int kind;  // 1: Gray8, 0: Rgb24
    enum class Output { Separate, TheInput, AHardLink } output;
    bool straddling;  // the input of straddlingScreenFile, else one whose image area it covers
};

const SpanConversion SpanConversions[] = {
    {"gray", 0, 1, SpanConversion::Output::Separate, true},
    {"colour, colours kept", 0, 0, SpanConversion::Output::Separate, true},
    {"colour into a hard link of the input", 0, 0, SpanConversion::Output::AHardLink, false},
    {"gray into the input itself", 0, 1, SpanConversion::Output::TheInput, false},
    {"gray into the input itself, preview", 1, 1, SpanConversion::Output::TheInput, false},
    {"gray, preview", 1, 1, SpanConversion::Output::Separate, true},
    {"colour, colours kept, preview", 1, 0, SpanConversion::Output::Separate, true},
};

// The frame that a report's end step draws before the report: the preview as the failure left it.
class SettledFrameOutput final : public FrameOutput {
public:
    explicit SettledFrameOutput(std::shared_ptr<std::optional<Frame>> settled) : settled_(std::move(settled)) {}
    bool open() override { return true; }
    void draw(const Frame& frame) override { last_ = frame; }
    void settle() override { *settled_ = last_; }
    void close() override {}

private:
    Frame last_;
    std::shared_ptr<std::optional<Frame>> settled_;
};

// The colour table straddles the first block boundary and the patterns lie before it, so the
// first colour past the boundary is read mid-tile, with pixels of the tile still to be written
// before it: a colour read moved before them would change what a failing read leaves behind.
Bytes straddlingScreenFile() {
    ScreenLayout layout;
    layout.colorField = static_cast<std::uint32_t>(FileCache::BlockSize) - 16 - 256;
    ScreenFileBuilder builder(layout);
    std::mt19937 random(5);
    for (int y = 0; y < MapTiles; ++y) {
        for (int x = 0; x < MapTiles; ++x) builder.setMapEntry(x, y, static_cast<MapEntry>(random() % 700));
    }
    Bytes patterns(PatternUnit * 700 + PatternBytes, '\0');
    for (char& byte : patterns) byte = static_cast<char>(random());
    builder.place(builder.patternOffset(0), patterns);
    TilePattern first{};
    first[5] = 200;  // in the table's second block
    builder.setMapEntry(0, 0, 0);
    builder.setPattern(0, first);
    for (int index = 0; index < 256; ++index) {
        builder.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(random()));
    }
    return builder.bytes();
}

struct SpanOutcome {
    std::string dialogue;
    RunEnd end;
    std::string output;
    bool fired = false;
    std::optional<Frame> settled;  // none: the run drew no frame before a report
};

class SpanFaultLoop : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    SpanOutcome run(const SpanConversion& c, const FileFault& fault, FileTransfer transfer) {
        const std::filesystem::path input = dir_ / "IN.S2D";
        std::filesystem::path output = dir_ / "OUT.RAW";
        std::filesystem::remove(output);
        writeFile(input, c.straddling ? straddling_ : covering_);
        if (c.output == SpanConversion::Output::TheInput) output = input;
        if (c.output == SpanConversion::Output::AHardLink) std::filesystem::create_hard_link(input, output);
        FaultyFileSystem faulty;
        faulty.plant(fault);
        WholeRunSetup setup;
        setup.answers = answersFor(input.string(), output.string(), c.preview, c.kind);
        setup.fileSystem = &faulty;
        setup.transfer = transfer;
        const auto settled = std::make_shared<std::optional<Frame>>();
        setup.display = std::make_unique<SettledFrameOutput>(settled);
        const WholeRunResult result = runWhole(std::move(setup));
        return {result.dialogue, result.end, readFile(output), faulty.fired(), *settled};
    }

    TempDir dir_;
    Bytes straddling_ = straddlingScreenFile();
    // Its blocks are read before the image is written over them, as the held ones are written back.
    Bytes covering_ = randomScreenFile(11, 300 * 1024).bytes();
};

TEST_P(SpanFaultLoop, AFailingCallEndsTheSpansAsItEndsTheOneByteTransfers) {
    const SpanConversion& c = SpanConversions[std::get<0>(GetParam())];
    const Mode& mode = Modes[std::get<1>(GetParam())];
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(std::string(c.name) + ", " + mode.name + ", call " + std::to_string(n));
        FileFault fault = mode.fault;
        fault.nth = n;
        const SpanOutcome spans = run(c, fault, FileTransfer::Cached);
        const SpanOutcome bytewise = run(c, fault, FileTransfer::Bytewise);
        ASSERT_EQ(spans.fired, bytewise.fired);
        EXPECT_EQ(spans.dialogue, bytewise.dialogue);
        EXPECT_EQ(spans.end.kind, bytewise.end.kind);
        EXPECT_EQ(spans.end.errorNumber, bytewise.end.errorNumber);
        EXPECT_TRUE(spans.output == bytewise.output) << "the output differs";
        // With the preview on, each pixel shows before it is written: the failing one and those
        // before it, no more.
        ASSERT_EQ(spans.settled.has_value(), bytewise.settled.has_value());
        if (spans.settled) {
            EXPECT_TRUE(spans.settled->pixels == bytewise.settled->pixels) << "the preview differs";
        }
        if (!spans.fired || ::testing::Test::HasFailure()) break;
        // Past the first hundred calls, every seventh: the writes of a whole image are thousands.
        if (n >= 100) n += 6;
    }
}

std::string spanCaseName(const ::testing::TestParamInfo<SpanFaultLoop::ParamType>& param) {
    static const char* const conversionNames[] = {"Gray", "ColourKept", "ColourIntoAHardLink", "GrayIntoItsInput",
                                                     "GrayIntoItsInputPreview", "GrayPreview", "ColourKeptPreview"};
    static const char* const modeNames[] = {"Once", "FromThenOn", "ShortWrites"};
    return std::string(conversionNames[std::get<0>(param.param)]) + modeNames[std::get<1>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(ConversionsAndFaults, SpanFaultLoop,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(SpanConversions))),
                                            ::testing::Range(0, static_cast<int>(std::size(Modes)))),
                         spanCaseName);

}  // namespace
}  // namespace s2draw::test
