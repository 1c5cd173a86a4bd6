/*
 * Maps each drawing mode to its fixed style table.
 */
#include "display/DrawingStyle.h"

namespace s2draw {

const DrawingStyle& drawingStyle(DrawingMode mode) {
    switch (mode) {
        case DrawingMode::Sixel: return SixelStyle;
        case DrawingMode::Kitty: return KittyStyle;
        case DrawingMode::SymbolsTrueColour: return SymbolsTrueColourStyle;
        case DrawingMode::Symbols256: return Symbols256Style;
        case DrawingMode::Symbols16: return Symbols16Style;
    }
    // A value outside the listed modes falls back to true-colour symbols.
    return SymbolsTrueColourStyle;
}

}  // namespace s2draw
