/*
 * Keeps one constant list that both the listing and the lookup by name read, so a row added there
 * reaches both.
 */
#include "commands/CommandTable.h"

#include <algorithm>
#include <array>

#include "commands/ConvertCommand.h"
#include "commands/ImportCommand.h"
#include "commands/InfoCommand.h"
#include "commands/MakeCommand.h"
#include "commands/MapCommand.h"
#include "commands/PaletteCommand.h"
#include "commands/TextCommand.h"
#include "commands/TilesCommand.h"
#include "commands/ViewCommand.h"

namespace s2draw {

namespace {

// Each row spells out Command because the array's type and length are deduced from the rows; a new
// one needs no count changed.
constexpr std::array Table{
    Command{"convert", "convert screen files to PNG or RAW images, with no dialogue", runConvertCommand},
    Command{"info", "tell what a screen file holds, as text or JSON Lines", runInfoCommand},
    Command{"view", "show the whole picture of screen files on the terminal", runViewCommand},
    Command{"import", "put an edited picture back into a screen file", runImportCommand},
    Command{"make", "make a new screen file from a picture", runMakeCommand},
    Command{"tiles", "write the sheet of a screen file's distinct tiles as a PNG", runTilesCommand},
    Command{"palette", "write a screen file's colours as a palette file (gpl, pal, act, hex)", runPaletteCommand},
    Command{"map", "write a screen file's map words as CSV", runMapCommand},
    Command{"text", "write a line of text into a screen file's map through a table file", runTextCommand},
};

}  // namespace

// The view points into static storage, so it stays valid for the whole run, in the table's order.
std::span<const Command> commands() { return Table; }

// Names must match exactly, case included: "info" is found, "Info" or "inf" gives null.
const Command* findCommand(std::string_view name) {
    const auto found = std::find_if(Table.begin(), Table.end(), [&](const Command& c) { return c.name == name; });
    // The end test comes first, since end() must not be dereferenced; &* turns the iterator into a
    // plain pointer.
    return found == Table.end() ? nullptr : &*found;
}

}  // namespace s2draw
