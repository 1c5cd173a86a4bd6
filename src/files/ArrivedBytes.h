#pragma once
// The bytes of a named pipe as they have arrived, kept so that the pipe reads as a file: a get at
// any position sees the byte that the writer sent at that place in its stream, whatever the order
// of the gets. A byte that has not come yet is waited for while a writer holds the pipe open; once
// every writer has closed it, the bytes past what came read as 0, as past a file's end.
//
// Only as much is taken from the pipe as the furthest get reaches (rounded up to a piece), so the
// memory is what the reader can reach, never what the writer sends: a writer that sends more only
// fills the pipe and waits.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/FileSystem.h"

namespace s2draw {

class ArrivedBytes {
public:
    static constexpr std::size_t PieceSize = 64 * 1024;

    explicit ArrivedBytes(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

    // Fills into with the bytes from offset, reading through fd (the pipe) what has not arrived
    // yet. A failure of the read (EINTR when the run is asked to stop) is returned as it came; the
    // bytes that came before it are kept, so the same read may be made again. Throws
    // std::bad_alloc when no memory is left for the bytes.
    SysResult read(int fd, std::int64_t offset, std::span<char> into);

private:
    SysResult arriveUpTo(int fd, std::int64_t end);

    FileSystem& fileSystem_;
    std::vector<std::unique_ptr<char[]>> pieces_;  // the bytes that came, PieceSize each
    std::int64_t arrived_ = 0;                      // how many came
    bool ended_ = false;                            // every writer has closed the pipe
};

}  // namespace s2draw
