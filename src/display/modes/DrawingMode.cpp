/*
 * Settles the drawing mode from two sources: the terminal's own reply about sixel and what
 * libchafa's database makes of the environment. PreviewEnvironment::fromProcess gathers the
 * variables, and chooseDrawingMode tests the modes from best to plainest, returning at the first
 * that fits.
 */
#include "display/modes/DrawingMode.h"

#include <charconv>

#include "display/modes/ChafaPicture.h"
#include "display/modes/DrawingStyle.h"

extern char** environ;

namespace s2draw {

std::string_view drawingModeName(DrawingMode mode) { return drawingStyle(mode).name; }

PreviewEnvironment PreviewEnvironment::fromProcess() {
    PreviewEnvironment result;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view variable(*entry);
        result.variables.emplace_back(variable);
        // The equals sign in the prefix keeps longer names such as TERMINFO from matching.
        if (variable.starts_with("TERM=")) result.term = variable.substr(5);
        if (variable.starts_with("TMUX=")) result.underTmux = true;
    }
    return result;
}

bool canShowGraphics(const PreviewEnvironment& environment) {
    return !environment.term.empty() && environment.term != "dumb";
}

bool repliesSixel(std::string_view reply) {
    const auto open = reply.find("[?");
    if (open == std::string_view::npos || !reply.ends_with('c')) return false;
    // The bounds drop the two opening characters and the closing c: a reply whose tail is [?62;4c
    // leaves 62;4, tried as 62 and then 4.
    std::string_view parameters = reply.substr(open + 2, reply.size() - open - 3);
    while (!parameters.empty()) {
        const auto end = parameters.find(';');
        const std::string_view parameter = parameters.substr(0, end);
        int value = -1;
        const auto [rest, error] =
            std::from_chars(parameter.data(), parameter.data() + parameter.size(), value);
        // The number must fill its parameter, so 14 or 4x does not count as 4, and an empty
        // parameter is passed over.
        if (error == std::errc{} && rest == parameter.data() + parameter.size() && value == 4) return true;
        if (end == std::string_view::npos) break;
        parameters.remove_prefix(end + 1);
    }
    return false;
}

DrawingMode chooseDrawingMode(const PreviewEnvironment& environment,
                              const std::optional<std::string>& deviceAttributes) {
    if (!environment.underTmux && deviceAttributes && repliesSixel(*deviceAttributes)) {
        return DrawingMode::Sixel;
    }
    const ChafaPicture::Capabilities offered = ChafaPicture::capabilities(environment.variables);
    if (offered.kitty && !environment.underTmux) return DrawingMode::Kitty;
    if (offered.trueColour) return DrawingMode::SymbolsTrueColour;
    if (offered.indexed256) return DrawingMode::Symbols256;
    return DrawingMode::Symbols16;
}

}  // namespace s2draw
