/*
 * Passes file calls on to an inner file system, and makes those that the planted fault selects
 * fail or move only half their bytes. Each call goes through strikes first, which counts it and
 * decides. Counts run from construction and planting does not reset them, so a fault planted
 * midway still counts the earlier calls.
 */
#include "support/FaultyFileSystem.h"

#include <cerrno>

namespace s2draw::test {

bool FaultyFileSystem::strikes(FileCall kind) {
    ++total_;
    const std::size_t count = ++counts_[static_cast<std::size_t>(kind)];
    // The call is already counted here, so a run with no fault planted tells how many calls there
    // are to walk.
    if (fault_.nth == 0) return false;
    if (fault_.only && *fault_.only != kind) return false;
    const std::size_t counted = fault_.only ? count : total_;
    // With nth 3 and times 2, calls 3 and 4 are hit: 4 - 3 = 1 is below 2, 5 - 3 = 2 is not. The
    // first comparison keeps the unsigned subtraction from wrapping; nth + times would overflow
    // when times is Always.
    const bool hit = counted >= fault_.nth && counted - fault_.nth < fault_.times;
    if (hit) fired_ = true;
    return hit;
}

// A failing call has no effect; a short transfer really moves the bytes that it reports.
SysResult FaultyFileSystem::open(const std::string& path, FileAccess access, bool create) {
    if (strikes(FileCall::Open)) return {0, failure()};
    return inner_.open(path, access, create);
}

SysResult FaultyFileSystem::facts(int fd, FileFacts& facts) {
    if (strikes(FileCall::Facts)) return {0, failure()};
    return inner_.facts(fd, facts);
}

SysResult FaultyFileSystem::readAt(int fd, std::span<char> into, std::int64_t offset) {
    if (!strikes(FileCall::ReadAt)) return inner_.readAt(fd, into, offset);
    // A request for 7 bytes becomes one for 3, and a request for 1 becomes one for none, which a
    // reader can take for the end of the file.
    if (fault_.shortTransfer) return inner_.readAt(fd, into.first(shortened(into.size())), offset);
    return {0, failure()};
}

SysResult FaultyFileSystem::writeAt(int fd, std::span<const char> bytes, std::int64_t offset) {
    if (!strikes(FileCall::WriteAt)) return inner_.writeAt(fd, bytes, offset);
    if (fault_.shortTransfer) return inner_.writeAt(fd, bytes.first(shortened(bytes.size())), offset);
    return {0, failure()};
}

SysResult FaultyFileSystem::read(int fd, std::span<char> into) {
    if (!strikes(FileCall::Read)) return inner_.read(fd, into);
    if (fault_.shortTransfer) return inner_.read(fd, into.first(shortened(into.size())));
    return {0, failure()};
}

SysResult FaultyFileSystem::write(int fd, std::span<const char> bytes) {
    if (!strikes(FileCall::Write)) return inner_.write(fd, bytes);
    if (fault_.shortTransfer) return inner_.write(fd, bytes.first(shortened(bytes.size())));
    return {0, failure()};
}

// A failing close still releases the descriptor, as Linux does.
SysResult FaultyFileSystem::close(int fd) {
    const bool hit = strikes(FileCall::Close);
    const SysResult closed = inner_.close(fd);
    return hit ? SysResult{0, failure()} : closed;
}

SysResult FaultyFileSystem::currentDirectory(std::string& path) {
    if (strikes(FileCall::CurrentDirectory)) return {0, failure()};
    return inner_.currentDirectory(path);
}

bool FaultyFileSystem::serialPortPresent(int port) {
    // A bool has no room for an errno, so a struck query reads as an absent port.
    if (strikes(FileCall::SerialPort)) return false;
    return inner_.serialPortPresent(port);
}

}  // namespace s2draw::test
