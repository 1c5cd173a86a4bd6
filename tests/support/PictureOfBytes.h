#pragma once
// A screen file's whole picture read from its bytes through the reader that convert uses; null when
// the file lacks the signature.
#include <cstdint>
#include <memory>
#include <span>

#include "format/ScreenPicture.h"

namespace s2draw::test {

inline std::unique_ptr<ScreenPicture> pictureOf(std::span<const std::uint8_t> bytes) { return readPicture(bytes); }

}  // namespace s2draw::test
