#pragma once
// What a drawing mode needs of the terminal display, said by the mode itself: how its box is
// measured, whether it needs the cell's size in pixels, the colours that blank the screen and carry
// text, what goes before each picture and on leaving, and its encoder. Each mode is one file that
// defines its style (SixelMode.cpp, KittyMode.cpp, SymbolMode.cpp), listed once in
// DrawingStyle.cpp; the display, the picture box and the commands read the style and never ask
// which mode it is. (Which mode a terminal gets is chooseDrawingMode's decision.)
#include <memory>
#include <optional>
#include <string_view>

#include "display/modes/DrawingMode.h"

namespace s2draw {

class PictureEncoder;

struct DrawingStyle {
    DrawingMode mode;
    std::string_view name;  // for people: "symbols, 256 colours"
    std::string_view key;   // for a command line: "symbols256"
    // An image in the terminal's pixels (sixel, kitty): its box is measured in whole pixels and
    // keeps off the last row, so that the terminal never scrolls when the cursor passes it.
    // Otherwise the picture is text, in whole cells.
    bool image = false;
    // Sized in the terminal's own pixels: a picture sized for the wrong cells could run past the
    // bottom, so the cell's size is asked where the window size does not tell it.
    bool needsCellPixels = false;
    // The SGR that gives the black of the screen around the picture, and the one of text on it.
    std::string_view background;
    std::string_view text;
    // Sent before every picture (after the blank, where there is one) and when the graphics screen
    // is left.
    std::string_view beforePicture;
    std::string_view onLeave;
    std::unique_ptr<PictureEncoder> (*makeEncoder)(const PreviewEnvironment& environment) = nullptr;
};

const DrawingStyle& drawingStyle(DrawingMode mode);
// The mode whose key this is.
std::optional<DrawingMode> drawingModeForKey(std::string_view key);

// Defined by the modes' own files.
extern const DrawingStyle SixelStyle;
extern const DrawingStyle KittyStyle;
extern const DrawingStyle SymbolsTrueColourStyle;
extern const DrawingStyle Symbols256Style;
extern const DrawingStyle Symbols16Style;

}  // namespace s2draw
