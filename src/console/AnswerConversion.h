#pragma once
// Turning an accepted answer line into the value that a question asked for. Pure functions: the
// line goes in, the value or the reason for refusing it comes out.
//
// Text: leading blanks skipped; a double-quoted text runs to the closing quote (or the line's
// end) and only blanks may follow it; otherwise the text runs to the line's end with trailing
// blanks dropped, and a comma refuses the answer (it would begin a second item).
//
// Number: a decimal number with blanks allowed anywhere inside, an optional D or E exponent and an
// optional type suffix (! # % &), or an &H / &O / & integer. The decimal value keeps 18 significant
// digits and is formed in extended precision, then rounded to double and to single precision.
#include <optional>

#include "base/Bytes.h"

namespace s2draw {

// Why a line was refused: Redo alone writes only "Redo from start".
enum class Refusal { Redo, Overflow, TypeMismatch };

// The message written before "Redo from start", or nothing.
std::optional<ByteView> refusalMessage(Refusal refusal);

// The text, or nothing when the line is refused (with "Redo from start" alone).
std::optional<Bytes> convertText(ByteView line);

struct NumberAnswer {
    float value = 0.0f;
    std::optional<Refusal> refusal;  // set when the line is refused; value is then meaningless
    bool accepted() const { return !refusal; }
};
NumberAnswer convertNumber(ByteView line);

}  // namespace s2draw
