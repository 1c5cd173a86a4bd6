#pragma once
// What the commands share: reading a screen file by its Linux name into memory (only as far as its
// picture can reach, so a huge file costs no more memory than a small one). The wording of what
// goes wrong is in commands/Messages.
#include <cstdint>
#include <string>
#include <vector>

namespace s2draw {

struct ScreenFileBytes {
    int error = 0;            // errno of opening or reading; the rest holds only when 0
    bool screenFile = false;  // the signature is there
    std::uint64_t size = 0;   // the file's size (for a pipe or a device: the bytes read)
};

// Leaves in bytes the file's first bytes, up to the furthest that reading its picture reaches
// (only the header when the signature is missing).
ScreenFileBytes readScreenFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace s2draw
