#include "console/AnswerConversion.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace s2draw::test {

namespace {

struct TextCase {
    const char* line;
    const char* text;  // null: refused
};

TEST(AnswerConversionText, TakesQuotedAndPlainTexts) {
    const TextCase cases[] = {
        {"", ""},
        {"    ", ""},
        {"demo.s2d", "demo.s2d"},
        {"  my file  ", "my file"},
        {"\"  a, b  \"", "  a, b  "},
        {"  \"a, b\"   ", "a, b"},
        {"\"unclosed, text ", "unclosed, text "},
        {"\"\"", ""},
        {"ab\"c\"", "ab\"c\""},      // a quote inside an unquoted text is a byte like any other
        {"MiXeD.RaW", "MiXeD.RaW"},  // no change of case
        {"tab\tinside", "tab\tinside"},
        {"a,b", nullptr},
        {"  a, b  ", nullptr},
        {",", nullptr},
        {"\"a\" b", nullptr},
        {"\"a\",", nullptr},
    };
    for (const auto& c : cases) {
        const auto text = convertText(c.line);
        if (c.text) {
            ASSERT_TRUE(text.has_value()) << "[" << c.line << "]";
            EXPECT_EQ(*text, c.text) << "[" << c.line << "]";
        } else {
            EXPECT_FALSE(text.has_value()) << "[" << c.line << "]";
        }
    }
}

TEST(AnswerConversionText, KeepsEveryByteValue) {
    const Bytes line("\x01\xfe\xff\x7f", 4);
    EXPECT_EQ(convertText(line), line);
}

struct NumberCase {
    const char* line;
    float value;
};

bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(AnswerConversionNumber, AcceptsDecimalForms) {
    const NumberCase cases[] = {
        {"", 0},           {"   ", 0},       {"1", 1},           {"+1", 1},
        {"01", 1},         {"1.", 1},        {"1.0", 1},         {"1E0", 1},
        {"1!", 1},         {"1#", 1},        {" 1 ", 1},         {"1E", 1},
        {"1e+", 1},        {"1d", 1},        {"1 2", 12},        {"- 1 . 5", -1.5f},
        {"1 E 2", 100},    {"1.5D1", 15},    {"2.5e-1", 0.25f},  {".5", 0.5f},
        {"E5", 0},         {".", 0},         {"-", 0},           {"+", 0},
        {"-0", 0},         {"-0.0E5", 0},    {"0.99999999", 1},  {"1 !", 1},
        {"32767%", 32767}, {"-32768%", -32768}, {"2147483647&", 2147483648.0f},
        {"-2147483648&", -2147483648.0f},     {"3.4E38", 3.4e38f},
        {"1E-46", 0},      {"-1E-46", 0},    {"1E-40", 1e-40f},  {"1.401298E-45", 1.401298e-45f},
        {"1E-99999", 0},   {"0E99999", 0},
        // Digits past the 18th: before the point they scale, after it they are dropped.
        {"1234567890123456789012", 1.234567890123456789e21f},
        {"0.0000000000000000000000001", 1e-25f},
        {"16777217", 16777216},  // ties to even on the way to single precision
        {"16777219", 16777220},
    };
    for (const auto& c : cases) {
        const NumberAnswer answer = convertNumber(c.line);
        ASSERT_TRUE(answer.accepted()) << "[" << c.line << "]";
        EXPECT_TRUE(sameFloat(answer.value, c.value))
            << "[" << c.line << "] gave " << answer.value << ", expected " << c.value;
    }
}

TEST(AnswerConversionNumber, RoundsThroughDoubleToSingle) {
    // 0.99999999 lies closer to 1 than to the single value below it; the result must be exactly 1.
    EXPECT_EQ(convertNumber("0.99999999").value, 1.0f);
    EXPECT_EQ(convertNumber("0.9999999").value, 0.9999999f);
    // Just above the midpoint between 1 and the next single value, by less than half a double
    // step: through double precision it lands on the midpoint, and the tie goes to even (1).
    // Rounded straight from extended precision it would give the value above 1.
    EXPECT_EQ(convertNumber("1.00000005960464478").value, 1.0f);
    EXPECT_EQ(convertNumber("1.0000000596046449").value, 1.00000012f);
    // Leading zeros are no significant digits, so they do not use up the 18 that are kept.
    EXPECT_EQ(convertNumber("0000000000000000000000001.5").value, 1.5f);
    EXPECT_EQ(convertNumber("0.0000000000000000000000123456789").value, 1.23456789e-23f);
}

TEST(AnswerConversionNumber, AcceptsAmpersandForms) {
    const NumberCase cases[] = {
        {"&HFFFF", -1},         {"&H10000", 65536},   {"&17", 15},
        {"&O17", 15},           {"&o17", 15},         {"&H", 0},
        {"&", 0},               {"&O", 0},            {"&hff", 255},
        {"&H8000", -32768},     {"&H7FFF", 32767},    {"&HFFFF&", 65535},
        {"&HFFFFFFFF", -1},     {"&H80000000", -2147483648.0f},
        {"&H7FFFFFFF&", 2147483648.0f},               {"&H-1F", -31},
        {"&H-80000000&", -2147483648.0f},             {"  &H10  ", 16},
        {"&HFFFF%", -1},        {"&H1!", 1},          {"&H-0", 0},
    };
    for (const auto& c : cases) {
        const NumberAnswer answer = convertNumber(c.line);
        ASSERT_TRUE(answer.accepted()) << "[" << c.line << "]";
        EXPECT_TRUE(sameFloat(answer.value, c.value))
            << "[" << c.line << "] gave " << answer.value << ", expected " << c.value;
    }
}

struct RefusedCase {
    const char* line;
    Refusal refusal;
};

TEST(AnswerConversionNumber, RefusesWithItsCause) {
    const RefusedCase cases[] = {
        {"abc", Refusal::Redo},
        {"1,5", Refusal::Redo},
        {"1.2.3", Refusal::Redo},
        {"1a", Refusal::Redo},
        {"1E5E", Refusal::Redo},
        {"1!!", Refusal::Redo},
        {"&H1G", Refusal::Redo},
        {"&8", Refusal::Redo},
        {"&H 1", Refusal::Redo},  // no blanks inside an ampersand form
        {"&H1 %", Refusal::Redo},
        {"1E39", Refusal::Overflow},
        {"-1E39", Refusal::Overflow},
        {"3.5E38", Refusal::Overflow},
        {"1E308", Refusal::Overflow},
        {"2E308", Refusal::Overflow},
        {"1E32767", Refusal::Overflow},
        {"1E99999", Refusal::Overflow},
        {"&H100000000", Refusal::Overflow},  // digits beyond 32 bits
        {"1.5%", Refusal::TypeMismatch},
        {"32768%", Refusal::TypeMismatch},
        {"-32769%", Refusal::TypeMismatch},
        {"1E0%", Refusal::TypeMismatch},
        {"%", Refusal::TypeMismatch},
        {"&H%", Refusal::TypeMismatch},
        {"&H10000%", Refusal::TypeMismatch},
        {"2147483648&", Refusal::TypeMismatch},
        {"1.&", Refusal::TypeMismatch},
        {"&H80000000&", Refusal::TypeMismatch},
        {"&H-80000001&", Refusal::TypeMismatch},
    };
    for (const auto& c : cases) {
        const NumberAnswer answer = convertNumber(c.line);
        ASSERT_FALSE(answer.accepted()) << "[" << c.line << "] gave " << answer.value;
        EXPECT_EQ(*answer.refusal, c.refusal) << "[" << c.line << "]";
    }
}

TEST(AnswerConversionNumber, LargestSingleIsTheLimit) {
    EXPECT_EQ(convertNumber("3.4028235E38").value, FLT_MAX);
    // Just above FLT_MAX but below the midpoint to infinity still rounds down to FLT_MAX.
    EXPECT_EQ(convertNumber("3.40282356E38").value, FLT_MAX);
    EXPECT_FALSE(convertNumber("3.4028236E38").accepted());
}

TEST(AnswerConversionNumber, MessagesComeFromTheErrorTable) {
    EXPECT_EQ(refusalMessage(Refusal::Overflow), ByteView("Overflow"));
    EXPECT_EQ(refusalMessage(Refusal::TypeMismatch), ByteView("Type mismatch"));
    EXPECT_FALSE(refusalMessage(Refusal::Redo).has_value());
}

}  // namespace

}  // namespace s2draw::test
