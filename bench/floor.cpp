// The floor of a whole run: the same output file from the same input, made with one read of the
// input and one write of the image, and nothing else. wholerun.sh compares s2draw with it.
//
//   bench_floor INPUT OUTPUT KIND      KIND 1 writes Gray8, anything else Rgb24
//
// Like s2draw it never truncates the output and leaves the leading area to the file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

int fail(const char* what) {
    std::perror(what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_floor INPUT OUTPUT KIND\n");
        return 2;
    }
    const bool gray = std::string_view(argv[3]) == "1";

    const int in = ::open(argv[1], O_RDONLY);
    if (in < 0) return fail(argv[1]);
    struct stat status {};
    if (::fstat(in, &status) != 0) return fail(argv[1]);
    std::vector<unsigned char> file(static_cast<std::size_t>(status.st_size));
    if (::read(in, file.data(), file.size()) != static_cast<ssize_t>(file.size())) return fail(argv[1]);
    ::close(in);

    const auto at = [&file](std::size_t offset) -> unsigned { return offset < file.size() ? file[offset] : 0u; };
    const auto word = [&at](std::size_t offset) { return at(offset) * 256u + at(offset + 1); };
    const std::size_t patterns = at(49) + 256u * at(50) + 52u;
    const std::size_t map = at(33) + 256u * at(34) + 36u;
    const std::uint32_t colorField = (at(65) << 16) | (at(66) << 8) | at(67);
    const std::size_t colors = static_cast<std::size_t>(static_cast<float>(colorField + 17u)) - 1u;

    const std::size_t lead = gray ? 512 : 1538;
    const std::size_t pixelBytes = gray ? 1 : 3;
    std::vector<unsigned char> image(pixelBytes * 512 * 512);
    for (std::size_t tile = 0; tile < 64 * 64; ++tile) {
        const std::size_t pattern = patterns + 32u * word(map + 2 * tile);
        for (std::size_t i = 0; i < 64; ++i) {
            const std::size_t x = 8 * (tile % 64) + i % 8;
            const std::size_t y = 8 * (tile / 64) + i / 8;
            const unsigned index = at(pattern + i);
            unsigned char* pixel = &image[pixelBytes * (512 * y + x)];
            if (gray) {
                pixel[0] = static_cast<unsigned char>(index);
                continue;
            }
            const unsigned color = word(colors + 2 * index);
            pixel[0] = static_cast<unsigned char>(8 * (color & 31));
            pixel[1] = static_cast<unsigned char>(8 * ((color >> 5) & 31));
            pixel[2] = static_cast<unsigned char>(8 * ((color >> 10) & 31));
        }
    }

    const int out = ::open(argv[2], O_WRONLY | O_CREAT, 0666);
    if (out < 0) return fail(argv[2]);
    if (::pwrite(out, image.data(), image.size(), static_cast<off_t>(lead)) != static_cast<ssize_t>(image.size())) {
        return fail(argv[2]);
    }
    if (::close(out) != 0) return fail(argv[2]);
    return 0;
}
