#pragma once
// How the terminal display draws the surface, best first.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace s2draw {

enum class DrawingMode {
    Sixel,              // the index buffer and palette as they are, through libsixel
    Kitty,              // the kitty image protocol, compressed RGB
    SymbolsTrueColour,  // Unicode block symbols in 24-bit colour, through libchafa
    Symbols256,         // block symbols in the 256-colour palette
    Symbols16,          // block symbols in the 16 standard colours, for terminals with no more
};

std::string_view drawingModeName(DrawingMode mode);

// What decides the drawing mode: the environment and the terminal's device attributes.
struct PreviewEnvironment {
    std::string term;                     // $TERM; unset counts as empty
    bool underTmux = false;               // $TMUX set
    std::vector<std::string> variables;   // NAME=VALUE, for libchafa's terminal database
    static PreviewEnvironment fromProcess();
};

// A terminal that cannot show the graphics mode at all: TERM unset, empty or "dumb".
bool canShowGraphics(const PreviewEnvironment& environment);

// True when the reply to ESC [ c (ESC [ ? p1 ; p2 ; ... c) lists 4, sixel graphics.
bool repliesSixel(std::string_view deviceAttributes);

// Sixel where the terminal says it has it (never under tmux, which drops passthrough images);
// otherwise the best that libchafa's terminal database offers for the environment, with block
// symbols under tmux.
DrawingMode chooseDrawingMode(const PreviewEnvironment& environment,
                              const std::optional<std::string>& deviceAttributes);

}  // namespace s2draw
