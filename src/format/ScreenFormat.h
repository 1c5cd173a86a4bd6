#pragma once
// The screen file's format, written once: the signature, where the header keeps the three fields,
// how each field gives its place, and the shape of the map, the cell patterns and the colour table.
// Every way of reading a screen file (the dialogue and every command) takes its offsets from here
// and from format/ScreenPlaces, which gives the places and spans that these make.
#include <array>
#include <cstdint>
#include <string_view>

namespace s2draw {

constexpr std::string_view ScreenSignature = "SEGA SATURN SCR";

// Header positions (1-based) of the fields' bytes.
constexpr std::int32_t PatternFieldLow = 50;
constexpr std::int32_t PatternFieldHigh = 51;
constexpr std::int32_t MapFieldLow = 34;
constexpr std::int32_t MapFieldHigh = 35;
constexpr std::int32_t ColorFieldHigh = 66;
constexpr std::int32_t ColorFieldMiddle = 67;
constexpr std::int32_t ColorFieldLow = 68;
constexpr std::int32_t HeaderSize = 68;  // up to the colour field's last byte

// What each field is moved by to give its place.
constexpr std::int32_t PatternBaseShift = 52;
constexpr std::int32_t MapStartShift = 37;
constexpr std::uint32_t ColorBaseShift = 17;

using MapEntry = std::uint16_t;   // one tile: its pattern's place in 32-byte units, all 16 bits
using ColorWord = std::uint16_t;  // bits 0-4 red, 5-9 green, 10-14 blue, bit 15 ignored

constexpr int MapTiles = 64;     // tiles across and down
constexpr int TileCount = MapTiles * MapTiles;  // 4096, row-major: tile = row * 64 + column
constexpr int CellSize = 8;      // pixels across and down one tile
constexpr int PatternBytes = CellSize * CellSize;
constexpr int PatternUnit = 32;  // a map word counts in these, so patterns may overlap
constexpr int ImageSide = MapTiles * CellSize;  // 512 pixels across and down
constexpr int ColorCount = 256;  // the colour table's entries, one for each value of an index

// The 64 colour indices of one tile, row by row from the top, each row from the left.
using TilePattern = std::array<std::uint8_t, PatternBytes>;

}  // namespace s2draw
