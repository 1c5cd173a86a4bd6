#pragma once
// The real file system with one fault planted: the Nth call (of every kind, or of one kind only)
// fails with a chosen errno or moves fewer bytes than asked, once, a few times or from then on. Calls are
// counted, so a test can walk a fault over every call of a whole run:
//
//     for (std::size_t n = 1;; ++n) {
//         FaultyFileSystem files;
//         files.plant({.nth = n, .error = EIO});
//         ... run ...
//         if (!files.fired()) break;   // the run made fewer than n calls
//     }
#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>

#include "platform/FileSystem.h"

namespace s2draw::test {

enum class FileCall { Open, Facts, ReadAt, WriteAt, Read, Write, Close, CurrentDirectory, SerialPort };

struct FileFault {
    std::size_t nth = 0;                // 1 for the first call; 0 plants nothing
    std::optional<FileCall> only;       // count the calls of this kind alone
    int error = 0;                      // the errno of the failure (EIO when left 0)
    bool shortTransfer = false;         // a read or write moves half of its bytes (rounded down)
    std::size_t times = 1;              // how many counted calls fail from the nth on
    static constexpr std::size_t Always = static_cast<std::size_t>(-1);
};

class FaultyFileSystem final : public FileSystem {
public:
    explicit FaultyFileSystem(FileSystem& inner = FileSystem::real()) : inner_(inner) {}

    void plant(const FileFault& fault) { fault_ = fault; }
    bool fired() const { return fired_; }
    std::size_t calls() const { return total_; }
    std::size_t calls(FileCall kind) const { return counts_[static_cast<std::size_t>(kind)]; }

    SysResult open(const std::string& path, FileAccess access, bool create) override;
    SysResult facts(int fd, FileFacts& facts) override;
    SysResult readAt(int fd, std::span<char> into, std::int64_t offset) override;
    SysResult writeAt(int fd, std::span<const char> bytes, std::int64_t offset) override;
    SysResult read(int fd, std::span<char> into) override;
    SysResult write(int fd, std::span<const char> bytes) override;
    SysResult close(int fd) override;
    SysResult currentDirectory(std::string& path) override;
    bool serialPortPresent(int port) override;

private:
    // Counts the call and tells whether the fault strikes it.
    bool strikes(FileCall kind);
    int failure() const { return fault_.error != 0 ? fault_.error : EIO; }
    static std::size_t shortened(std::size_t size) { return size / 2; }

    FileSystem& inner_;
    FileFault fault_{};
    bool fired_ = false;
    std::size_t total_ = 0;
    std::array<std::size_t, 9> counts_{};
};

}  // namespace s2draw::test
