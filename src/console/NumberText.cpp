/*
 * Renders a float through a decimal form: the magnitude is rounded to seven digits with a power of
 * ten, and the place of the decimal point then helps decide between plain and exponent notation.
 * Sign, zero, NaN and infinity are settled first, so the digit code sees only finite, nonzero
 * magnitudes.
 */
#include "console/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace s2draw {

namespace {

constexpr int SingleDigits = 7;

// The printed magnitude as digits × 10^exponent, with no trailing zero in the digits.
struct Decimal {
    std::string digits;
    // The power of the last digit, not of the first: 1500 is 15 with exponent 2.
    int exponent = 0;
};

void dropTrailingZeros(std::string& digits) {
    const auto last = digits.find_last_not_of('0');
    digits.erase(last == std::string::npos ? 1 : last + 1);
}

// The rounding works on the exact decimal text of the widened value, never on float arithmetic,
// so that 12345675 rounds up and 0.13 (0.1299999952...) prints as .13.
Decimal sevenDigits(double magnitude) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15e", magnitude);  // d.ddddddddddddddde±XX
    std::string digits;
    digits += text[0];
    digits.append(text + 2, 15);
    int leading = std::atoi(text + 18);  // the power of ten of the first digit

    dropTrailingZeros(digits);
    if (digits.size() > static_cast<std::size_t>(SingleDigits)) {
        const bool roundUp = digits[SingleDigits] >= '5';
        digits.resize(SingleDigits);
        if (roundUp) {
            int at = SingleDigits - 1;
            while (at >= 0 && digits[static_cast<std::size_t>(at)] == '9') {
                digits[static_cast<std::size_t>(at)] = '0';
                --at;
            }
            if (at < 0) {
                // Seven nines carry past the first digit: a single 1 remains, one power of ten
                // higher.
                digits = "1";
                ++leading;
            } else {
                ++digits[static_cast<std::size_t>(at)];
            }
        }
        dropTrailingZeros(digits);
    }
    return {digits, leading - static_cast<int>(digits.size()) + 1};
}

// pointAt counts the digits before the point, and is zero or negative for a pure fraction: the
// digits 15 give 1500 at 4, 1.5 at 1 and .015 at -1.
std::string fixedForm(const Decimal& number, int pointAt) {
    const int count = static_cast<int>(number.digits.size());
    if (pointAt >= count) return number.digits + std::string(static_cast<std::size_t>(pointAt - count), '0');
    if (pointAt > 0) {
        return number.digits.substr(0, static_cast<std::size_t>(pointAt)) + "." +
               number.digits.substr(static_cast<std::size_t>(pointAt));
    }
    return "." + std::string(static_cast<std::size_t>(-pointAt), '0') + number.digits;
}

std::string exponentForm(const Decimal& number, int pointAt) {
    std::string text(1, number.digits[0]);
    if (number.digits.size() > 1) text += "." + number.digits.substr(1);
    const int power = pointAt - 1;
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", power < 0 ? '-' : '+', std::abs(power));
    return text + tail;
}

}  // namespace

Bytes formatSingle(float value) {
    // Negative zero and NaN do not compare below zero, so both get the blank.
    const bool negative = value < 0.0f;
    Bytes text(negative ? "-" : " ");
    const double magnitude = std::fabs(static_cast<double>(value));
    if (std::isnan(magnitude)) return text + "NaN";
    if (std::isinf(magnitude)) return text + "Inf";
    if (magnitude == 0.0) return text + "0";

    const Decimal number = sevenDigits(magnitude);
    const int pointAt = number.exponent + static_cast<int>(number.digits.size());
    // The last digit's power counts too, so a small number with many digits takes the exponent
    // form: 0.0000001 prints as .0000001, but 0.01234567 (exponent -8) as 1.234567E-02.
    if (std::abs(number.exponent) <= SingleDigits && pointAt <= SingleDigits) {
        return text + fixedForm(number, pointAt);
    }
    return text + exponentForm(number, pointAt);
}

}  // namespace s2draw
