#pragma once
// The writer of a named pipe, on a thread of the test: it opens the pipe once the program has
// opened it for reading, writes its pieces, each followed by what the piece says, and then closes
// the pipe, or holds it open until the test ends (a writer that stalls). A reader that closes the
// pipe before the end (it has read all that it needs) ends the writing; it is no fault of the test's.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace s2draw::test {

class PipeWriter {
public:
    enum class Then {
        GoOn,
        WaitUntilRead,   // until the reader has taken every byte written: its next read comes up short
        WaitForRelease,  // until the test calls release()
    };
    struct Piece {
        std::string bytes;
        Then then = Then::GoOn;
    };

    PipeWriter(std::filesystem::path pipe, std::vector<Piece> pieces, bool holdOpen);
    ~PipeWriter();
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    // The writer goes on past the next piece that waits for the test.
    void release() { ++releases_; }

private:
    void run(const std::filesystem::path& pipe, const std::vector<Piece>& pieces, bool holdOpen);
    void waitUnlessStopped(const std::function<bool()>& done) const;

    std::atomic<bool> stop_{false};
    std::atomic<int> releases_{0};
    std::thread thread_;
};

}  // namespace s2draw::test
