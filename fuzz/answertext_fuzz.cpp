// Any answer line through the text conversion: no crash, and an accepted text is a piece of the
// line no longer than it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/AnswerConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const s2draw::ByteView line(reinterpret_cast<const char*>(data), size);
    const auto text = s2draw::convertText(line);
    if (text && line.find(*text) == s2draw::ByteView::npos) std::abort();
    return 0;
}
