#pragma once
// Folder converter/: the dialogue's run (its flow, its pass of the tile walk, RAW writing, preview
// drawing). It uses display/, console/, files/, codecs/, image/, format/ and base/.
// One run of the converter: the banner, the four questions, the report of the screen file's
// places, the tile walk and the closing text. Every end of the run passes through FatalError.
namespace s2draw {

class BinaryFile;
class ConsoleOut;
class FatalError;
class KeySource;
class LineInput;
class PreviewSurface;

class Converter {
public:
    struct Services {
        ConsoleOut& console;
        LineInput& input;
        BinaryFile& files;
        FatalError& fatal;
        PreviewSurface& surface;
        KeySource& keys;  // the answers' keys, which also end the preview's hold
    };
    explicit Converter(Services services) : s_(services) {}

    // Runs to the end; it never returns (the end is thrown as a RunEnd, see FatalError).
    [[noreturn]] void run();

private:
    Services s_;
};

}  // namespace s2draw
