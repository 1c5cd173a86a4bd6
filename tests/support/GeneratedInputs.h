#pragma once
// The generated screen files that every way of reading must read alike: a normal one, one cut
// short, one whose colour table runs past the end, one of odd map words, one whose colour table
// lies far away at a rounded place, the bare signature.
#include <string>
#include <vector>

namespace s2draw::test {

struct GeneratedInput {
    const char* name;
    std::string bytes;
};

std::vector<GeneratedInput> generatedInputs();

}  // namespace s2draw::test
