#include "files/BinaryFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <optional>

#include "base/ErrorNumber.h"
#include "files/ArrivedBytes.h"
#include "files/FileCache.h"
#include "files/FileFailure.h"
#include "files/FileName.h"
#include "base/FatalError.h"

namespace s2draw {

namespace {

// Refusals after which a narrower access may still be granted (a read-only file, a file on a
// read-only medium, a running program's file).
bool narrowerAccessMayWork(int errnoValue) {
    return errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS ||
           errnoValue == ETXTBSY;
}

// Devices and sockets have no positions: their bytes pass straight through, in turn. A pipe's
// bytes are put in turn too, but they are got at their positions from what has arrived.
bool passesStraightThrough(FileKind kind) {
    return kind == FileKind::CharacterDevice || kind == FileKind::Pipe || kind == FileKind::Other;
}

}  // namespace

// One disk file as every number that names it shares it.
struct BinaryFile::SharedFile {
    SharedFile(FileSystem& fileSystem, FileIdentity file) : identity(file), cache(fileSystem) {}

    FileIdentity identity;
    FileCache cache;
    LastPut lastPut;
};

struct BinaryFile::Record {
    int fd = -1;
    FileAccess access = FileAccess::ReadWrite;
    bool device = false;  // puts pass straight through in turn, and so do gets unless arrived is set
    FileIdentity identity;
    std::shared_ptr<SharedFile> shared;  // null for devices, pipes and literal transfers
    std::shared_ptr<ArrivedBytes> arrived;  // a pipe's bytes, shared by every number that names it
};

struct BinaryFile::Table {
    std::array<std::optional<Record>, MaxNumber + 1> records;
};

BinaryFile::BinaryFile(FatalError& fatal, FileSystem& fileSystem, FileTransfer transfer)
    : fatal_(fatal), fileSystem_(fileSystem), transfer_(transfer), table_(std::make_unique<Table>()) {
    fatal_.setStep(EndStep::WriteBack, [this] { writeBack(); });
    fatal_.setStep(EndStep::CloseFiles, [this] { closeAll(); });
}

// The run closes its files through closeAll; this only keeps a dropped object from leaking
// descriptors, and has no way left to report a failure.
BinaryFile::~BinaryFile() {
    fatal_.setStep(EndStep::WriteBack, {});
    fatal_.setStep(EndStep::CloseFiles, {});
    for (int number = 1; number <= MaxNumber; ++number) {
        if (Record* record = find(number); record && record->shared) record->shared->cache.writeBack();
        release(number);
    }
}

BinaryFile::Record* BinaryFile::find(int number) {
    if (number < 1 || number > MaxNumber) return nullptr;
    auto& record = table_->records[static_cast<std::size_t>(number)];
    return record ? &*record : nullptr;
}

const BinaryFile::Record* BinaryFile::find(int number) const {
    return const_cast<BinaryFile*>(this)->find(number);
}

bool BinaryFile::sameFile(int first, int second) const {
    const Record* one = find(first);
    const Record* other = find(second);
    if (!one || !other) return false;
    return one->identity == other->identity;
}

bool BinaryFile::keepable(int from, int to) const {
    const Record* record = find(from);
    return record && (!record->device || record->arrived) && !sameFile(from, to) &&
           transfer_ != FileTransfer::Bytewise;
}

void BinaryFile::fail(int errorNumber, std::source_location where) { fatal_.raise(errorNumber, where); }

// An interrupted call is made again, unless the interruption was a signal that ends the run.
SysResult BinaryFile::patiently(auto call) {
    for (;;) {
        const SysResult result = call();
        if (result.error != EINTR) return result;
        fatal_.pollSignals();
    }
}

// The number becomes free and its descriptor is closed. Used where the run is already ending with
// another failure's report, so a failure to close is not reported on top of it.
void BinaryFile::release(int number) {
    Record* record = find(number);
    if (!record) return;
    const int fd = record->fd;
    if (record->shared) record->shared->cache.detach(fd);
    table_->records[static_cast<std::size_t>(number)].reset();
    setQuickSlot(number);
    fileSystem_.close(fd);
}

// A write-back that fails is reported as the failing write would have been; a full medium
// releases the number whose bytes were held.
void BinaryFile::failWriteBack(const SharedFile& shared, const CacheFailure& failure,
                               std::source_location where) {
    if (failure.shortWrite || mediumFull(failure.error)) release(shared.lastPut.number);
    fail(failure.shortWrite ? shortWriteErrorNumber(false)
                            : fileErrorNumber(failure.error, FileStage::Write, false),
         where);
}

std::shared_ptr<ArrivedBytes> BinaryFile::arrivedBytes(const FileIdentity& identity) {
    for (const auto& record : table_->records) {
        if (record && record->arrived && record->identity == identity) return record->arrived;
    }
    return std::make_shared<ArrivedBytes>(fileSystem_);
}

std::shared_ptr<BinaryFile::SharedFile> BinaryFile::sharedFile(const FileIdentity& identity) {
    for (const auto& record : table_->records) {
        if (record && record->shared && record->shared->identity == identity) return record->shared;
    }
    return std::make_shared<SharedFile>(fileSystem_, identity);
}

void BinaryFile::failWrite(int number, int errnoValue, bool device, std::source_location where) {
    if (mediumFull(errnoValue)) release(number);
    fail(fileErrorNumber(errnoValue, FileStage::Write, device), where);
}

void BinaryFile::open(ByteView name, int number, std::source_location where) {
    if (name.empty()) fail(error::BadFileNameOrNumber, where);

    const DeviceVerdict device = checkDeviceName(name);
    if (device.serialPort != 0 && !fileSystem_.serialPortPresent(device.serialPort)) fail(error::DeviceUnavailable, where);
    if (device.error != 0) fail(device.error, where);

    const NameVerdict checked = checkName(name);
    if (checked.error != 0) fail(checked.error, where);
    // No drive letters exist here, so a drive's current directory can never be found.
    if (checked.drivePrefix && !checked.absolute) fail(error::DeviceUnavailable, where);
    std::string currentDirectory;
    if (!checked.absolute && fileSystem_.currentDirectory(currentDirectory).failed()) fail(error::DeviceUnavailable, where);
    const std::string completed = completePath(checked, currentDirectory);
    const std::size_t driveLength = checked.drivePrefix ? 2 : 0;
    if (completed.empty() || completed.size() + driveLength > MaxCompletedPath) fail(error::BadFileName, where);

    if (number < 1 || number > MaxNumber) fail(error::BadFileNameOrNumber, where);
    if (find(number)) fail(error::FileAlreadyOpen, where);
    if (checked.drivePrefix) fail(error::DeviceUnavailable, where);

    openPlatformFile(checked.path, number, where);
}

void BinaryFile::openPlatformFile(const std::string& path, int number, std::source_location where) {
    FileAccess granted = FileAccess::ReadWrite;
    SysResult opened = patiently([&] { return fileSystem_.open(path, granted, true); });
    if (opened.failed() && narrowerAccessMayWork(opened.error)) {
        for (FileAccess narrower : {FileAccess::WriteOnly, FileAccess::ReadOnly}) {
            const SysResult retry = patiently([&] { return fileSystem_.open(path, narrower, false); });
            if (!retry.failed()) {
                opened = retry;
                granted = narrower;
                break;
            }
        }
    }
    if (opened.failed()) fail(fileErrorNumber(opened.error, FileStage::Open, false), where);

    const int fd = static_cast<int>(opened.value);
    FileFacts facts;
    if (const SysResult status = fileSystem_.facts(fd, facts); status.failed()) {
        fileSystem_.close(fd);
        fail(fileErrorNumber(status.error, FileStage::Open, false), where);
    }
    // Only a narrow access to a folder can be granted, and a folder is no file.
    if (facts.kind == FileKind::Directory) {
        fileSystem_.close(fd);
        fail(error::PathFileAccessError, where);
    }
    Record record{fd, granted, passesStraightThrough(facts.kind), facts.identity, nullptr, nullptr};
    try {
        if (facts.kind == FileKind::Pipe) record.arrived = arrivedBytes(facts.identity);
        if (!record.device && transfer_ != FileTransfer::Literal) {
            record.shared = sharedFile(facts.identity);
            record.shared->cache.attach(fd, granted != FileAccess::ReadOnly);
        }
        table_->records[static_cast<std::size_t>(number)] = std::move(record);
        setQuickSlot(number);
    } catch (const std::bad_alloc&) {
        if (record.shared) record.shared->cache.detach(fd);
        fileSystem_.close(fd);
        fail(error::OutOfMemory, where);
    }
}

void BinaryFile::endBySignal() { fatal_.pollSignals(); }

void BinaryFile::setQuickSlot(int number) {
    QuickSlot& slot = quick_[static_cast<std::size_t>(number)];
    slot = {};
    const Record* record = find(number);
    if (!record || !record->shared || transfer_ != FileTransfer::Cached) return;
    FileCache* cache = &record->shared->cache;
    slot.readCache = record->access != FileAccess::WriteOnly ? cache : nullptr;
    slot.writeCache = record->access != FileAccess::ReadOnly ? cache : nullptr;
    slot.lastPut = &record->shared->lastPut;
}

void BinaryFile::getOnce(int number, std::int32_t position, std::span<char> into,
                         std::source_location where) {
    noticeSignals();
    if (position <= 0) fail(error::BadRecordNumber, where);
    Record* record = find(number);
    if (!record) fail(error::BadFileNameOrNumber, where);
    if (into.empty()) return;
    if (record->access == FileAccess::WriteOnly) fail(error::PathFileAccessError, where);

    if (record->arrived) return getArrived(*record, position - 1LL, into, where);
    if (!record->shared) return getStraight(*record, position - 1LL, into, where);
    const CacheFailure failure = record->shared->cache.read(record->fd, position - 1LL, into);
    if (failure.failed()) fail(fileErrorNumber(failure.error, FileStage::Read, false), where);
}

void BinaryFile::getStraight(const Record& record, std::int64_t offset, std::span<char> into,
                             std::source_location where) {
    fatal_.pollSignals();
    const SysResult got = record.device
        ? patiently([&] { return fileSystem_.read(record.fd, into); })
        : patiently([&] { return fileSystem_.readAt(record.fd, into, offset); });
    if (got.failed()) fail(fileErrorNumber(got.error, FileStage::Read, record.device), where);
    std::fill(into.begin() + got.value, into.end(), 0);
}

void BinaryFile::getArrived(const Record& record, std::int64_t offset, std::span<char> into,
                            std::source_location where) {
    fatal_.pollSignals();
    SysResult got;
    try {
        got = patiently([&] { return record.arrived->read(record.fd, offset, into); });
    } catch (const std::bad_alloc&) {
        fail(error::OutOfMemory, where);
    }
    if (got.failed()) fail(fileErrorNumber(got.error, FileStage::Read, true), where);
}

void BinaryFile::putOnce(int number, std::int32_t position, std::span<const char> from,
                         std::source_location where) {
    noticeSignals();
    if (position <= 0) fail(error::BadRecordNumber, where);
    Record* record = find(number);
    if (!record) fail(error::BadFileNameOrNumber, where);
    if (from.empty()) return;
    if (record->access == FileAccess::ReadOnly) fail(error::PathFileAccessError, where);

    if (!record->shared) return putStraight(number, *record, position - 1LL, from, where);
    SharedFile& shared = *record->shared;
    shared.lastPut.number = number;
    shared.lastPut.where = where;
    const CacheFailure failure = shared.cache.write(position - 1LL, from);
    if (failure.failed()) failWriteBack(shared, failure, where);
}

void BinaryFile::putStraight(int number, const Record& record, std::int64_t offset,
                             std::span<const char> from, std::source_location where) {
    fatal_.pollSignals();
    if (!record.device) {
        const SysResult wrote = patiently([&] { return fileSystem_.writeAt(record.fd, from, offset); });
        if (wrote.failed()) failWrite(number, wrote.error, false, where);
        if (static_cast<std::size_t>(wrote.value) < from.size()) {
            release(number);
            fail(shortWriteErrorNumber(false), where);
        }
        return;
    }
    // A device may take a write in pieces; only one that takes nothing has fallen short.
    while (!from.empty()) {
        const SysResult wrote = patiently([&] { return fileSystem_.write(record.fd, from); });
        if (wrote.failed()) failWrite(number, wrote.error, true, where);
        if (wrote.value == 0) {
            release(number);
            fail(shortWriteErrorNumber(true), where);
        }
        from = from.subspan(static_cast<std::size_t>(wrote.value));
    }
}

// A span moves through the cache at once only where every one of its one-byte transfers would
// pass the same checks; every other byte takes the whole way on its own.
BinaryFile::Record* BinaryFile::wholeSpanRecord(int number, std::int32_t position, FileAccess refused) {
    if (transfer_ != FileTransfer::Cached || position <= 0) return nullptr;
    Record* record = find(number);
    return record && record->shared && record->access != refused ? record : nullptr;
}

// Likewise a pipe's gets: they read from what has arrived, wherever the bytes lie.
BinaryFile::Record* BinaryFile::arrivedSpanRecord(int number, std::int32_t position) {
    if (transfer_ != FileTransfer::Cached || position <= 0) return nullptr;
    Record* record = find(number);
    return record && record->arrived && record->access != FileAccess::WriteOnly ? record : nullptr;
}

// The bytes up to the largest position at most: the next one-byte transfer's would not be valid.
std::size_t BinaryFile::upToLast(std::int32_t position, std::size_t wanted) {
    return std::min(wanted, static_cast<std::size_t>(INT32_MAX - position) + 1);
}

namespace {

// The position of the transfer after count more bytes; one past the largest is no valid position.
std::int32_t advanced(std::int32_t position, std::size_t count) {
    const std::int64_t next = position + static_cast<std::int64_t>(count);
    return next > INT32_MAX ? 0 : static_cast<std::int32_t>(next);
}

}  // namespace

void BinaryFile::getEachAnyWay(int number, std::int32_t position, std::span<char> into,
                               std::source_location where) {
    while (!into.empty()) {
        std::size_t count = 1;
        if (Record* arrived = arrivedSpanRecord(number, position)) {
            noticeSignals();
            count = upToLast(position, into.size());
            getArrived(*arrived, position - 1LL, into.first(count), where);
        } else if (Record* record = wholeSpanRecord(number, position, FileAccess::WriteOnly)) {
            noticeSignals();
            count = upToLast(position, into.size());
            const CacheFailure failure = record->shared->cache.read(record->fd, position - 1LL, into.first(count));
            if (failure.failed()) fail(fileErrorNumber(failure.error, FileStage::Read, false), where);
        } else {
            getOnce(number, position, into.first(1), where);
        }
        into = into.subspan(count);
        position = advanced(position, count);
    }
}

void BinaryFile::putEachAnyWay(int number, std::int32_t position, std::span<const char> bytes,
                               std::source_location where) {
    while (!bytes.empty()) {
        std::size_t count = 1;
        if (Record* record = wholeSpanRecord(number, position, FileAccess::ReadOnly)) {
            noticeSignals();
            count = upToLast(position, bytes.size());
            SharedFile& shared = *record->shared;
            shared.lastPut.number = number;
            shared.lastPut.where = where;
            const CacheFailure failure = shared.cache.write(position - 1LL, bytes.first(count));
            if (failure.failed()) failWriteBack(shared, failure, where);
        } else {
            putOnce(number, position, bytes.first(1), where);
        }
        bytes = bytes.subspan(count);
        position = advanced(position, count);
    }
}

// Row by row, each the way that putEach takes.
void BinaryFile::putEachRowsAnyWay(int number, std::int32_t position, std::span<const char> bytes,
                                   std::size_t rowLength, std::int32_t stride, std::source_location where) {
    if (bytes.empty() || rowLength == 0) return;
    const std::size_t rows = (bytes.size() + rowLength - 1) / rowLength;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::int64_t at = position + static_cast<std::int64_t>(row) * stride;
        const std::int32_t rowPosition = at > INT32_MAX || at < INT32_MIN ? 0 : static_cast<std::int32_t>(at);
        putEach(number, rowPosition, bytes.subspan(row * rowLength, std::min(rowLength, bytes.size() - row * rowLength)), where);
    }
}

void BinaryFile::writeBack() {
    for (const auto& record : table_->records) {
        if (!record || !record->shared || !record->shared->cache.holdsBytes()) continue;
        const std::shared_ptr<SharedFile> shared = record->shared;
        const CacheFailure failure = shared->cache.writeBack();
        if (failure.failed()) failWriteBack(*shared, failure, shared->lastPut.where);
    }
}

// The number is free before a failure to write back or to close is reported.
void BinaryFile::close(int number, std::source_location where) {
    Record* record = find(number);
    if (!record) return;
    const Record closing = std::move(*record);
    table_->records[static_cast<std::size_t>(number)].reset();
    setQuickSlot(number);
    if (closing.shared) {
        const CacheFailure failure = closing.shared->cache.writeBack();
        closing.shared->cache.detach(closing.fd);
        if (failure.failed()) {
            fileSystem_.close(closing.fd);
            failWriteBack(*closing.shared, failure, where);
        }
    }
    const SysResult closed = fileSystem_.close(closing.fd);
    if (closed.failed() && closed.error != EINTR) {
        fail(fileErrorNumber(closed.error, FileStage::Close, closing.device), where);
    }
}

void BinaryFile::closeAll(std::source_location where) {
    for (int number = 1; number <= MaxNumber; ++number) close(number, where);
}

}  // namespace s2draw
