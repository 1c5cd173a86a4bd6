// Any answer line through the number conversion: no crash, and an accepted value is a finite
// single-precision number that is never minus zero.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/AnswerConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const s2draw::ByteView line(reinterpret_cast<const char*>(data), size);
    const s2draw::NumberAnswer answer = s2draw::convertNumber(line);
    if (answer.accepted()) {
        if (!std::isfinite(answer.value)) std::abort();
        if (answer.value == 0.0f && std::signbit(answer.value)) std::abort();
    }
    return 0;
}
