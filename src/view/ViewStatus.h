#pragma once
// What the viewer's status row tells, as facts: the commands above put them into words and fit
// them to the terminal's width, so that the viewer itself holds no user's words.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "format/ScreenPlaces.h"

namespace s2draw {

// What the inspector shades: nothing, the tiles that share pattern bytes with the cursor's tile, or
// every shared tile.
enum class Shading { None, Partners, Shared };

// The inspector's tile.
struct TileStatus {
    int column = 0;
    int row = 0;
    MapEntry word = 0;
    std::int64_t patternOffset = 0;  // 0-based
    int sharedWith = 0;              // other tiles that read any of its pattern bytes
    std::vector<ScreenArea> overlaps;  // the areas that its pattern bytes lie on
    Shading shading = Shading::None;
    int shaded = 0;                  // how many tiles are shaded
};

struct ViewStatus {
    enum class State {
        Shown,       // the picture is on the screen
        Waiting,     // the file is a stream that has not delivered yet
        Unreadable,  // reason says why
        NoMemory,    // the file's reading could not get its memory
        NoThread,    // the stream's reading could not start: error is the errno
    };
    std::string_view name;  // as given on the command line
    std::size_t place = 1;  // 1-based, among count files
    std::size_t count = 1;
    State state = State::Shown;
    std::string_view reason;
    int error = 0;
    int zoom = 1;
    int left = 0;  // the image pixel at the view's top left corner
    int top = 0;
    bool gray = false;                // the indices as gray levels, not the colours
    std::optional<TileStatus> tile;   // while the inspector is on
    int columns = 80;                 // the terminal's width
};

}  // namespace s2draw
