#pragma once
// `s2draw info [--json] FILE...`: what a user asks about a screen file, without converting it: the
// signature check, the size, the three places as the dialogue prints them, the map words, what lies
// past the end of the file and how many colour indices the picture uses. As text, or as JSON Lines
// (one object per file, in the order given).
//
// JSON needs UTF-8, and Linux names are any bytes: a name's bytes that are not UTF-8 are written as
// U+FFFD, the replacement character, each invalid byte one.
namespace s2draw {

int runInfoCommand(int argc, char** argv);

}  // namespace s2draw
