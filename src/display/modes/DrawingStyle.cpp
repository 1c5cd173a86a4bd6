/*
 * Finds a mode's style by its enum value or its command-line key, scanning one table that both
 * lookups share.
 */
#include "display/modes/DrawingStyle.h"

namespace s2draw {

namespace {

// Every mode's style, best first.
const DrawingStyle* const Styles[] = {&SixelStyle, &KittyStyle, &SymbolsTrueColourStyle, &Symbols256Style,
                                      &Symbols16Style};

}  // namespace

const DrawingStyle& drawingStyle(DrawingMode mode) {
    for (const DrawingStyle* style : Styles) {
        if (style->mode == mode) return *style;
    }
    // Reached only by a value that no listed style carries, so the reference stays valid.
    return SymbolsTrueColourStyle;
}

std::optional<DrawingMode> drawingModeForKey(std::string_view key) {
    for (const DrawingStyle* style : Styles) {
        if (style->key == key) return style->mode;
    }
    return std::nullopt;
}

}  // namespace s2draw
