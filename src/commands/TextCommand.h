#pragma once
// s2draw text: a line of text put into a screen file's map through a table file (codecs/TextTable):
// the map words that the table gives for the text, from one tile to the right, written through the
// one edit of import (commands/EditFile), so that only those words change and a refusal writes
// nothing.
namespace s2draw {

int runTextCommand(int argc, char** argv);

}  // namespace s2draw
