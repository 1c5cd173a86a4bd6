#pragma once
// Where FatalError writes its one-line report and the pause text: the console, or a test's capture.
// Kept this narrow so that the end of a run sits below the console that shows it.
#include "base/Bytes.h"

namespace s2draw {

class ReportSink {
public:
    virtual ~ReportSink() = default;
    // Through the console's character rules, with no fit test.
    virtual void writeText(ByteView text) = 0;
    virtual void newLine() = 0;
};

}  // namespace s2draw
