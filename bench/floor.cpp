// The floor of a whole run: the same output file from the same input, made with nothing but the
// input bytes that the conversion needs and one write of the image. wholerun.sh compares s2draw
// with it.
//
//   bench_floor INPUT OUTPUT KIND [read]      KIND 1 writes Gray8, anything else Rgb24
//
// The input is mapped, not read: the system brings in only the pages that hold the header, the
// map, the patterns that the map addresses and the colour table, and nothing is copied. With
// "read" it is read instead, each of those areas with a positioned read of its own (a pattern per
// tile), into buffers no larger than the areas. Like s2draw it never truncates the output and
// leaves the leading area to the file system.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

int fail(const char* what) {
    std::perror(what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && (argc != 5 || std::string_view(argv[4]) != "read")) {
        std::fprintf(stderr, "usage: bench_floor INPUT OUTPUT KIND [read]\n");
        return 2;
    }
    const bool gray = std::string_view(argv[3]) == "1";
    const bool reading = argc == 5;

    const int in = ::open(argv[1], O_RDONLY);
    if (in < 0) return fail(argv[1]);
    struct stat status {};
    if (::fstat(in, &status) != 0) return fail(argv[1]);
    const auto size = static_cast<std::size_t>(status.st_size);
    const unsigned char* file = nullptr;
    if (size > 0 && !reading) {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, in, 0);
        if (mapped == MAP_FAILED) return fail(argv[1]);
        file = static_cast<const unsigned char*>(mapped);
    }

    // Reads count bytes at offset into to; bytes past the end read as 0.
    const auto readAt = [in, file, size](std::size_t offset, std::size_t count, unsigned char* to) {
        std::size_t got = 0;
        if (file) {
            got = offset < size ? std::min(count, size - offset) : 0;
            std::memcpy(to, file + offset, got);
        } else {
            const ssize_t read = ::pread(in, to, count, static_cast<off_t>(offset));
            got = read > 0 ? static_cast<std::size_t>(read) : 0;
        }
        std::memset(to + got, 0, count - got);
    };
    unsigned char header[68];
    readAt(0, sizeof header, header);
    const std::size_t patterns = header[49] + 256u * header[50] + 52u;
    const std::size_t mapStart = header[33] + 256u * header[34] + 36u;
    const std::uint32_t colorField = (header[65] << 16) | (header[66] << 8) | header[67];
    const std::size_t colors = static_cast<std::size_t>(static_cast<float>(colorField + 17u)) - 1u;
    unsigned char map[2 * 64 * 64];
    readAt(mapStart, sizeof map, map);
    unsigned char table[2 * 256];
    if (!gray) readAt(colors, sizeof table, table);

    const std::size_t lead = gray ? 512 : 1538;
    const std::size_t pixelBytes = gray ? 1 : 3;
    const std::size_t imageSize = pixelBytes * 512 * 512;
    const auto image = std::make_unique_for_overwrite<unsigned char[]>(imageSize);  // every byte is set below
    unsigned char rgb[256][3];
    for (unsigned index = 0; index < 256 && !gray; ++index) {
        const unsigned color = table[2 * index] * 256u + table[2 * index + 1];
        rgb[index][0] = static_cast<unsigned char>(8 * (color & 31));
        rgb[index][1] = static_cast<unsigned char>(8 * ((color >> 5) & 31));
        rgb[index][2] = static_cast<unsigned char>(8 * ((color >> 10) & 31));
    }
    unsigned char pattern[64];
    for (std::size_t tile = 0; tile < 64 * 64; ++tile) {
        const std::size_t start = patterns + 32u * (map[2 * tile] * 256u + map[2 * tile + 1]);
        if (file && start + 64 <= size) {
            std::memcpy(pattern, file + start, 64);
        } else {
            readAt(start, 64, pattern);
        }
        const std::size_t x = 8 * (tile % 64);
        const std::size_t top = 8 * (tile / 64);
        for (std::size_t row = 0; row < 8; ++row) {
            unsigned char* pixel = &image[pixelBytes * (512 * (top + row) + x)];
            const unsigned char* indices = pattern + 8 * row;
            if (gray) {
                std::memcpy(pixel, indices, 8);
                continue;
            }
            for (std::size_t i = 0; i < 8; ++i, pixel += 3) std::memcpy(pixel, rgb[indices[i]], 3);
        }
    }

    ::close(in);

    const int out = ::open(argv[2], O_WRONLY | O_CREAT, 0666);
    if (out < 0) return fail(argv[2]);
    if (::pwrite(out, image.get(), imageSize, static_cast<off_t>(lead)) != static_cast<ssize_t>(imageSize)) {
        return fail(argv[2]);
    }
    if (::close(out) != 0) return fail(argv[2]);
    return 0;
}
