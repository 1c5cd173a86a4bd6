#pragma once
// Folder files/: the numbered positional files, their names and their cache. It uses base/ and
// platform/.
// Positioned binary files under file numbers 1 ... 255: opened for reading and writing (created
// empty when missing, never truncated), bytes moved at explicit 1-based positions, past-the-end
// bytes read as 0, writes past the end extending the file. Every failure ends the run through
// FatalError with its numbered report, located at the caller's call site.
//
// Disk files are served through a cache shared by every number that names the same file, so that
// one-byte transfers cost almost no system calls while each get still sees exactly what the file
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

// Literal moves every transfer with one system call of its own; kept to show that the cache
// changes nothing but the speed.
enum class FileTransfer { Cached, Literal };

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
    // Fills buffer (its length is n) with the n bytes that start at position.
    void get(int number, std::int32_t position, Bytes& buffer,
             std::source_location where = std::source_location::current()) {
        if (QuickSlot* slot = quickSlot(number, position); slot && slot->readCache &&
            slot->readCache->readRecent(position - 1LL, {buffer.data(), buffer.size()})) {
            --untilSignalTest_;
            return;
        }
        getAnyWay(number, position, buffer, where);
    }
    void put(int number, std::int32_t position, ByteView bytes,
             std::source_location where = std::source_location::current()) {
        if (QuickSlot* slot = quickSlot(number, position); slot && slot->writeCache &&
            slot->writeCache->writeRecent(position - 1LL, {bytes.data(), bytes.size()})) {
            --untilSignalTest_;
            slot->lastPut->number = number;
            slot->lastPut->where = where;
            return;
        }
        putAnyWay(number, position, bytes, where);
    }
    void close(int number, std::source_location where = std::source_location::current());
    void closeAll(std::source_location where = std::source_location::current());

    // Every held byte reaches its file. A failure is reported at the call that held the bytes.
    void writeBack();

private:
    // The last put into a shared file: a write-back that fails at the end of the run is reported there.
    struct LastPut {
        int number = 0;
        std::source_location where;
    };
    // What the quick paths of get and put need of an open disk file, kept beside the table so that
    // a one-byte transfer inside the block of the file's last transfer costs no call at all.
    struct QuickSlot {
        FileCache* readCache = nullptr;   // null: not open, a device, literal, or no reading granted
        FileCache* writeCache = nullptr;  // null likewise, or no writing granted
        LastPut* lastPut = nullptr;
    };
    // The slot of a transfer that may take the quick path: its checks (the position, the number,
    // the signal test's turn) all pass. Every other transfer takes the whole way, checks in order.
    QuickSlot* quickSlot(int number, std::int32_t position) {
        if (untilSignalTest_ <= 1 || position <= 0 || number < 1 || number > MaxNumber) return nullptr;
        return &quick_[static_cast<std::size_t>(number)];
    }
    void setQuickSlot(int number);

    struct SharedFile;
    struct Record;
    struct Table;

    Record* find(int number);
    void getAnyWay(int number, std::int32_t position, Bytes& buffer, std::source_location where);
    void putAnyWay(int number, std::int32_t position, ByteView bytes, std::source_location where);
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
    std::array<QuickSlot, MaxNumber + 1> quick_{};
    static constexpr int SignalInterval = 1024;
    int untilSignalTest_ = 1;
};

}  // namespace s2draw
