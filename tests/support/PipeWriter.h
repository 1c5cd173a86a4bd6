#pragma once
// The writer of a named pipe, on a thread of the test: it opens the pipe once the program has
// opened it for reading, writes its pieces with the pauses given after them, and then closes the
// pipe, or holds it open until the test ends (a writer that stalls). A reader that closes the pipe
// before the end (it has read all that it needs) ends the writing; it is no fault of the test's.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace s2draw::test {

class PipeWriter {
public:
    struct Piece {
        std::string bytes;
        std::chrono::milliseconds pauseAfter{0};
    };

    PipeWriter(std::filesystem::path pipe, std::vector<Piece> pieces, bool holdOpen);
    ~PipeWriter();
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

private:
    void run(const std::filesystem::path& pipe, const std::vector<Piece>& pieces, bool holdOpen);
    void waitUnlessStopped(std::chrono::milliseconds time) const;

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace s2draw::test
