#pragma once
// Builds the display behind the preview surface for this run.
#include <memory>

#include <optional>

#include "display/modes/DrawingMode.h"
#include "display/FrameOutput.h"
#include "display/TerminalOutput.h"

namespace s2draw {

class Terminal;

// screen: the terminal to draw on (standard output's, or the controlling terminal when standard
// output is redirected); null when there is no terminal at all, and the surface is then kept
// off-screen. asker: the terminal that answers queries, the keyboard's when standard input is the
// terminal (its raw mode must not be undone by a query), else the screen.
std::unique_ptr<FrameOutput> chooseFrameOutput(Terminal* screen, Terminal* asker,
                                            PreviewEnvironment environment = PreviewEnvironment::fromProcess());

// The terminal display itself, for a command that draws its own pictures (the viewer): the same
// terminal link and drawing-mode choice as the preview's, or the mode given.
std::unique_ptr<TerminalOutput> chooseTerminalOutput(Terminal& screen, Terminal& asker, PreviewEnvironment environment,
                                                     std::optional<DrawingMode> forced = std::nullopt);

}  // namespace s2draw
