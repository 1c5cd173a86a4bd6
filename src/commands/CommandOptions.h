#pragma once
// The commands' option parsing with CLI11, the same for each: --help prints the command's help on
// standard output (exit 0); a usage error is one line on standard error and exit status 2.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>

namespace s2draw {

// Parses argv (argv[0] the command's name) into app's options: nothing when the command goes on,
// or the exit status when it ends here.
inline std::optional<int> parseCommandOptions(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        const std::string line = app.get_name() + ": " + error.what() + "\nTry '" + app.get_name() +
                                 " --help' for more information.\n";
        std::fputs(line.c_str(), stderr);
        return 2;
    }
    return std::nullopt;
}

}  // namespace s2draw
