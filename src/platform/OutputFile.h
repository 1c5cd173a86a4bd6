#pragma once
// A command's output, written so that no one ever sees it half-written: the bytes go into a new
// temporary file in the same folder (".NAME.XXXXXX.tmp", made with O_EXCL and the permissions
// of any new file, as the umask allows), and commit renames it onto the name. Until then an
// existing file of that name is untouched; without replace, commit refuses to take its place even
// when it appeared meanwhile. A temporary file not committed is removed when the OutputFile ends.
// Failures are errno values as the calls gave them.
#include <cstdint>
#include <span>
#include <string>

namespace s2draw {

class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int error() const { return error_; }  // of making the temporary file: 0 when it is open

    // All the bytes, or the errno of the write that failed (ENOSPC when the disk is full).
    int write(std::span<const std::uint8_t> bytes);
    // Closes the temporary file and puts it in place; EEXIST when the name is taken and replace
    // is false.
    int commit(bool replace);

private:
    void discard();

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    int error_ = 0;
};

// What has this name now. A name that cannot be looked up counts as free: the write reports why.
enum class NameUse { Free, File, Other };  // File: a regular file or a link; Other: a folder, a device, a pipe
NameUse nameUse(const std::string& path);

}  // namespace s2draw
