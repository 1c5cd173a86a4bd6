#pragma once
// Folder commands/: the commands beside the dialogue, one file pair each, and what they share: their
// option parsing, their input, the loading of a picture, the output path and every message's
// wording. It uses view/, display/, platform/, wayback/, codecs/, image/, format/ and base/, never
// converter/ (the dialogue's run).
// The commands beside the dialogue (`s2draw NAME ...`), one table: the top-level help lists them
// and main runs the one named first. Each command is a file of its own that parses its options.
#include <span>
#include <string_view>

namespace s2draw {

struct Command {
    std::string_view name;
    std::string_view summary;  // one line for `s2draw --help`
    // Runs with argv[0] the command's name; returns the exit status: 0 all went well, 1 some file
    // failed, 2 a usage error.
    int (*run)(int argc, char** argv);
};

std::span<const Command> commands();

// The command of that name, or null.
const Command* findCommand(std::string_view name);

}  // namespace s2draw
