#pragma once
// A byte sink that keeps everything written to it, and counts the writes.
#include <string>
#include <string_view>
#include <utility>

#include "platform/ByteSink.h"

namespace s2draw::test {

class ByteCapture final : public ByteSink {
public:
    void write(std::string_view bytes) override {
        bytes_.append(bytes);
        ++writes_;
    }
    const std::string& bytes() const { return bytes_; }
    int writes() const { return writes_; }
    std::string take() {
        writes_ = 0;
        return std::exchange(bytes_, {});
    }

private:
    std::string bytes_;
    int writes_ = 0;
};

}  // namespace s2draw::test
