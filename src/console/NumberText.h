#pragma once
// The text of a printed single-precision number: a sign position ("-" or a blank) and at most
// seven significant digits, in fixed form up to 9999999 and in exponent form (1.234568E+07)
// beyond, the eighth digit rounding half up.
#include "base/Bytes.h"

namespace s2draw {

Bytes formatSingle(float value);

}  // namespace s2draw
