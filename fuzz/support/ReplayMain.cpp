// Replays saved fuzz inputs without libFuzzer, so that every compiler runs them under ctest.
// Arguments are files or folders of inputs; each input is fed once to LLVMFuzzerTestOneInput.
// A missing argument, or no input at all, fails the replay.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    replay(entry.path());
                    ++count;
                }
            }
        } else if (std::filesystem::exists(path)) {
            replay(path);
            ++count;
        } else {
            std::fprintf(stderr, "%s: no such file or folder of saved inputs\n", argv[i]);
            return 1;
        }
    }
    std::printf("replayed %d inputs\n", count);
    // Saved inputs that are gone would otherwise pass without a word.
    return count > 0 ? 0 : 1;
}
