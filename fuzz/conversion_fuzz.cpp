// A whole conversion of an arbitrary screen file. The first byte chooses the run: bit 0 the kind
// (set: 8-bit grayscale), bit 1 the preview (kept off-screen), bit 2 whether the rest is the whole
// file as it is (set) or the file after a correct signature, so that most inputs reach the walk,
// bit 3 whether the output is the input file itself. Every run must end normally: after the
// signature message with no byte written, or after the closing text with an output that holds
// exactly the image that the file's bytes give (computed apart from the converter's services; when
// the output is the input, each read sees the pixels written before it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ReferenceImage.h"
#include "support/TempDir.h"
#include "support/WholeRun.h"
#include "support/Workspace.h"

namespace {

using namespace s2draw;
using namespace s2draw::test;

constexpr std::string_view Signature = "SEGA SATURN SCR";
constexpr std::string_view NotAScreenFile = "This is not a .S2D or SEGA SATURN SCR file!\r\n";

[[noreturn]] void fail(const char* what, const std::string& dialogue) {
    std::fprintf(stderr, "conversion_fuzz: %s\n--- dialogue ---\n%s\n", what, dialogue.c_str());
    std::abort();
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Workspace workspace("conversion-fuzz");
    if (size == 0) return 0;
    const bool gray = (data[0] & 1) != 0;
    const bool preview = (data[0] & 2) != 0;
    const bool asIs = (data[0] & 4) != 0;
    const bool intoInput = (data[0] & 8) != 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string screenFile = asIs ? rest : std::string(Signature) + rest;

    const std::filesystem::path input = workspace / "IN.S2D";
    const std::filesystem::path output = intoInput ? input : workspace / "OUT.RAW";
    writeFile(input, screenFile);
    if (!intoInput) std::filesystem::remove(output);

    WholeRunSetup setup;
    setup.answers = answersFor(input.string(), output.string(), preview ? 1 : 0, gray ? 1 : 0);
    const WholeRunResult run = runWhole(std::move(setup));

    if (run.end.kind != EndKind::Normal) fail("the run did not end normally", run.dialogue);
    if (screenFile.compare(0, Signature.size(), Signature) != 0) {
        if (!endsWith(run.dialogue, NotAScreenFile)) fail("no signature message", run.dialogue);
        if (intoInput ? readFile(input) != screenFile : std::filesystem::exists(output)) {
            fail("bytes written without a screen file", run.dialogue);
        }
        return 0;
    }
    const std::string_view closing = gray ? "Header = 512\r\n" : "Header = 1538\r\n";
    if (!endsWith(run.dialogue, closing)) fail("no closing text", run.dialogue);

    const RawKind kind = gray ? RawKind::Gray8 : RawKind::Rgb24;
    MemoryFile expected{intoInput ? screenFile : std::string()};
    MemoryFile in{screenFile};
    computeImage(intoInput ? expected : in, expected, kind);
    if (readFile(output) != expected.bytes) fail("the output is not the image", run.dialogue);
    return 0;
}
