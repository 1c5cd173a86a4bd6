#pragma once
// A command's output, written so that no one ever sees it half-written and a killed run leaves
// nothing behind:
//  - the bytes go into an unnamed temporary file in the output's folder (O_TMPFILE), which commit
//    links into place only when it is whole; a run killed before that (SIGKILL included) leaves
//    nothing, as the kernel drops a file that has no name. Replacing a taken name links the file
//    under a hidden name (".NAME.XXXX.tmp") and renames that onto the name: only a run killed
//    between those two calls leaves the hidden file. Where the file system has no unnamed files
//    (some network and older file systems), the temporary file is that hidden name from the start,
//    removed when the OutputFile ends uncommitted.
//  - the file that the output replaces hands on its owner, group and mode (set on the temporary
//    file before it takes the name, so that its content is never readable by others for a moment);
//    a new file gets what 0666 leaves after the umask, as any new file.
//  - without replace, commit refuses a taken name even when it appeared meanwhile.
// A name that is a symbolic link leads to its file: that file is replaced, and the link stays.
// Failures are errno values as the calls gave them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <unordered_map>

#include "platform/FileSystem.h"

namespace s2draw {

// Whose a file is and who may do what with it: what a replacement keeps.
struct FileOwnership {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;  // the permission bits, with set-user-ID, set-group-ID and sticky
};
std::optional<FileOwnership> ownershipOf(int fd);
std::optional<FileOwnership> ownershipOf(const std::string& path);  // through any links

// One write of an edit: these bytes at this 0-based offset (past the end, the file grows).
struct FileWrite {
    std::uint64_t offset = 0;
    std::span<const std::uint8_t> bytes;
};

class OutputFile {
public:
    // keep: what the file that the output replaces has, for the output to keep; nothing for a new
    // file.
    explicit OutputFile(const std::string& path, std::optional<FileOwnership> keep = std::nullopt);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int error() const { return error_; }  // of making the temporary file: 0 when it is open
    // The temporary file has no name until commit (false where the file system offers none).
    bool unnamed() const { return unnamed_; }

    // All the bytes after those written before, or the errno of the write that failed (ENOSPC
    // when the disk is full).
    int write(std::span<const std::uint8_t> bytes);
    // The output becomes a copy of source (from its start to its end) with the writes applied, in
    // order. The copy is made by the file system where it can (copy_file_range), its holes kept
    // (SEEK_DATA, SEEK_HOLE), and never held in memory whole, whatever the file's size.
    int writeCopy(int source, std::span<const FileWrite> writes);
    // Gives the output its owner and mode, closes it and puts it in place; EEXIST when the name is
    // taken and replace is false, EPERM when the owner and group to keep cannot be given.
    int commit(bool replace);

private:
    int openNamed();
    int linkInPlace(bool replace);
    void discard();

    std::string path_;       // where the output goes, through any links
    std::string temporary_;  // the named temporary file's name; empty while it has none
    std::optional<FileOwnership> keep_;
    int fd_ = -1;
    int error_ = 0;
    bool unnamed_ = false;
    std::uint64_t written_ = 0;  // where write puts its bytes
};

// What has this name now, through any symbolic links: a link to a device, a pipe or a folder is
// as much Other as they are, and so is a link that leads nowhere. A name that cannot be looked up
// counts as free (the write reports why).
enum class NameUse { Free, File, Other };  // File: a regular file, or a link to one; Other: the rest

// Which file a name or a descriptor leads to, through any links (platform/FileSystem's identity:
// the same device and inode is the same file, whatever the spelling of its names). Nothing when it
// cannot be looked up.
std::optional<FileIdentity> identityOf(const std::string& path);
std::optional<FileIdentity> identityOf(int fd);

// What the output checks ask of a name, from one look-up: what it is, which file, and how many
// names that file has (hard links).
struct NameFacts {
    NameUse use = NameUse::Free;
    FileIdentity identity;  // for a File
    nlink_t names = 0;      // for a File: 1 when no other name leads to it
};
NameFacts lookUpName(const std::string& path);
inline NameUse nameUse(const std::string& path) { return lookUpName(path).use; }

// Where committing an output of this name puts it: the folder, found through any links, and the
// name in it, of the file that the name leads to. Two names with one place write one file.
// Nothing when the folder cannot be looked up.
struct OutputPlace {
    FileIdentity folder;
    std::string name;
    bool operator==(const OutputPlace&) const = default;
};
std::optional<OutputPlace> outputPlace(const std::string& path);

// The same for many names, each folder looked up once (a batch's outputs share one or a few).
class OutputPlaces {
public:
    std::optional<OutputPlace> of(const std::string& path);

private:
    std::unordered_map<std::string, std::optional<FileIdentity>> folders_;
};

// All the bytes to the descriptor, or the errno of the write that failed (a closed standard
// output gives EBADF, a full device ENOSPC, a reader gone EPIPE). EINTR too: a signal stops it.
int writeAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace s2draw
