/*
 * Turns the arguments after the program's name into one decision for main: start the dialogue,
 * print a text, refuse, or run a command. Nothing is printed or run here; the result carries the
 * text or the command. The checks go from no arguments, through command names, to the lone
 * options, and what is left is refused. The help lists its commands from the same table that the
 * name lookup searches.
 */
#include "app/CommandLine.h"

#include "app/AllCommands.h"
#include "commands/Messages.h"

namespace s2draw {

namespace {

// The prompts are quoted as the dialogue asks them, "plase" included: the dialogue's texts are kept
// as they are on purpose (see converter/Converter.cpp).
constexpr std::string_view HelpText =
    "Usage: s2draw\n"
    "       s2draw COMMAND [OPTIONS] FILE...\n"
    "       s2draw --help | --version\n"
    "\n"
    "Converts a Sega Saturn screen file (.S2D, signature \"SEGA SATURN SCR\") into the\n"
    "512 x 512 image it describes, written as a RAW file. Without arguments it asks\n"
    "four questions on the console.\n"
    "\n"
    "  Input file :                     the screen file to read\n"
    "  Output file (plase add .RAW):    the RAW file to write (used as typed)\n"
    "  Preview (1 = on, 0 = off) :      1 draws the image on the terminal while converting\n"
    "  .RAW format(...) :               1 writes 8-bit colour indices (1 channel, header 512),\n"
    "                                   anything else 24-bit RGB (3 channels, header 1538)\n"
    "\n"
    "Scripted use: give the four answers on standard input, one per line (CR LF or LF):\n"
    "  printf 'demo.s2d\\r\\nout.raw\\r\\n0\\r\\n1\\r\\n' | s2draw > dialogue.txt\n"
    "The exit code is 0 after every end, errors included; errors are reported in the dialogue.\n"
    "\n"
    "Commands, with Linux file names and no questions ('s2draw COMMAND --help'):\n";

constexpr std::string_view HelpEnd = "\nSee the README and s2draw(1) for more.\n";

std::string helpText() {
    std::string text(HelpText);
    for (const Command& command : allCommands()) {
        text += "  ";
        text += command.name;
        // Pads the name to 10 characters so that the summaries line up: "studio" (6) gets 4
        // spaces. A longer name gets one space, as the unsigned 10 - size would wrap around.
        text.append(command.name.size() < 10 ? 10 - command.name.size() : 1, ' ');
        text += command.summary;
        text += '\n';
    }
    return text += HelpEnd;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
    if (arguments.empty()) return {};
    const std::string_view first = arguments.front();
    // Looked up before the options and whatever the argument count, so `studio --help` goes to the
    // command. The pointer stays valid: it points into a static table built once.
    if (const Command* command = findAnyCommand(first)) return {CommandLine::Action::Command, {}, command};
    // Accepted only when alone: `--help x` falls through to the refusal.
    if (arguments.size() == 1 && (first == "--help" || first == "-h")) {
        return {CommandLine::Action::Help, helpText()};
    }
    if (arguments.size() == 1 && first == "--version") {
        return {CommandLine::Action::Version, "s2draw " S2DRAW_VERSION "\n"};
    }
    // The argument is echoed to a terminal: quoted, control bytes in it cannot act there.
    const std::string refusal = "s2draw: unexpected argument " + quotedWord(first) +
                                " (s2draw takes no arguments; it asks its questions)\n"
                                "Try 's2draw --help' for more information.\n";
    return {CommandLine::Action::Refuse, refusal};
}

}  // namespace s2draw
