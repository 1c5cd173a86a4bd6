#pragma once
// Every command of `s2draw NAME`: those of commands/ (commands/CommandTable) and, above them, the
// studio, which runs as a program of its own beside the binary (studio/StudioCommand).
#include <span>
#include <string_view>

#include "commands/CommandTable.h"

namespace s2draw {

std::span<const Command> allCommands();

// The command of that name, or null.
const Command* findAnyCommand(std::string_view name);

}  // namespace s2draw
