#pragma once
// The commands' words on standard error, in one place so that every command speaks alike:
//   - a file's failure: "s2draw: NAME: reason";
//   - a usage error: "s2draw COMMAND: reason" and the pointer to the command's help, exit status 2;
//   - a name in any message, quoted as coreutils quotes it (shell-escape style), so that a crafted
//     name cannot act on the terminal and every name can be told from every other; and what the
//     option parser echoes of an argument, with its control bytes escaped.
#include <string>
#include <string_view>

#include "format/ScreenPlaces.h"

namespace s2draw {

// A Linux name as a message shows it. A name of letters, digits and the marks that no shell
// treats specially ("%+,-./:@]_" and the like, and printable UTF-8 characters) stays as it is.
// Any other is put in single quotes (in double quotes when its only trouble is a single quote),
// and each control byte, and each byte that is not part of a UTF-8 character, is written as a
// shell's $'...' escape: "a\x1b[31mb" shows as 'a'$'\033''[31mb'. Pasted into a shell, the
// result is the name again.
std::string quotedName(std::string_view name);

// The same quoting, with the quotes always there: for a word that a message sets in quotes.
std::string quotedWord(std::string_view word);

// A text that holds what a user typed somewhere within it (the option parser's messages echo
// arguments): left as it is, but for each run of control bytes and bytes outside UTF-8, which is
// written as a shell's $'...': "--x\x1b[2J" shows as --x$'\033'[2J.
std::string visibleText(std::string_view text);

inline constexpr std::string_view NotScreenFile =
    "not a screen file (it does not start with \"SEGA SATURN SCR\")";

// Why an output is not written (commands/OutputChecks).
inline constexpr std::string_view OutputExists = "already exists (use --force to replace it)";
inline constexpr std::string_view OutputNotAFile = "is not a file; it is left as it is";
inline constexpr std::string_view OutputIsAnInput = "is one of the inputs; it is left as it is";
inline constexpr std::string_view ReplacedWhileWaiting =
    "was replaced by another run while this one waited for it; nothing is written (run it again to edit "
    "what the other run wrote)";
inline constexpr std::string_view OwnerCannotBeKept =
    "its owner and group cannot be given to a new file by this user; -o writes the result to a new file";
inline constexpr std::string_view OutputHasOtherNames =
    "has other names (hard links), which would keep the old content; -o writes the result to a new file "
    "(--force replaces it all the same)";
inline constexpr std::string_view StandardOutputIsAnInput = "is one of the inputs; nothing is written to it";
// The usage error of --in-place with "-" as the file that it would replace.
inline constexpr std::string_view InPlaceOfStandardInput = "--in-place replaces a file; standard input (-) is none (give -o)";
// The usage error of --json with -o -: the summary and the result would share the stream.
inline constexpr std::string_view JsonAndStandardOutput = "--json and -o - would both write to standard output";
// holds: what the output is ("a picture", "a screen file").
std::string standardOutputIsATerminal(std::string_view holds);

// A count and its noun, in the singular for one: counted(1, "tile", "tiles") is "1 tile",
// counted(0, "tile", "tiles") "0 tiles".
std::string counted(long long count, std::string_view one, std::string_view many);

// What a command says when it lacks the memory for a file: "not enough memory to " and what,
// as "not enough memory to read it". The words alone, for a line that must not allocate.
inline constexpr std::string_view NotEnoughMemory = "not enough memory";
std::string notEnoughMemory(std::string_view toDo);
// "s2draw: not enough memory" on standard error, written without taking memory: for a run that
// ran out of it.
void reportNotEnoughMemory();

// The system's wording of an errno value ("No such file or directory").
std::string systemReason(int error);

// "s2draw: NAME: reason" and a line end, NAME quoted.
std::string failureLine(std::string_view name, std::string_view reason);

// "s2draw: standard output: reason" and a line end: the stream has no name to quote.
std::string standardOutputFailure(std::string_view reason);

// Writes a failure line to standard error and returns 1, the exit status of a command that
// failed. A failure that a termination signal caused (a read it interrupted) is no failure of the
// file: nothing is written, and the process dies of the signal, as it does in every command.
int reportFailure(const std::string& line);

// The command's usage line and the pointer to its help, for command "s2draw convert":
// "s2draw convert: reason", then "Try 's2draw convert --help' for more information." The reason
// is shown through visibleText.
std::string usageLines(std::string_view command, std::string_view reason);

// Writes usageLines to standard error; returns 2, the exit status of a usage error.
int usageError(std::string_view command, std::string_view reason);

// "tile C,R (pixels X,Y to X2,Y2)" for tile row * 64 + column.
std::string tileName(int tile);

// "the header", "the map", "the colour table", "the patterns".
std::string_view areaName(ScreenArea area);

// Why import refuses a plan (or its result), as the line says it after "s2draw: PICTURE: ".
struct ImportProblem;
std::string importProblemReason(const ImportProblem& problem);

}  // namespace s2draw
