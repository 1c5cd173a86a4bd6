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
// devices pass straight through, in order. A named pipe reads as a file: its bytes are kept as
// they arrive (ArrivedBytes), so a get sees the byte at its position; puts go into it in turn.
#include <array>
#include <cstdint>
#include <memory>
#include <source_location>
#include <span>

#include "base/StopRequest.h"
#include "files/FileCache.h"
#include "platform/FileSystem.h"
#include "base/Bytes.h"

namespace s2draw {

class ArrivedBytes;
class FatalError;

// Bytewise makes every transfer of several bytes through getEach and putEach as its one-byte
// transfers in a row, through the cache, and lets no caller keep what it read (keepable); Literal
// moves every transfer with one system call of its own. Both are kept to show that the cache, its
// whole-span transfers and what callers keep change nothing but the speed.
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
                 std::source_location where = std::source_location::current()) {
        if (QuickSlot* slot = quickSlot(number, position, into.size()); slot && slot->readCache) {
            noticeSignals();
            if (slot->readCache->readKnown(position - 1LL, into)) return;
        }
        getEachAnyWay(number, position, into, where);
    }
    // Likewise put: the file grows, holds bytes and fails exactly as the one-byte puts would make it.
    void putEach(int number, std::int32_t position, std::span<const char> bytes,
                 std::source_location where = std::source_location::current()) {
        if (QuickSlot* slot = quickSlot(number, position, bytes.size()); slot && slot->writeCache) {
            noticeSignals();
            if (slot->writeCache->writeKnown(position - 1LL, bytes)) {
                slot->lastPut->number = number;
                slot->lastPut->where = where;
                return;
            }
        }
        putEachAnyWay(number, position, bytes, where);
    }
    // The meaning of the one-byte puts of bytes in rows of rowLength, in turn: the first row at
    // position, each next one stride positions after the one before (an image's rows, say).
    void putEachRows(int number, std::int32_t position, std::span<const char> bytes,
                     std::size_t rowLength, std::int32_t stride,
                     std::source_location where = std::source_location::current()) {
        if (QuickSlot* slot = quickSlot(number, position, rowLength); slot && slot->writeCache &&
            rowLength > 0 && stride > 0 &&
            position + std::int64_t{stride} * std::int64_t(bytes.size() / rowLength) + std::int64_t(rowLength) <=
                std::int64_t{INT32_MAX} + 1) {
            noticeSignals();
            const std::size_t rows =
                slot->writeCache->writeRowsKnown(position - 1LL, bytes, rowLength, static_cast<std::size_t>(stride));
            if (rows > 0) {
                slot->lastPut->number = number;
                slot->lastPut->where = where;
                position += stride * static_cast<std::int32_t>(rows);
                bytes = bytes.subspan(rows * rowLength);
                if (bytes.empty()) return;
            }
        }
        putEachRowsAnyWay(number, position, bytes, rowLength, stride, where);
    }
    // putEachRows, done only where it cannot fail and no signal waits to be noticed: every row lies
    // in a part of the file's cache that holds put bytes already. True when it was done; false when
    // nothing was put, and the caller takes the whole way.
    bool putEachRowsHeld(int number, std::int32_t position, std::span<const char> bytes, std::size_t rowLength,
                         std::int32_t stride, std::source_location where = std::source_location::current()) {
        QuickSlot* slot = quickSlot(number, position, rowLength);
        if (!slot || !slot->writeCache || rowLength == 0 || stride <= 0 || pendingSignal() != 0 ||
            position + std::int64_t{stride} * std::int64_t(bytes.size() / rowLength) + std::int64_t(rowLength) >
                std::int64_t{INT32_MAX} + 1 ||
            !slot->writeCache->writeRowsAllKnown(position - 1LL, bytes, rowLength, static_cast<std::size_t>(stride))) {
            return false;
        }
        slot->lastPut->number = number;
        slot->lastPut->where = where;
        return true;
    }
    void close(int number, std::source_location where = std::source_location::current());
    void closeAll(std::source_location where = std::source_location::current());

    // Every held byte reaches its file. A failure is reported at the call that held the bytes.
    void writeBack();

    // Whether both numbers are open on one file (the same device and inode, whatever names or
    // links they were opened through), so that a put through one may change what a get through
    // the other returns.
    bool sameFile(int first, int second) const;
    // Whether a caller may keep bytes got through number from while it puts through number to:
    // from is a disk file (whose gets read the bytes at their positions, not a device's next ones)
    // that to does not name. Never with Bytewise transfers, which keep the caller as literal as
    // the transfers themselves.
    bool keepable(int from, int to) const;

private:
    // The last put into a shared file: a write-back that fails at the end of the run is reported there.
    struct LastPut {
        int number = 0;
        std::source_location where;
    };
    // What the quick paths of getEach and putEach need of an open disk file, kept beside the
    // table so that a span inside a block of the cache costs no call at all.
    struct QuickSlot {
        FileCache* readCache = nullptr;   // null: not open, a device, not Cached, or no reading granted
        FileCache* writeCache = nullptr;  // null likewise, or no writing granted
        LastPut* lastPut = nullptr;
    };
    // The slot of a span that may take the quick path: its number, its position and the position
    // of its last byte are valid. Every other span takes the whole way, byte by byte where it must.
    QuickSlot* quickSlot(int number, std::int32_t position, std::size_t count) {
        if (position <= 0 || count > static_cast<std::size_t>(INT32_MAX - position) + 1 || number < 1 ||
            number > MaxNumber) {
            return nullptr;
        }
        return &quick_[static_cast<std::size_t>(number)];
    }
    // Every transfer, a span as a whole, first looks whether a termination signal has arrived; a
    // look costs a call and a load, no more than a few bytes' copy.
    void noticeSignals() {
        if (pendingSignal() != 0) [[unlikely]] endBySignal();
    }
    [[gnu::cold, gnu::noinline]] void endBySignal();
    void setQuickSlot(int number);

    struct SharedFile;
    struct Record;
    struct Table;

    Record* find(int number);
    const Record* find(int number) const;
    Record* wholeSpanRecord(int number, std::int32_t position, FileAccess refused);
    Record* arrivedSpanRecord(int number, std::int32_t position);
    static std::size_t upToLast(std::int32_t position, std::size_t wanted);
    void getEachAnyWay(int number, std::int32_t position, std::span<char> into, std::source_location where);
    void putEachAnyWay(int number, std::int32_t position, std::span<const char> bytes,
                       std::source_location where);
    void putEachRowsAnyWay(int number, std::int32_t position, std::span<const char> bytes,
                           std::size_t rowLength, std::int32_t stride, std::source_location where);
    void getOnce(int number, std::int32_t position, std::span<char> into, std::source_location where);
    void putOnce(int number, std::int32_t position, std::span<const char> bytes, std::source_location where);
    void getStraight(const Record& record, std::int64_t offset, std::span<char> into,
                     std::source_location where);
    void getArrived(const Record& record, std::int64_t offset, std::span<char> into, std::source_location where);
    void putStraight(int number, const Record& record, std::int64_t offset,
                     std::span<const char> from, std::source_location where);
    void openPlatformFile(const std::string& path, int number, std::source_location where);
    void release(int number);
    [[noreturn]] void fail(int errorNumber, std::source_location where);
    [[noreturn]] void failWriteBack(const SharedFile& shared, const CacheFailure& failure,
                                    std::source_location where);
    std::shared_ptr<SharedFile> sharedFile(const FileIdentity& identity);
    std::shared_ptr<ArrivedBytes> arrivedBytes(const FileIdentity& identity);
    [[noreturn]] void failWrite(int number, int errnoValue, bool device, std::source_location where);
    SysResult patiently(auto call);

    FatalError& fatal_;
    FileSystem& fileSystem_;
    FileTransfer transfer_;
    std::unique_ptr<Table> table_;
    std::array<QuickSlot, MaxNumber + 1> quick_{};
};

}  // namespace s2draw
