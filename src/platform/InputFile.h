#pragma once
// A command's input file, by its Linux name: opened for reading only, never created, and read by
// position. Failures are errno values as the calls gave them; the command words them. The name "-"
// is standard input, as every command takes it ("./-" is a file of that name): a regular file
// given so is read from where standard input stands in it, anything else as a stream.
//
// A regular file is read where asked (pread). Anything else (a named pipe, a terminal, a device) is
// a stream: read in order, keeping what has arrived, so that a read at any position sees the byte
// that the stream gave there, 0 past its end once the writer has closed it. Nothing waits without
// a way out: the opening never waits (a pipe with no writer opens at once), and every wait for a
// stream's bytes ends at a stop request (platform/StopWait), or, where a cancel is given, at its
// ring alone (the thread that rings it watches the stop requests).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace s2draw {

class WakeUp;

class InputFile {
public:
    explicit InputFile(const std::string& path, const WakeUp* cancel = nullptr);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int error() const { return error_; }  // of opening: 0 when the file is open
    int descriptor() const { return fd_; }  // for a copy that the file system makes of a file
    bool isStream() const { return stream_; }
    // A regular file's size as the file system gives it; a stream's bytes arrived so far.
    std::uint64_t size() const { return stream_ ? arrived_ : size_; }

    // Fills into with the bytes from the 0-based offset on, 0 for those past the end. 0, or the errno
    // of a failing read: EINTR when a stop request ended a wait, ECANCELED when the cancel rang.
    int readAt(std::uint64_t offset, std::span<std::uint8_t> into);

    // No later read asks for a byte before offset: a stream keeps none of them from now on.
    void forgetBefore(std::uint64_t offset);

private:
    int readRegular(std::uint64_t offset, std::span<std::uint8_t> into);
    // Reads the stream on until `until` bytes have arrived or it has ended.
    int readStreamUntil(std::uint64_t until);

    int fd_ = -1;
    int error_ = 0;
    bool stream_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t start_ = 0;  // where offset 0 lies in a regular file (standard input's position)
    const WakeUp* cancel_ = nullptr;

    // A stream's bytes from heldFrom_ up to arrived_; while arrived_ is below heldFrom_, what
    // arrives is dropped.
    std::vector<std::uint8_t> held_;
    std::vector<std::uint8_t> dropped_;  // room for the bytes dropped
    std::uint64_t heldFrom_ = 0;
    std::uint64_t arrived_ = 0;
    bool ended_ = false;
};

}  // namespace s2draw
