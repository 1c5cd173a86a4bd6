#include "commands/ViewStatusRow.h"

#include <vector>

#include "commands/Messages.h"

namespace s2draw {

namespace {

// Columns that a text takes: one a character (the name is quoted into UTF-8, the rest is ASCII).
std::size_t widthOf(std::string_view text) {
    std::size_t width = 0;
    for (const char byte : text) width += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return width;
}

// The parts, two blanks between each.
std::string joined(const std::vector<std::string>& parts) {
    std::string row;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!row.empty()) row += "  ";
        row += part;
    }
    return row;
}

// The last characters of text that take at most width columns, after an ellipsis.
std::string endOf(std::string_view text, std::size_t width) {
    if (widthOf(text) <= width) return std::string(text);
    if (width == 0) return {};
    std::size_t start = text.size();
    for (std::size_t kept = 0; start > 0 && kept + 1 < width;) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++kept;
    }
    return "\u2026" + std::string(text.substr(start));
}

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

// An area in the short form of the facts.
std::string_view briefAreaName(ScreenArea area) {
    switch (area) {
        case ScreenArea::Header: return "header";
        case ScreenArea::Map: return "map";
        case ScreenArea::Colors: return "colours";
        case ScreenArea::Patterns: break;
    }
    return "patterns";
}

// The inspector's facts: "tile C,R  word W  pattern at OFFSET", with how many tiles it shares
// with, the areas that its pattern lies on and how many tiles are shaded; in the short form with
// fewer words and blanks.
std::string tileFacts(const TileStatus& tile, bool brief) {
    const std::string place = "tile " + std::to_string(tile.column) + "," + std::to_string(tile.row);
    const std::string word = "word " + std::to_string(tile.word);
    const std::string offset = std::to_string(tile.patternOffset);
    std::vector<std::string> parts;
    if (brief) {
        parts.push_back(place + " " + word + " at " + offset);
    } else {
        parts.insert(parts.end(), {place, word, "pattern at " + offset});
    }
    if (tile.sharedWith > 0) {
        parts.push_back(brief ? "shares " + std::to_string(tile.sharedWith)
                              : "shared with " + counted(tile.sharedWith, "tile", "tiles"));
    }
    if (!tile.overlaps.empty()) {
        std::string on = "on";
        for (std::size_t k = 0; k < tile.overlaps.size(); ++k) {
            if (brief) {
                on += (k == 0 ? " " : "+") + std::string(briefAreaName(tile.overlaps[k]));
            } else {
                on += k == 0 ? " " : k + 1 == tile.overlaps.size() ? " and " : ", ";
                on += areaName(tile.overlaps[k]);
            }
        }
        parts.push_back(on);
    }
    switch (tile.shading) {
        case Shading::None: break;
        case Shading::Partners: parts.push_back(std::to_string(tile.shaded) + " shaded"); break;
        case Shading::Shared:
            parts.push_back(brief ? "all " + std::to_string(tile.shaded) + " shaded"
                                  : counted(tile.shaded, "shared tile", "shared tiles") + " shaded");
            break;
    }
    return joined(parts);
}

// What s does next.
const char* shadingKey(Shading shading) {
    switch (shading) {
        case Shading::None: return "s shade partners";
        case Shading::Partners: return "s shade all shared";
        case Shading::Shared: return "s no shade";
    }
    return "";
}

}  // namespace

std::string viewStatusRow(const ViewStatus& status) {
    const std::string head = quotedName(status.name) + "  [" + std::to_string(status.place) + "/" +
                             std::to_string(status.count) + "]";
    if (status.state != ViewStatus::State::Shown) return joined({head, whyNotShown(status), "n/p file", "q quit"});

    const std::string zoom = "zoom " + std::to_string(status.zoom) + "x";
    const std::string at = status.zoom > 1 ? " at " + std::to_string(status.left) + "," + std::to_string(status.top) : "";
    std::vector<std::string> help{"q quit", "+/- zoom"};
    if (status.tile) {
        help.insert(help.end(), {"arrows move tile", shadingKey(status.tile->shading), "i end tiles"});
    } else {
        help.insert(help.end(), {"arrows pan", "i tiles"});
    }
    help.insert(help.end(), {"n/p file", status.gray ? "c colour" : "c gray"});

    // The help goes first, from its end, then the view's state, then the facts take their short
    // form, and last the name gives up its start.
    const auto columns = static_cast<std::size_t>(std::max(status.columns, 0));
    auto row = [&](const std::string& name, bool brief, int viewParts, std::size_t helpParts) {
        std::vector<std::string> parts{name};
        if (status.tile) parts.push_back(tileFacts(*status.tile, brief));
        if (viewParts > 0) parts.push_back(zoom + (viewParts > 1 ? at : ""));
        if (viewParts > 2) parts.push_back(status.gray ? "indices" : "colour");
        parts.insert(parts.end(), help.begin(), help.begin() + static_cast<std::ptrdiff_t>(helpParts));
        return joined(parts);
    };
    for (std::size_t helpParts = help.size() + 1; helpParts-- > 0;) {
        if (const std::string full = row(head, false, 3, helpParts); widthOf(full) <= columns) return full;
    }
    for (int viewParts = 2; viewParts >= 0; --viewParts) {
        if (const std::string less = row(head, false, viewParts, 0); widthOf(less) <= columns) return less;
    }
    if (!status.tile) return row(head, false, 3, 0);  // cut by the terminal
    const std::string brief = row(head, true, 0, 0);
    if (widthOf(brief) <= columns) return brief;
    const std::size_t facts = widthOf(brief) - widthOf(head);
    return row(endOf(head, columns > facts ? columns - facts : 1), true, 0, 0);
}

}  // namespace s2draw
