/*
 * Pins down the exact text the number formatters give in general, fixed and exponent form,
 * including rounding, signed zero and non-finite values. The table-driven suites pass the value
 * and digit count of each FormatCase row to one formatter and compare the result character for
 * character. The decimal comma and the true minus are separate passes over finished text, so the
 * last suite chains them onto formatter output.
 */
#include "core/numfmt.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace tovelin::core;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

struct FormatCase {
    double value;
    int digits;
    const char* expected;
};

} // namespace

TEST(NumberFormat, GeneralForm)
{
    const FormatCase cases[] = {
        {0.01, 6, "0.01"},     {2.0, 6, "2"},          {1e-05, 6, "1e-05"},  {2.5e6, 6, "2.5e+06"},
        {1.0 / 3.0, 6, "0.333333"}, {0.0, 6, "0"},     {-0.0, 6, "-0"},      {0.0001, 6, "0.0001"},
        {123456.0, 6, "123456"}, {1234567.0, 6, "1.23457e+06"}, {0.5, 6, "0.5"}, {2.5e7, 6, "2.5e+07"},
        {1e100, 6, "1e+100"},  {12.345, 4, "12.35"},   {0.0232491, 4, "0.02325"}, {100000.0, 4, "1e+05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_general(c.value, c.digits), c.expected) << c.value;
}

TEST(NumberFormat, FixedRoundsTheExactValueWithTiesToEven)
{
    const FormatCase cases[] = {
        {0.125, 2, "0.12"},    {0.375, 2, "0.38"},     {2.5, 0, "2"},         {3.5, 0, "4"},
        {0.00005, 4, "0.0001"}, // the double lies just above the tie
        {-0.00004, 4, "-0.0000"}, {-0.0, 4, "-0.0000"}, {1.005, 2, "1.00"},   // 1.005 is below the tie
        {150.0, 2, "150.00"},  {1e22, 1, "10000000000000000000000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_fixed(c.value, c.digits), c.expected) << c.value;
}

TEST(NumberFormat, ExponentHasSignAndTwoDigits)
{
    EXPECT_EQ(format_exponent(0.000116245, 2), "1.16e-04");
    EXPECT_EQ(format_exponent(12345.0, 1), "1.2e+04");
    EXPECT_EQ(format_exponent(0.0, 2), "0.00e+00");
    EXPECT_EQ(format_exponent(1e-300, 2), "1.00e-300");
    EXPECT_EQ(format_exponent(0.125, 1), "1.2e-01"); // exact tie goes to the even digit
    EXPECT_EQ(format_exponent(2.5e-5, 0), "3e-05");  // the double lies above the tie
}

TEST(NumberFormat, NonFiniteInEveryForm)
{
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // three closures would have three different types and the braced list would have no common
    // element type.
    for (const auto& format : {+[](double v) { return format_general(v, 6); },
                               +[](double v) { return format_fixed(v, 4); },
                               +[](double v) { return format_exponent(v, 2); }}) {
        EXPECT_EQ(format(nan_value), "nan");
        EXPECT_EQ(format(-nan_value), "nan");
        // A NaN with its sign bit set still prints without a minus, whereas infinity keeps its
        // sign.
        EXPECT_EQ(format(std::copysign(nan_value, -1.0)), "nan");
        EXPECT_EQ(format(inf_value), "inf");
        EXPECT_EQ(format(-inf_value), "-inf");
    }
}

TEST(NumberFormat, DecimalCommaAndTrueMinus)
{
    EXPECT_EQ(with_decimal_comma(format_fixed(-12.5, 2)), "-12,50");
    // Both minus signs are replaced, the one before the mantissa and the one inside the exponent.
    EXPECT_EQ(with_true_minus(with_decimal_comma(format_exponent(-1.5e-5, 1))), "\u22121,5e\u221205");
    EXPECT_EQ(with_true_minus("nan"), "nan");
}
