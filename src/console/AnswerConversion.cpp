#include "console/AnswerConversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/FatalError.h"

namespace s2draw {

namespace {

constexpr int SignificantDigits = 18;
constexpr int ExponentLimit = 32767;

bool isBlank(unsigned char byte) { return byte == ' '; }
bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
unsigned char upper(unsigned char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Reads a line from left to right. Inside a decimal number blanks are skipped wherever they stand,
// so the decimal reader peeks through them; the ampersand forms read bytes as they stand.
class Reader {
public:
    explicit Reader(ByteView line) : line_(line) {}

    bool atEnd() const { return next_ >= line_.size(); }
    unsigned char peek() const { return atEnd() ? 0 : byteAt(line_, next_); }
    void take() { ++next_; }
    void skipBlanks() {
        while (!atEnd() && isBlank(peek())) take();
    }
    // The next byte that is not a blank, without taking it.
    unsigned char peekPastBlanks() {
        skipBlanks();
        return peek();
    }
    bool onlyBlanksLeft() {
        skipBlanks();
        return atEnd();
    }

private:
    ByteView line_;
    std::size_t next_ = 0;
};

// What was read of a number before its suffix.
struct NumberForm {
    bool hasDigits = false;
    bool hasPointOrExponent = false;
    bool negative = false;
    long double magnitude = 0;  // decimal: the extended-precision value; ampersand: see below
    // Ampersand forms only: the digits as gathered, and whether they passed 32 bits.
    bool ampersand = false;
    std::uint64_t gathered = 0;
    bool tooWide = false;
};

NumberForm readDecimal(Reader& in) {
    NumberForm form;
    const unsigned char sign = in.peekPastBlanks();
    if (sign == '+' || sign == '-') {
        form.negative = sign == '-';
        in.take();
    }
    std::string significant;  // at most 18 digits, no leading zeros
    int scale = 0;            // the power of ten that the significant digits stand for
    bool afterPoint = false;
    for (;;) {
        const unsigned char byte = in.peekPastBlanks();
        if (isDigit(byte)) {
            form.hasDigits = true;
            const bool leadingZero = byte == '0' && significant.empty();
            if (significant.size() < SignificantDigits && !leadingZero) {
                significant.push_back(static_cast<char>(byte));
                if (afterPoint) --scale;
            } else if (leadingZero) {
                if (afterPoint) --scale;
            } else if (!afterPoint) {
                ++scale;  // a digit past the 18th before the point only scales the value
            }
            in.take();
        } else if (byte == '.' && !afterPoint) {
            afterPoint = true;
            form.hasPointOrExponent = true;
            in.take();
        } else {
            break;
        }
    }
    const unsigned char letter = upper(in.peekPastBlanks());
    int exponent = 0;
    if (letter == 'E' || letter == 'D') {
        form.hasPointOrExponent = true;
        in.take();
        bool negativeExponent = false;
        const unsigned char exponentSign = in.peekPastBlanks();
        if (exponentSign == '+' || exponentSign == '-') {
            negativeExponent = exponentSign == '-';
            in.take();
        }
        while (isDigit(in.peekPastBlanks())) {
            exponent = std::min(ExponentLimit, exponent * 10 + (in.peek() - '0'));
            in.take();
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (!significant.empty()) {
        // strtold rounds the decimal text correctly to extended precision.
        const std::string text = significant + "e" + std::to_string(scale + exponent);
        form.magnitude = std::strtold(text.c_str(), nullptr);
    }
    return form;
}

NumberForm readAmpersand(Reader& in) {
    NumberForm form;
    form.ampersand = true;
    in.take();  // the ampersand
    int base = 8;
    const unsigned char prefix = upper(in.peek());
    if (prefix == 'H') {
        base = 16;
        in.take();
    } else if (prefix == 'O') {
        in.take();
    }
    if (in.peek() == '+' || in.peek() == '-') {
        form.negative = in.peek() == '-';
        in.take();
    }
    for (;;) {
        const unsigned char byte = upper(in.peek());
        int digit = -1;
        if (isDigit(byte)) digit = byte - '0';
        if (base == 16 && byte >= 'A' && byte <= 'F') digit = byte - 'A' + 10;
        if (digit < 0 || digit >= base) break;
        form.hasDigits = true;
        form.gathered = form.gathered * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (form.gathered > 0xFFFFFFFFu) {
            form.tooWide = true;
            form.gathered &= 0xFFFFFFFFu;
        }
        in.take();
    }
    return form;
}

// The bit pattern of an ampersand form, the sign applied in 32 bits (&H-1F is -31).
std::uint32_t ampersandPattern(const NumberForm& form) {
    const auto bits = static_cast<std::uint32_t>(form.gathered);
    return form.negative ? 0u - bits : bits;
}

float ampersandValue(const NumberForm& form, bool read32) {
    const std::uint32_t pattern = ampersandPattern(form);
    if (!read32 && pattern <= 0xFFFFu) {
        return static_cast<float>(static_cast<std::int16_t>(pattern));
    }
    return static_cast<float>(static_cast<std::int32_t>(pattern));
}

bool fitsSigned32(const NumberForm& form) {
    if (form.ampersand) {
        return form.negative ? form.gathered <= 0x80000000u : form.gathered <= 0x7FFFFFFFu;
    }
    const long double value = form.negative ? -form.magnitude : form.magnitude;
    return value >= -2147483648.0L && value <= 2147483647.0L;
}

}  // namespace

std::optional<ByteView> refusalMessage(Refusal refusal) {
    switch (refusal) {
    case Refusal::Overflow: return errorText(6);
    case Refusal::TypeMismatch: return errorText(13);
    case Refusal::Redo: break;
    }
    return std::nullopt;
}

std::optional<Bytes> convertText(ByteView line) {
    std::size_t start = 0;
    while (start < line.size() && isBlank(byteAt(line, start))) ++start;
    const ByteView rest = line.substr(start);
    if (!rest.empty() && rest.front() == '"') {
        const auto closing = rest.find('"', 1);
        if (closing == ByteView::npos) return Bytes(rest.substr(1));
        const ByteView after = rest.substr(closing + 1);
        if (after.find_first_not_of(' ') != ByteView::npos) return std::nullopt;
        return Bytes(rest.substr(1, closing - 1));
    }
    if (rest.find(',') != ByteView::npos) return std::nullopt;
    const auto last = rest.find_last_not_of(' ');
    return last == ByteView::npos ? Bytes() : Bytes(rest.substr(0, last + 1));
}

NumberAnswer convertNumber(ByteView line) {
    Reader in(line);
    NumberForm form = in.peekPastBlanks() == '&' ? readAmpersand(in) : readDecimal(in);

    // Decimal overflow is found while the number is formed, before its suffix is looked at.
    float value = 0.0f;
    if (form.ampersand) {
        if (form.tooWide) return {0.0f, Refusal::Overflow};
    } else {
        if (form.magnitude >= static_cast<long double>(DBL_MAX)) return {0.0f, Refusal::Overflow};
        value = static_cast<float>(static_cast<double>(form.magnitude));
        if (std::isinf(value)) return {0.0f, Refusal::Overflow};
        if (form.negative) value = -value;
    }

    // A decimal number's suffix may stand after blanks, as inside the number; an ampersand
    // form's must follow its digits directly.
    const unsigned char suffix = form.ampersand ? in.peek() : in.peekPastBlanks();
    bool read32 = false;
    if (suffix == '!' || suffix == '#' || suffix == '%' || suffix == '&') {
        in.take();
        const bool wholeNumber = form.hasDigits && !form.hasPointOrExponent;
        if (suffix == '%') {
            const float checked = form.ampersand ? ampersandValue(form, false) : value;
            if (!wholeNumber || checked < -32768.0f || checked > 32767.0f) {
                return {0.0f, Refusal::TypeMismatch};
            }
        }
        if (suffix == '&') {
            if (!wholeNumber || !fitsSigned32(form)) return {0.0f, Refusal::TypeMismatch};
            read32 = true;
        }
    }
    if (!in.onlyBlanksLeft()) return {0.0f, Refusal::Redo};
    if (form.ampersand) value = ampersandValue(form, read32);
    if (value == 0.0f) value = 0.0f;  // no minus zero, whatever the sign said
    return {value, std::nullopt};
}

}  // namespace s2draw
