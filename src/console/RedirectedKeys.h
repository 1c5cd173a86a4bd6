#pragma once
// Keys from a redirected standard input: each byte has the effect of the control character or
// character with its code. Two choices of ours:
//  - byte 0 is typed as 254;
//  - byte 10 ends the answer like 13, except directly after the 13 that ended the answer before
//    it, so files of CR LF lines and of LF lines give the same answers.
#include <functional>

#include "console/KeySource.h"
#include "platform/Terminal.h"

namespace s2draw {

class RedirectedKeys final : public KeySource {
public:
    using ReadByte = std::function<StandardInput::Result()>;
    explicit RedirectedKeys(StandardInput& input);
    explicit RedirectedKeys(ReadByte readByte);

    Result nextKey() override;
    void discardTypedAhead() override {}  // a file's bytes are not typed ahead: nothing is lost
    bool fromTerminal() const override { return false; }

private:
    ReadByte readByte_;
    bool afterCarriageReturn_ = false;  // the last byte read was 13, which ended an answer
};

}  // namespace s2draw
