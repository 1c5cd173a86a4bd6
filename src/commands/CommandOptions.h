#pragma once
// The commands' option parsing with CLI11, the same for each: --help prints the command's help on
// standard output (exit 0, or 1 when it cannot be written); a usage error is worded as every usage
// error is (commands/Messages).
#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <sstream>

#include "commands/Messages.h"
#include "commands/StandardOutput.h"

namespace s2draw {

// Parses argv (argv[0] the command's name) into app's options: nothing when the command goes on,
// or the exit status when it ends here.
inline std::optional<int> parseCommandOptions(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help) {
        std::ostringstream text;
        const int status = app.exit(help, text, std::cerr);
        return writeToStandardOutput(text.str()) ? status : 1;
    } catch (const CLI::ParseError& error) {
        return usageError(app.get_name(), error.what());
    }
    return std::nullopt;
}

}  // namespace s2draw
