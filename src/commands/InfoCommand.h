#pragma once
// `s2draw info [--json] FILE...`: what a user asks about a screen file, without converting it: the
// signature check, the size, the three places as the dialogue prints them, the map words, what lies
// past the end of the file and how many colour indices the picture uses. As text, or as JSON Lines
// (one object per file, in the order given), which also give every area as 0-based [start, end).
//
// JSON needs UTF-8, and Linux names are any bytes: in a name, each stretch of bytes that does not
// decode as UTF-8 (a byte that starts no character, or a character cut short) is written as one
// U+FFFD, the replacement character; the valid bytes around it stay as they are.
#include <string>

namespace s2draw {

struct ScreenFacts;

int runInfoCommand(int argc, char** argv);

// The line that `info --json` prints for the file of that name with these facts.
std::string infoJsonLine(const std::string& name, const ScreenFacts& facts);

}  // namespace s2draw
