// Temporary literal implementation: one pread or pwrite per transfer, no name checks.
#include "files/BinaryFile.h"

#include <fcntl.h>
#include <map>
#include <unistd.h>

#include "runtime/FatalError.h"

namespace s2draw {

struct BinaryFile::Table {
    std::map<int, int> fds;
};

BinaryFile::BinaryFile(FatalError& fatal) : fatal_(fatal), table_(new Table) {}
BinaryFile::~BinaryFile() { delete table_; }

void BinaryFile::open(ByteView name, int number, std::source_location where) {
    if (name.empty() || number <= 0 || number > 255) fatal_.raise(52, where);
    if (table_->fds.count(number)) fatal_.raise(55, where);
    const int fd = ::open(Bytes(name).c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0) fatal_.raise(75, where);
    table_->fds[number] = fd;
}

void BinaryFile::get(int number, std::int32_t position, Bytes& buffer, std::source_location where) {
    if (position <= 0) fatal_.raise(63, where);
    auto it = table_->fds.find(number);
    if (it == table_->fds.end()) fatal_.raise(52, where);
    if (buffer.empty()) return;
    const ssize_t got = ::pread(it->second, buffer.data(), buffer.size(), position - 1);
    for (std::size_t i = got < 0 ? 0 : static_cast<std::size_t>(got); i < buffer.size(); ++i) buffer[i] = 0;
}

void BinaryFile::put(int number, std::int32_t position, ByteView bytes, std::source_location where) {
    if (position <= 0) fatal_.raise(63, where);
    auto it = table_->fds.find(number);
    if (it == table_->fds.end()) fatal_.raise(52, where);
    if (bytes.empty()) return;
    if (::pwrite(it->second, bytes.data(), bytes.size(), position - 1) != static_cast<ssize_t>(bytes.size()))
        fatal_.raise(61, where);
}

void BinaryFile::close(int number, std::source_location) {
    auto it = table_->fds.find(number);
    if (it == table_->fds.end()) return;
    ::close(it->second);
    table_->fds.erase(it);
}

void BinaryFile::closeAll(std::source_location where) {
    while (!table_->fds.empty()) close(table_->fds.begin()->first, where);
}

}  // namespace s2draw
