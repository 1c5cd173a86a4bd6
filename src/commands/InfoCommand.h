#pragma once
// `s2draw info [--json] FILE...`: what a user asks about a screen file, without converting it: the
// signature check, the size, the three places as the dialogue prints them, the map words, what lies
// past the end of the file and how many colour indices the picture uses. As text, or as JSON Lines
// (one object per file, in the order given), which also give every area as 0-based [start, end).
//
// JSON needs UTF-8, and Linux names are any bytes: in a name, each stretch of bytes that does not
// decode as UTF-8 (a byte that starts no character, or a character cut short) is written as one
// U+FFFD, the replacement character; the valid bytes around it stay as they are.
//
// `s2draw info --tiles FILE`: the facts of each of the 4,096 tiles, one JSON object a line in map
// order (row by row): its place [C, R], its map word, its pattern's bytes as 0-based [start, end),
// how many other tiles read any of them (shares_with), and which of the header, the map and the
// colour table they lie on (overlaps).
#include <string>

#include "format/ScreenReading.h"

namespace s2draw {


enum class InfoKind { Text, Json, Tiles };

// What info writes of one file.
struct InfoText {
    std::string out;          // for standard output, exactly as the command writes it
    std::string problem;      // why the file cannot be told, for "s2draw: NAME: problem"; empty when it can
    bool screenFile = false;  // false: the command's exit status is 1
};

// One file told as `s2draw info [--json|--tiles] NAME` tells it (the studio serves the same text).
// reading holds the buffers, reused from file to file. A termination signal that ends a wait for a
// stream's bytes is left for the caller to act on.
InfoText tellScreenFile(const std::string& name, InfoKind kind, ScreenReading& reading);
InfoText tellScreenFile(const std::string& name, InfoKind kind);

int runInfoCommand(int argc, char** argv);

}  // namespace s2draw
