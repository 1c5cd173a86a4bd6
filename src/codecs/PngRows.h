#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace s2draw {

// The unfiltered rows of a PNG file that is not interlaced, each rowBytes long (its samples
// packed as the file has them, without the filter byte), inflated in one pass: libspng inflates a
// row at a time, which leaves zlib's fast path unused for rows narrower than 258 bytes, as a
// sheet of tiles' are. pixelBytes is the filters' distance (1 for fewer than 8 bits a pixel).
// False, rows left unspecified, for a file whose image data is anything but whole and plain (a
// checksum or filter that is wrong, a stream that ends early or late, no memory): the caller then
// reads it through libspng, which says why.
bool readPngRows(std::span<const std::uint8_t> file, std::size_t rowBytes, std::size_t height, std::size_t pixelBytes,
                 std::vector<std::uint8_t>& rows);

}  // namespace s2draw
