// The printed text of single-precision numbers: seven significant digits from the exact decimal
// text of the value, the eighth rounding half up, fixed form up to 9999999 and down to 1E-07.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "console/NumberText.h"

namespace s2draw::test {
namespace {

struct Case {
    float value;
    const char* text;
};

// Printed into the cases' names, which must be the same in every run.
void PrintTo(const Case& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class FormatSingleTest : public ::testing::TestWithParam<Case> {};

TEST_P(FormatSingleTest, GivesTheText) {
    EXPECT_EQ(formatSingle(GetParam().value), GetParam().text) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FormatSingleTest,
    ::testing::Values(Case{52.0f, " 52"}, Case{65587.0f, " 65587"}, Case{1234567.0f, " 1234567"},
                      Case{9999999.0f, " 9999999"}, Case{10000000.0f, " 1E+07"},
                      Case{12345675.0f, " 1.234568E+07"}, Case{16777216.0f, " 1.677722E+07"},
                      Case{0.0f, " 0"}, Case{0.5f, " .5"}, Case{1.5f, " 1.5"},
                      Case{0.00001234f, " 1.234E-05"}, Case{-52.0f, "-52"}));

INSTANTIATE_TEST_SUITE_P(
    Negatives, FormatSingleTest,
    ::testing::Values(Case{-0.5f, "-.5"}, Case{-16777216.0f, "-1.677722E+07"},
                      Case{-0.00001234f, "-1.234E-05"}, Case{-0.0f, " 0"},
                      Case{-9999999.0f, "-9999999"}));

// 0.13 is 0.1299999952... as a float: its eighth digit carries through four nines.
INSTANTIATE_TEST_SUITE_P(
    CarryThroughNines, FormatSingleTest,
    ::testing::Values(Case{0.13f, " .13"}, Case{999999.96875f, " 1000000"},
                      Case{99999992.0f, " 9.999999E+07"}, Case{0.1f, " .1"}, Case{0.3f, " .3"},
                      Case{1e-7f, " .0000001"}, Case{123.456f, " 123.456"},
                      Case{3.14159274f, " 3.141593"}, Case{2.71828175f, " 2.718282"}));

INSTANTIATE_TEST_SUITE_P(
    NearTenMillion, FormatSingleTest,
    ::testing::Values(Case{9999998.0f, " 9999998"}, Case{10000001.0f, " 1E+07"},
                      Case{10000004.0f, " 1E+07"}, Case{10000005.0f, " 1.000001E+07"},
                      Case{10000010.0f, " 1.000001E+07"}, Case{1000000.0f, " 1000000"},
                      Case{100000000.0f, " 1E+08"}));

// Fixed form reaches down to an exponent of -7 and only there: 1E-08 and 0.01234567 (whose last
// digit lies eight places down) take the exponent form.
INSTANTIATE_TEST_SUITE_P(
    SmallMagnitudes, FormatSingleTest,
    ::testing::Values(Case{0.0001f, " .0001"}, Case{0.0000001f, " .0000001"},
                      Case{0.00000001f, " 1E-08"}, Case{0.01234567f, " 1.234567E-02"},
                      Case{0.1234567f, " .1234567"}, Case{0.00000012f, " 1.2E-07"},
                      Case{std::numeric_limits<float>::min(), " 1.175494E-38"},
                      Case{std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
                      Case{-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
                      Case{std::numeric_limits<float>::max(), " 3.402823E+38"}));

TEST(FormatSingleLimitsTest, ValuesWithoutDigitsStillGiveASignedText) {
    EXPECT_EQ(formatSingle(std::numeric_limits<float>::infinity()), " Inf");
    EXPECT_EQ(formatSingle(-std::numeric_limits<float>::infinity()), "-Inf");
    EXPECT_EQ(formatSingle(std::nanf("")), " NaN");
}

}  // namespace
}  // namespace s2draw::test
