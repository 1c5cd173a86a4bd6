// Arbitrary bytes as the answers' keys. The first byte chooses the way they come: from a
// redirected standard input (shown on the screen or not) or from a terminal's keyboard, through
// the key decoder. Answers are read until the bytes run out: no crash, no answer longer than 255
// bytes, and the run ends only by the end of the input or a break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "console/AnswerEditor.h"
#include "console/ConsoleOut.h"
#include "console/RedirectedKeys.h"
#include "console/TerminalKeys.h"
#include "base/FatalError.h"

namespace {

class Discard final : public s2draw::ByteSink {
public:
    void write(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace s2draw;
    if (size == 0) return 0;
    const unsigned mode = data[0] % 4;
    const ByteView bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t next = 0;

    Discard stream;
    Discard screen;
    ConsoleOut::Setup setup;
    setup.redirected = mode == 0 || mode == 3;
    setup.stream = &stream;
    setup.screen = &screen;
    setup.screenRows = mode == 2 ? 3 : 25;  // a low screen scrolls the echo often
    setup.start = {setup.screenRows, 79};
    ConsoleOut console(setup);
    FatalError fatal(console);

    std::unique_ptr<KeySource> keys;
    if (mode < 2) {
        keys = std::make_unique<RedirectedKeys>([&]() -> StandardInput::Result {
            if (next >= bytes.size()) return {StandardInput::Status::End};
            return {StandardInput::Status::Byte, byteAt(bytes, next++)};
        });
    } else {
        keys = std::make_unique<TerminalKeys>(TerminalKeys::Keyboard{
            [&](int timeoutMs) -> Terminal::ReadResult {
                if (next < bytes.size()) return {Terminal::ReadStatus::Byte, byteAt(bytes, next++)};
                return {timeoutMs < 0 ? Terminal::ReadStatus::Closed : Terminal::ReadStatus::Timeout};
            },
            [&] { next = bytes.size(); }});
    }
    AnswerEditor editor(console, fatal, *keys);
    try {
        for (;;) {
            const Bytes answer = editor.readAnswer();
            if (answer.size() > AnswerLine::MaxAnswer) std::abort();
            const CursorPos cursor = console.cursor();
            if (cursor.row < 1 || cursor.row > setup.screenRows || cursor.column < 0 || cursor.column > 80) {
                std::abort();
            }
        }
    } catch (const RunEnd& end) {
        if (end.kind == EndKind::Error && end.errorNumber != 62) std::abort();
        if (end.kind != EndKind::Error && end.kind != EndKind::Break) std::abort();
    }
    return 0;
}
