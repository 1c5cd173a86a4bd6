#pragma once
// One reading of a screen file for every way that needs more than its picture (import, make's
// template, info, view's inspector): the file's areas as format/ScreenAreas holds them (the header,
// the map, the colour table and the pattern units that the map words reach, never the whole file),
// and from one walk over them the places, the 4,096 map words and the picture.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "format/ScreenAreas.h"
#include "format/ScreenPicture.h"
#include "format/ScreenPlaces.h"

namespace s2draw {

struct ScreenReading {
    ScreenAreas areas;       // the bytes read; the buffers are kept for the next file
    std::uint64_t size = 0;  // the file's size: its bytes from there on read as 0
    ScreenPlaces places;
    std::array<MapEntry, TileCount> words{};  // tile row * 64 + column
    std::unique_ptr<ScreenPicture> picture = std::make_unique<ScreenPicture>();
};

// The places, words and picture from reading.areas, which hold a screen file's areas.
void readScreen(ScreenReading& reading);

// The reading of a screen file of size bytes read through source (bytes in memory, or a file as
// some writes would leave it); false (and nothing read past the header) when the signature is
// missing.
bool readScreen(ScreenSource& source, std::uint64_t size, ScreenReading& reading);
bool readScreen(std::span<const std::uint8_t> file, ScreenReading& reading);

}  // namespace s2draw
