#pragma once
// `s2draw import [OPTIONS] PICTURE SCREENFILE`: an edited picture put back into a screen file,
// changing only the bytes that it must.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "commands/EditFile.h"

namespace s2draw {

int runImportCommand(int argc, char** argv);

// An edit's input of one kind read from its bytes into request: a picture (a 512 x 512 PNG), a
// sheet (a PNG of any size), a map CSV, a palette file. The reasons why it cannot be, each as
// import says it after "s2draw: NAME: "; none when request holds it. The studio reads its bodies
// through it.
std::vector<std::string> readEditInput(EditInput input, std::span<const std::uint8_t> bytes, EditRequest& request);

}  // namespace s2draw
