#pragma once
// The RAW image that a screen file describes, computed straight from the file's bytes by the
// format's own arithmetic, independently of the converter's services.
#include <string>

#include "converter/RawWriter.h"

namespace s2draw::test {

// A file in memory: reads past the end give 0, writes past the end make it longer (zeros between).
struct MemoryFile {
    std::string bytes;

    unsigned at(std::size_t offset) const {
        return offset < bytes.size() ? static_cast<unsigned char>(bytes[offset]) : 0u;
    }
    unsigned word(std::size_t offset) const { return at(offset) * 256u + at(offset + 1); }
    void set(std::size_t offset, unsigned value) {
        if (offset >= bytes.size()) bytes.resize(offset + 1, '\0');
        bytes[offset] = static_cast<char>(value);
    }
};

// Writes the image into out in the order of the walk, so that an output that is the input itself
// changes later reads exactly as it does on disk (pass the same MemoryFile twice).
void computeImage(MemoryFile& in, MemoryFile& out, RawKind kind);

// The image of a fresh output file (nothing there before the run).
std::string referenceImage(const std::string& screenFile, RawKind kind);

}  // namespace s2draw::test
