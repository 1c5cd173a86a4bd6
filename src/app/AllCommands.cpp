#include "app/AllCommands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/HelperProgram.h"
#include "studio/StudioCommand.h"

namespace s2draw {

namespace {

// Where the studio's program lies from the binary's folder: beside it (the build tree), or where
// the install puts it.
constexpr std::array<std::string_view, 2> StudioPlaces{StudioProgram, S2DRAW_STUDIO_FROM_BINARY};

int startStudio(int, char** argv) {
    const int error = runHelperProgram(StudioPlaces, argv);
    std::fputs(studioStartFailure(error).c_str(), stderr);
    return 1;
}

std::vector<Command> listed() {
    const auto table = commands();
    std::vector<Command> all(table.begin(), table.end());
    all.push_back({"studio", StudioSummary, startStudio});
    return all;
}

}  // namespace

std::span<const Command> allCommands() {
    static const std::vector<Command> all = listed();
    return all;
}

const Command* findAnyCommand(std::string_view name) {
    const auto all = allCommands();
    const auto found = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; });
    return found == all.end() ? nullptr : &*found;
}

}  // namespace s2draw
