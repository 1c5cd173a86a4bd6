#pragma once
// The dialogue's screen file: ScreenFile reading the input, file number 1, through the numbered
// files, so that every read is a positioned transfer (or a span of them) that sees the file as it
// stands.
#include <cstring>

#include "base/Bytes.h"
#include "files/BinaryFile.h"
#include "format/ScreenFile.h"

namespace s2draw {

class InputFileSource : public ScreenSource {
public:
    static constexpr int FileNumber = 1;

    explicit InputFileSource(BinaryFile& files) : files_(files) {}

    void read(std::int32_t position, std::span<std::uint8_t> into,
              const std::source_location& where) override {
        files_.getEach(FileNumber, position, {reinterpret_cast<char*>(into.data()), into.size()}, where);
    }
    void readAtOnce(std::int32_t position, std::span<std::uint8_t> into,
                    const std::source_location& where) override {
        buffer_.resize(into.size());
        files_.get(FileNumber, position, buffer_, where);
        std::memcpy(into.data(), buffer_.data(), into.size());
    }

private:
    BinaryFile& files_;
    Bytes buffer_;  // the transfer buffer of reads at once
};

// The source is a base so that it is made before the ScreenFile that reads from it.
class InputScreenFile : private InputFileSource, public ScreenFile {
public:
    using InputFileSource::FileNumber;
    explicit InputScreenFile(BinaryFile& files)
        : InputFileSource(files), ScreenFile(static_cast<InputFileSource&>(*this)) {}
};

}  // namespace s2draw
