// The transfers of one colour conversion through BinaryFile alone: for each of the 4,096 tiles a
// two-byte map word and a 64-byte pattern, then for each pixel its two-byte colour and three
// one-byte puts. About 1.6 million one-byte transfers, through the cache and literally.
//
//   bench_binaryfile [cached|literal|both] [folder] [runs] [compact|spread]
//
// The compact input keeps its 4,096 patterns together (256 KiB); the spread one points each tile
// at a pattern anywhere in the 2 MiB that map words can reach, the worst case for reading.
//
// Prints the best wall time of runs conversions (default 20 cached, 3 literal) and the file system
// calls of one; "both" also checks that the two outputs are equal and prints how many times
// faster the cache is. bench/binaryfile.sh adds the system calls of the whole process.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "console/ConsoleOut.h"
#include "files/BinaryFile.h"
#include "base/FatalError.h"

using namespace s2draw;

namespace {

constexpr std::int32_t MapPosition = 1025;      // 1-based, 4,096 words
constexpr std::int32_t ColorPosition = 9217;    // 256 words
constexpr std::int32_t PatternBase = 10240;     // 0-based, 64 bytes per tile

class Discard final : public ByteSink {
public:
    void write(std::string_view) override {}
};

// Counts the calls that reach the real file system.
class CountingFileSystem final : public FileSystem {
public:
    std::size_t calls = 0;
    FileSystem& real = FileSystem::real();
    SysResult open(const std::string& p, FileAccess a, bool c) override { return ++calls, real.open(p, a, c); }
    SysResult facts(int fd, FileFacts& f) override { return ++calls, real.facts(fd, f); }
    SysResult readAt(int fd, std::span<char> i, std::int64_t o) override { return ++calls, real.readAt(fd, i, o); }
    SysResult writeAt(int fd, std::span<const char> b, std::int64_t o) override { return ++calls, real.writeAt(fd, b, o); }
    SysResult read(int fd, std::span<char> i) override { return ++calls, real.read(fd, i); }
    SysResult write(int fd, std::span<const char> b) override { return ++calls, real.write(fd, b); }
    SysResult close(int fd) override { return ++calls, real.close(fd); }
    SysResult currentDirectory(std::string& p) override { return ++calls, real.currentDirectory(p); }
    bool serialPortPresent(int port) override { return ++calls, real.serialPortPresent(port); }
};

void makeInput(const std::string& name, bool spread) {
    std::string bytes(PatternBase + (spread ? 65536 * 32 + 32 : 4096 * 64), 0);
    for (int tile = 0; tile < 4096; ++tile) {
        // Map words count in units of 32 bytes.
        const int word = spread ? (tile * 40503 + 12345) % 65536 : 2 * tile;
        bytes[static_cast<std::size_t>(MapPosition - 1 + 2 * tile)] = static_cast<char>(word >> 8);
        bytes[static_cast<std::size_t>(MapPosition + 2 * tile)] = static_cast<char>(word & 0xFF);
    }
    for (std::size_t i = PatternBase; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 256);
    for (int c = 0; c < 512; ++c) bytes[static_cast<std::size_t>(ColorPosition - 1 + c)] = static_cast<char>(c * 7);
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

unsigned byteOf(BinaryFile& files, int number, std::int32_t position, Bytes& one) {
    files.get(number, position, one);
    return static_cast<unsigned char>(one[0]);
}

struct Outcome {
    double milliseconds;
    std::size_t calls;
};

Outcome convert(FileTransfer transfer, const std::string& input, const std::string& output) {
    std::remove(output.c_str());
    Discard discard;
    ConsoleOut console(ConsoleOut::Setup::redirectedTo(discard));
    FatalError fatal(console);
    CountingFileSystem counting;
    BinaryFile files(fatal, counting, transfer);

    const auto start = std::chrono::steady_clock::now();
    try {
        files.open(input, 1);
        files.open(output, 2);
        Bytes one(1, '\0');
        Bytes pattern(1, '\0');
        std::int32_t mapCursor = MapPosition;
        for (int tile = 0; tile < 4096; ++tile) {
            const unsigned word = byteOf(files, 1, mapCursor, one) * 256 + byteOf(files, 1, mapCursor + 1, one);
            mapCursor += 2;
            unsigned char cell[64];
            for (int z = 1; z <= 64; ++z) {
                cell[z - 1] = static_cast<unsigned char>(byteOf(files, 1, PatternBase + 32 * static_cast<std::int32_t>(word) + z, pattern));
            }
            for (int pixel = 0; pixel < 64; ++pixel) {
                const int x1 = (tile % 64) * 8 + pixel % 8 + 1;
                const int y1 = (tile / 64) * 8 + pixel / 8 + 1;
                const std::int32_t colorAt = ColorPosition + 2 * cell[pixel];
                const unsigned color = byteOf(files, 1, colorAt, one) * 256 + byteOf(files, 1, colorAt + 1, one);
                const std::int32_t red = 3 * (x1 + 512 * y1);
                files.put(2, red, Bytes(1, static_cast<char>(8 * (color & 31))));
                files.put(2, red + 1, Bytes(1, static_cast<char>(8 * ((color >> 5) & 31))));
                files.put(2, red + 2, Bytes(1, static_cast<char>(8 * ((color >> 10) & 31))));
            }
        }
        files.close(1);
        files.close(2);
    } catch (const RunEnd& end) {
        std::fprintf(stderr, "the conversion ended with error %d\n", end.errorNumber);
        std::exit(1);
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return {took.count(), counting.calls};
}

std::string contentOf(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string way = argc > 1 ? argv[1] : "both";
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const bool spread = argc > 4 && std::string(argv[4]) == "spread";
    const std::string input = folder + "/bench-input.s2d";
    makeInput(input, spread);
    std::printf("%s input\n", spread ? "spread" : "compact");

    const int runs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;  // 0: the default
    auto best = [&](FileTransfer transfer, const std::string& output, int count) {
        Outcome outcome = convert(transfer, input, output);
        for (int run = 1; run < count; ++run) {
            outcome.milliseconds = std::min(outcome.milliseconds, convert(transfer, input, output).milliseconds);
        }
        return outcome;
    };
    Outcome cached{}, literal{};
    if (way == "cached" || way == "both") {
        const int count = runs ? runs : 20;
        cached = best(FileTransfer::Cached, folder + "/bench-cached.raw", count);
        std::printf("cached:  %10.3f ms (best of %d)  %8zu file system calls\n", cached.milliseconds, count,
                    cached.calls);
    }
    if (way == "literal" || way == "both") {
        const int count = runs ? runs : 3;
        literal = best(FileTransfer::Literal, folder + "/bench-literal.raw", count);
        std::printf("literal: %10.3f ms (best of %d)  %8zu file system calls\n", literal.milliseconds, count,
                    literal.calls);
    }
    if (way == "both") {
        const bool same = contentOf(folder + "/bench-cached.raw") == contentOf(folder + "/bench-literal.raw");
        std::printf("outputs %s; the cache is %.0f times faster\n", same ? "equal" : "DIFFER",
                    literal.milliseconds / cached.milliseconds);
        if (!same) return 1;
    }
    return 0;
}
