#pragma once
// Folder view/: the terminal viewer's own parts (its loop and keys, the reading of a file on its own
// thread, the layout, the tile inspector). It uses display/, console/, platform/, format/, image/
// and base/; its words are in commands/.
// The terminal viewer: the whole 512 x 512 image of each screen file, in the drawing mode that the
// preview would choose (or the one given) and through the same display code, fitted with square
// pixels and centred on the alternate screen, redrawn when the terminal changes size, with a status
// row below. Its keys:
//   q, Esc, Enter, Ctrl+C   end               + -              zoom: fitted, 2x, 4x, 8x
//   arrows, h j k l         pan               n p, PgDn PgUp   next and previous file
//   c                       colour, or the indices as gray levels
//   i                       the tile inspector on and off: then the arrows and h j k l move its
//                           cursor by a tile, and s shades the tiles that share pattern bytes
//                           with it, then every shared tile, then none
//   Ctrl+Z                  suspend; fg draws the picture again at once
// How a file is read and how the status row's facts are told come from the command above, so that
// the viewer holds no reading of its own and no user's words.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/TerminalOutput.h"
#include "display/modes/DrawingMode.h"
#include "platform/Terminal.h"
#include "view/FileLoad.h"
#include "view/ViewStatus.h"

namespace s2draw {

struct ViewerSettings {
    std::vector<std::string> names;   // the files, shown one after the other
    bool gray = false;                // start with the indices as gray levels
    std::optional<DrawingMode> mode;  // none: the best that the terminal offers
};

struct ViewerServices {
    FileReader read;
    // The status row for these facts, within their width.
    std::function<std::string(const ViewStatus&)> statusRow;
};

struct ViewerTerminals {
    std::unique_ptr<Terminal> screen;
    std::unique_ptr<Terminal> keyboard;
};

// The screen is standard output's terminal, or the controlling one; the keys come from standard
// input's terminal, or the controlling one. Either is null when there is none.
ViewerTerminals openViewerTerminals();

// Shows the files until a key or a signal ends it; returns the signal's number, or 0. The terminal
// is in raw mode meanwhile and given back as it was found.
int runViewer(ViewerTerminals& terminals, PreviewEnvironment environment, ViewerSettings settings,
              const ViewerServices& services);

}  // namespace s2draw
