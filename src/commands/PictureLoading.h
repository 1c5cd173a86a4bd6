#pragma once
// A screen file's whole picture, by its Linux name, as every command reads it: the bytes through
// readScreenFileBytes (commands/ScreenFileBytes), the picture through image/ScreenPicture.
#include <cstdint>
#include <string>
#include <vector>

#include "image/ScreenPicture.h"

namespace s2draw {

// Reads the file into picture, with bytes as the buffer (reused from call to call). Returns why it
// cannot be read ("No such file or directory", NotScreenFile), or empty when picture holds it.
std::string loadPicture(const std::string& name, std::vector<std::uint8_t>& bytes, ScreenPicture& picture);

}  // namespace s2draw
