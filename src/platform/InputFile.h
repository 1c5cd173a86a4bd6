#pragma once
// A command's input file, by its Linux name: opened for reading only, never created, and read from
// its start. Failures are errno values as the calls gave them; the command words them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace s2draw {

class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int error() const { return error_; }  // of opening: 0 when the file is open
    // The size that the file system gives (for a pipe or device: 0).
    std::uint64_t size() const { return size_; }

    // Makes into hold the file's first bytes, up to limit of them (fewer at the end of the file):
    // only the bytes past what it holds already are read. 0, or the errno of a failing read.
    int readUpTo(std::vector<std::uint8_t>& into, std::size_t limit);

private:
    int fd_ = -1;
    int error_ = 0;
    std::uint64_t size_ = 0;
    bool ended_ = false;
};

}  // namespace s2draw
