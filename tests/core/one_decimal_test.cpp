// FormatOneDecimal: the text "%.1f" writes, for ties, signs, negative zero,
// the largest floats, values that are no float, and a random sweep.
#include "core/one_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string PrintfOneDecimal(double value)
{
    char text[512];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string OneDecimal(double value)
{
    char text[kOneDecimalRoom + 16];
    std::memset(text, 'x', sizeof text);
    const int32_t length = FormatOneDecimal(text, value);
    EXPECT_LT(length, kOneDecimalRoom);
    EXPECT_EQ(text[length], 0) << "no NUL after " << length << " characters";
    return std::string(text, static_cast<size_t>(length));
}

} // namespace

TEST(OneDecimal, WritesWhatPrintfWrites)
{
    struct {
        double value;
        const char* expected;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {-1.0, "-1.0"},
        {0.25, "0.2"}, // exact ties go to the even tenth
        {0.75, "0.8"},
        {-0.25, "-0.2"},
        {2.25, "2.2"},
        {2.75, "2.8"},
        {0.04f, "0.0"},
        {-0.04f, "-0.0"}, // rounds to zero, keeps its sign
        {0.05f, "0.1"},   // the float lies above the tie
        {0.15f, "0.2"},
        {0.35f, "0.3"}, // this one below it
        {9.95f, "9.9"},
        {99.96f, "100.0"},
        {123456.7f, "123456.7"},
        {16777216.0, "16777216.0"},
        {999999995904.0, "999999995904.0"}, // the last float below the cut
        {1e15, "1000000000000000.0"},        // from the formatter
        {static_cast<double>(std::numeric_limits<float>::max()), "340282346638528859811704183484516925440.0"},
        {0.1, "0.1"}, // no float: the formatter's own
        {2.45, "2.5"},
        {std::numeric_limits<double>::denorm_min(), "0.0"},
        {static_cast<double>(std::numeric_limits<float>::denorm_min()), "0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OneDecimal(c.value), c.expected) << "value " << c.value;
        EXPECT_EQ(OneDecimal(c.value), PrintfOneDecimal(c.value)) << "value " << c.value;
    }
}

TEST(OneDecimal, NotANumberAndInfinitiesAsPrintf)
{
    const double values[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double value : values)
        EXPECT_EQ(OneDecimal(value), PrintfOneDecimal(value)) << "value " << value;
}

// Floats of every size, ties among them, and their negatives.
TEST(OneDecimal, RandomFloatsMatchPrintf)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> exponent(-30, 52);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    for (int i = 0; i < 200000; ++i) {
        float value;
        if (i % 4 == 0)
            value = static_cast<float>(random() % 200001) / 20.0f; // tenths and ties of small values
        else
            value = std::ldexp(mantissa(random), exponent(random));
        if (i % 2)
            value = -value;
        const double wide = static_cast<double>(value);
        ASSERT_EQ(OneDecimal(wide), PrintfOneDecimal(wide)) << "value " << wide;
    }
}
