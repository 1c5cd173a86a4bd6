#include "commands/ViewStatusRow.h"

#include "commands/Messages.h"

namespace s2draw {

namespace {

std::string whyNotShown(const ViewStatus& status) {
    switch (status.state) {
        case ViewStatus::State::Waiting: return "waiting for data";
        case ViewStatus::State::Unreadable: return std::string(status.reason);
        case ViewStatus::State::NoMemory: return notEnoughMemory("show it");
        case ViewStatus::State::NoThread: return systemReason(status.error);
        case ViewStatus::State::Shown: break;
    }
    return {};
}

// "tile C,R  word W  pattern at OFFSET  ", then with how many tiles it shares and how many are
// shaded, where there are any.
std::string tileFacts(const TileStatus& tile) {
    std::string text = "tile " + std::to_string(tile.column) + "," + std::to_string(tile.row) + "  word " +
                       std::to_string(tile.word) + "  pattern at " + std::to_string(tile.patternOffset) + "  ";
    if (tile.sharedWith > 0) text += "shared with " + counted(tile.sharedWith, "tile", "tiles") + "  ";
    if (tile.shaded) text += counted(*tile.shaded, "shared tile", "shared tiles") + " shaded  ";
    return text;
}

}  // namespace

std::string viewStatusRow(const ViewStatus& status) {
    std::string row = quotedName(status.name) + "  [" + std::to_string(status.place) + "/" +
                      std::to_string(status.count) + "]  ";
    if (status.state != ViewStatus::State::Shown) return row + whyNotShown(status) + "  n/p file  q quit";
    if (status.tile) row += tileFacts(*status.tile);
    row += "zoom " + std::to_string(status.zoom) + "x";
    if (status.zoom > 1) row += " at " + std::to_string(status.left) + "," + std::to_string(status.top);
    row += std::string("  ") + (status.gray ? "indices" : "colour") + "  q quit  +/- zoom  " +
           (status.tile ? "arrows move tile  s shade shared  i end tiles" : "arrows pan  i tiles") + "  n/p file  c " +
           (status.gray ? "colour" : "gray");
    return row;
}

}  // namespace s2draw
