#pragma once
// Palette files, the form in which the editors that translators use (GIMP, Aseprite, Photoshop,
// tile editors) load and save a picture's colours:
//   gpl  GIMP's text: "GIMP Palette", its name and columns, then "R G B<TAB>name" a colour;
//   pal  JASC-PAL text (Paint Shop Pro, Aseprite): "JASC-PAL", "0100", the count, then "R G B"
//        lines, each ended by CR LF as JASC ends them;
//   act  Adobe's colour table: 768 bytes, R G B for each of 256 colours; the 772-byte form adds the
//        count (2 bytes, big-endian) and a transparent index, and is read too;
//   hex  one RRGGBB a line (Lospec and others).
// A raw 768-byte palette, as some tile editors save it, is the 768-byte ACT. The colours written are
// those given, 8-bit; a file of fewer than 256 colours reads as only those.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "image/Color.h"

namespace s2draw {

enum class PaletteFormat { Gpl, Pal, Act, Hex };

// The format of that name ("gpl", "pal", "act", "hex"), as extensions and format names give it.
std::optional<PaletteFormat> paletteFormatNamed(std::string_view name);

// The file of colors (at most 256) in format. name is the palette's name in a gpl file (its control
// bytes become spaces, so that the file stays one line a field); the others have none.
std::vector<std::uint8_t> writePaletteFile(std::span<const Rgb> colors, PaletteFormat format,
                                           std::string_view name = {});

// Why a file is no palette, where it is seen: a 1-based line and byte column in a text file, both
// 0 where the whole file is meant.
struct PaletteProblem {
    enum class What {
        UnknownKind,       // neither of the text kinds' first lines, nor a hex colour, nor 768 or 772 bytes
        BadVersion,        // a JASC-PAL file whose second line is not 0100
        BadCount,          // the count of a JASC-PAL or 772-byte ACT file is not 1 ... 256
        BadComponent,      // not a number from 0 to 255
        MissingComponent,  // a colour line of fewer than three numbers
        ExtraText,         // text after a JASC-PAL colour's three numbers
        BadHexColor,       // a hex line that is not six hexadecimal digits (a "#" before them is allowed)
        TooFewColors,      // a JASC-PAL file ends before its count of colours
        TooManyColors,     // a colour past the 256th
        NoColors,          // a text file of no colour at all
    };
    What what;
    int line = 0;
    int column = 0;
    bool operator==(const PaletteProblem&) const = default;
};

struct PaletteReading {
    std::optional<PaletteFormat> format;  // the kind that the file was read as
    std::vector<Rgb> colors;              // 1 to 256 when problem is empty
    std::optional<PaletteProblem> problem;
};

// The colours of a palette file of any of the kinds, told from its content: the text kinds by their
// first lines, then hex colours, then the binary sizes.
PaletteReading readPaletteFile(std::span<const std::uint8_t> file);

}  // namespace s2draw
