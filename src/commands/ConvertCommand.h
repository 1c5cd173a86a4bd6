#pragma once
// `s2draw convert [OPTIONS] FILE...`: each screen file to an indexed PNG (its colour indices as
// pixels, its 256 colours as the palette) or to the bytes that the dialogue writes into a fresh RAW
// file of either kind, with no dialogue. Several files convert in parallel on a fixed number of
// workers, each holding one file at a time, so memory stays bounded whatever the number of files.
namespace s2draw {

int runConvertCommand(int argc, char** argv);

}  // namespace s2draw
