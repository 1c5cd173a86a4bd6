#pragma once
// A fuzz target's folder for the files it runs on, one per process, removed at exit. Memory-backed
// where the machine has it: a conversion writes up to 788 KB per input.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace s2draw::test {

class Workspace {
public:
    explicit Workspace(std::string_view target) {
        std::error_code ignored;
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(shm, ignored) && ::access(shm.c_str(), W_OK) == 0
                ? shm
                : std::filesystem::temp_directory_path();
        path_ = base / ("s2draw-" + std::string(target) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~Workspace() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace s2draw::test
