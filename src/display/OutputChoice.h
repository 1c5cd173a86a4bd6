#pragma once
// Builds the display behind the preview surface for this run.
#include <memory>

#include "display/FrameOutput.h"
#include "display/DrawingMode.h"

namespace s2draw {

class Terminal;

// screen: the terminal to draw on (standard output's, or the controlling terminal when standard
// output is redirected); null when there is no terminal at all, and the surface is then kept
// off-screen. asker: the terminal that answers queries, the keyboard's when standard input is the
// terminal (its raw mode must not be undone by a query), else the screen.
std::unique_ptr<FrameOutput> chooseFrameOutput(Terminal* screen, Terminal* asker,
                                            PreviewEnvironment environment = PreviewEnvironment::fromProcess());

}  // namespace s2draw
