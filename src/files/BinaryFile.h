#pragma once
// Positioned binary files under file numbers 1 ... 255: opened for reading and writing (created
// empty when missing, never truncated), bytes moved at explicit 1-based positions, past-the-end
// bytes read as 0, writes past the end extending the file. Every failure ends the run through
// FatalError with its numbered report, located at the caller's call site.
#include <cstdint>
#include <source_location>

#include "runtime/Bytes.h"

namespace s2draw {

class FatalError;

class BinaryFile {
public:
    explicit BinaryFile(FatalError& fatal);
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    void open(ByteView name, int number,
              std::source_location where = std::source_location::current());
    // Fills buffer (its length is n) with the n bytes that start at position.
    void get(int number, std::int32_t position, Bytes& buffer,
             std::source_location where = std::source_location::current());
    void put(int number, std::int32_t position, ByteView bytes,
             std::source_location where = std::source_location::current());
    void close(int number, std::source_location where = std::source_location::current());
    void closeAll(std::source_location where = std::source_location::current());

private:
    FatalError& fatal_;
    struct Table;
    Table* table_;
};

}  // namespace s2draw
