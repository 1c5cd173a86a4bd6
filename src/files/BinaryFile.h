#pragma once
// Folder files/: the numbered positional files, their names and their cache. It uses base/ and
// platform/.
// Positioned binary files under file numbers 1 ... 255: opened for reading and writing (created
// empty when missing, never truncated), bytes moved at explicit 1-based positions, past-the-end
// bytes read as 0, writes past the end extending the file. Every failure ends the run through
// FatalError with its numbered report, located at the caller's call site.
//
// Disk files are served through a cache shared by every number that names the same file, so that
// small transfers cost almost no system calls while each get still sees exactly what the file
// holds, bytes put through another number included. Bytes put are held only in a small bounded
// amount and reach the file before any end of the run, any report, and at close. Character
// devices (and pipes) pass straight through, in order.
#include <array>
#include <cstdint>
#include <memory>
#include <source_location>
#include <span>

#include "files/FileCache.h"
#include "platform/FileSystem.h"
#include "base/Bytes.h"

namespace s2draw {

class FatalError;

// Bytewise makes every transfer of several bytes through getEach and putEach as its one-byte
// transfers in a row, through the cache; Literal moves every transfer with one system call of its
// own. Both are kept to show that the cache and its whole-span transfers change nothing but the
// speed.
enum class FileTransfer { Cached, Bytewise, Literal };

class BinaryFile {
public:
    static constexpr int MaxNumber = 255;

    // Hands the write-back and close-all steps to fatal; they are taken back by the destructor.
    explicit BinaryFile(FatalError& fatal, FileSystem& fileSystem = FileSystem::real(),
                        FileTransfer transfer = FileTransfer::Cached);
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    void open(ByteView name, int number,
              std::source_location where = std::source_location::current());
    // Fills buffer (its length is n) with the n bytes that start at position: one transfer.
    void get(int number, std::int32_t position, Bytes& buffer,
             std::source_location where = std::source_location::current()) {
        getOnce(number, position, {buffer.data(), buffer.size()}, where);
    }
    void put(int number, std::int32_t position, ByteView bytes,
             std::source_location where = std::source_location::current()) {
        putOnce(number, position, {bytes.data(), bytes.size()}, where);
    }
    // The meaning of into.size() one-byte gets at position, position + 1, ... in a row: bytes past
    // the end read as 0, a device gives its bytes in turn, a failure (or a signal) ends the run
    // where the failing one-byte get would have, and nothing happens for an empty span. The bytes
    // that lie in the cache move at once.
    void getEach(int number, std::int32_t position, std::span<char> into,
                 std::source_location where = std::source_location::current());
    // Likewise put: the file grows, holds bytes and fails exactly as the one-byte puts would make it.
    void putEach(int number, std::int32_t position, std::span<const char> bytes,
                 std::source_location where = std::source_location::current());
    void close(int number, std::source_location where = std::source_location::current());
    void closeAll(std::source_location where = std::source_location::current());

    // Every held byte reaches its file. A failure is reported at the call that held the bytes.
    void writeBack();

    // Whether both numbers are open on one file (the same device and inode, whatever names or
    // links they were opened through), so that a put through one may change what a get through
    // the other returns.
    bool sameFile(int first, int second) const;
    // Whether gets on the open number read the bytes at their positions, as a disk file's do, and
    // not a device's next bytes in turn.
    bool positioned(int number) const;

private:
    // The last put into a shared file: a write-back that fails at the end of the run is reported there.
    struct LastPut {
        int number = 0;
        std::source_location where;
    };

    struct SharedFile;
    struct Record;
    struct Table;

    Record* find(int number);
    const Record* find(int number) const;
    Record* wholeSpanRecord(int number, std::int32_t position, FileAccess refused);
    std::size_t quietCount(std::int32_t position, std::size_t wanted) const;
    void getOnce(int number, std::int32_t position, std::span<char> into, std::source_location where);
    void putOnce(int number, std::int32_t position, std::span<const char> bytes, std::source_location where);
    void noticeSignals();
    [[gnu::cold, gnu::noinline]] void testSignals();
    void getStraight(const Record& record, std::int64_t offset, std::span<char> into,
                     std::source_location where);
    void putStraight(int number, const Record& record, std::int64_t offset,
                     std::span<const char> from, std::source_location where);
    void openPlatformFile(const std::string& path, int number, std::source_location where);
    void release(int number);
    [[noreturn]] void fail(int errorNumber, std::source_location where);
    [[noreturn]] void failWriteBack(const SharedFile& shared, const CacheFailure& failure,
                                    std::source_location where);
    std::shared_ptr<SharedFile> sharedFile(const FileIdentity& identity);
    [[noreturn]] void failWrite(int number, int errnoValue, bool device, std::source_location where);
    SysResult patiently(auto call);

    FatalError& fatal_;
    FileSystem& fileSystem_;
    FileTransfer transfer_;
    std::unique_ptr<Table> table_;
    static constexpr int SignalInterval = 1024;
    int untilSignalTest_ = 1;
};

}  // namespace s2draw
