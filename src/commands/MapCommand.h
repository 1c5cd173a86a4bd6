#pragma once
// s2draw map: a screen file's map words as CSV (codecs/MapCsv), to be edited and put back with
// `import --map`.
namespace s2draw {

int runMapCommand(int argc, char** argv);

}  // namespace s2draw
