#pragma once
// A command's output, written so that no one ever sees it half-written: the bytes go into a new
// temporary file in the same folder (".NAME.XXXXXX.tmp", made with O_EXCL and the permissions
// of any new file, as the umask allows), and commit renames it onto the name. Until then an
// existing file of that name is untouched; without replace, commit refuses to take its place even
// when it appeared meanwhile. A temporary file not committed is removed when the OutputFile ends.
// A name that is a symbolic link leads to its file: that file is replaced, and the link stays.
// Failures are errno values as the calls gave them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

namespace s2draw {

class OutputFile {
public:
    explicit OutputFile(const std::string& path);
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

// What has this name now, through any symbolic links: a link to a device, a pipe or a folder is
// as much Other as they are, and so is a link that leads nowhere. A name that cannot be looked up
// counts as free (the write reports why).
enum class NameUse { Free, File, Other };  // File: a regular file, or a link to one; Other: the rest
NameUse nameUse(const std::string& path);

// Which file a name or a descriptor leads to, through any links: the same device and inode is the
// same file, whatever the spelling of its names. Nothing when it cannot be looked up.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const std::string& path);
std::optional<FileIdentity> identityOf(int fd);

// Where committing an output of this name puts it: the folder, found through any links, and the
// name in it, of the file that the name leads to. Two names with one place write one file.
// Nothing when the folder cannot be looked up.
struct OutputPlace {
    FileIdentity folder;
    std::string name;
    bool operator==(const OutputPlace&) const = default;
};
std::optional<OutputPlace> outputPlace(const std::string& path);

// All the bytes to the descriptor, or the errno of the write that failed (a closed standard
// output gives EBADF, a full device ENOSPC, a reader gone EPIPE). EINTR too: a signal stops it.
int writeAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace s2draw
