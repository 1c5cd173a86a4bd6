#pragma once
// What the screen file and RAW image tests share: the services of a run with a captured console,
// the input and output opened as the converter opens them, and the end of a run caught.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "console/ConsoleOut.h"
#include "files/BinaryFile.h"
#include "platform/ByteSink.h"
#include "base/FatalError.h"
#include "support/ByteCapture.h"
#include "support/TempDir.h"

namespace s2draw::test {

class ImageRun {
public:
    ImageRun() : console_(ConsoleOut::Setup::redirectedTo(sink_)), fatal_(console_), files_(fatal_) {}

    BinaryFile& files() { return files_; }
    const TempDir& dir() const { return dir_; }
    const std::string& consoleText() const { return sink_.bytes(); }

    std::filesystem::path inputPath() const { return dir_ / "INPUT.S2D"; }
    std::filesystem::path outputPath() const { return dir_ / "OUTPUT.RAW"; }

    // The input as file number 1, holding bytes.
    void openInput(std::string_view bytes) {
        writeFile(inputPath(), bytes);
        files_.open(inputPath().string(), 1);
    }
    // The output as file number 2, left as it is when it exists.
    void openOutput() { files_.open(outputPath().string(), 2); }
    void openOutputAs(const std::filesystem::path& path) { files_.open(path.string(), 2); }

    // Every held byte reaches its file; then the files may be read directly.
    void closeFiles() { files_.closeAll(); }
    std::string output() {
        closeFiles();
        return readFile(outputPath());
    }

    // Runs action, which must end the run, and returns how it ended.
    RunEnd endOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const RunEnd& end) {
            return end;
        }
        ADD_FAILURE() << "the run went on";
        return {};
    }

private:
    TempDir dir_;
    ByteCapture sink_;
    ConsoleOut console_;
    FatalError fatal_;
    BinaryFile files_;
};

}  // namespace s2draw::test
