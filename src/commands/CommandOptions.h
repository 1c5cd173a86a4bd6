#pragma once
// The commands' option parsing with CLI11, the same for each: --help prints the command's help on
// standard output (exit 0, or 1 when it cannot be written); a usage error is worded as every usage
// error is (commands/Messages).
#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "commands/Messages.h"
#include "commands/StandardOutput.h"

namespace s2draw {

// The first argument before "--" that starts with one "-" and whose letter is none of app's
// options: most likely a FILE whose name starts with "-", which the parser took for options ("-jN"
// is -j with its value). An unknown "--name" is taken for a mistyped option. Empty when there is none.
inline std::string strayDashArgument(const CLI::App& app, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') continue;
        if (!app.get_option_no_throw(std::string(argument.substr(0, 2)))) return std::string(argument);
    }
    return {};
}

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
        std::string reason = error.what();
        if (const std::string stray = strayDashArgument(app, argc, argv); !stray.empty()) {
            reason += " (" + quotedWord(stray) + " is taken for an option; a FILE that starts with - goes after --)";
        }
        return usageError(app.get_name(), reason);
    }
    return std::nullopt;
}

}  // namespace s2draw
