#pragma once
// A screen file's whole picture read from its bytes through the reader that convert uses.
#include <cstdint>
#include <memory>
#include <span>

#include "format/MemorySource.h"
#include "format/ScreenPicture.h"

namespace s2draw::test {

inline std::unique_ptr<ScreenPicture> pictureOf(std::span<const std::uint8_t> bytes) {
    MemorySource source(bytes);
    ScreenFile screen(source);
    screen.readPlaces();
    auto picture = std::make_unique<ScreenPicture>();
    readPicture(screen, *picture);
    return picture;
}

}  // namespace s2draw::test
