#pragma once
// Texts of the system are counted strings of code page 437 bytes: any value, no terminator,
// no other encoding applied. std::string holds them; std::string_view passes them.
#include <string>
#include <string_view>

namespace s2draw {
using Bytes = std::string;
using ByteView = std::string_view;

// The one place where a byte of a text is read as a number 0 ... 255.
constexpr unsigned char byteAt(ByteView text, std::size_t index) {
    return static_cast<unsigned char>(text[index]);
}
}  // namespace s2draw
