#pragma once
#include <string_view>

namespace s2draw {
// Somewhere bytes are written to: standard output, a terminal, or a test's capture.
// A failed or short write is not reported: the console's output never fails the run.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
};
}  // namespace s2draw
