#pragma once
// Locale-free number text. Every form is correctly rounded from the exact value of the double,
// an exact tie going to the even digit; NaN is "nan" whatever its sign, infinities "inf" / "-inf".

#include <cstddef>
#include <string>

namespace tovelin::core {

// Room that one number text may need: a 309-digit integer part plus sign, point and decimals.
inline constexpr std::size_t NUMBER_TEXT_CAPACITY = 1200;

// "%.Ng": N significant digits, trailing zeros dropped, exponent form below 1e-4 or from 1eN on.
std::string format_general(double value, int significant = 6);

// "%.Nf": exactly N decimals.
std::string format_fixed(double value, int decimals);

// format_fixed written into a caller's buffer, for bulk output without a string per number: `out` must
// have room for NUMBER_TEXT_CAPACITY characters. Returns the end of the text.
char* write_fixed(char* out, double value, int decimals);

// "%.Ne": N decimals in the mantissa, exponent with a sign and at least two digits.
std::string format_exponent(double value, int decimals);

// Turns every decimal point of a formatted number into a decimal comma.
std::string with_decimal_comma(std::string text);

// Turns every ASCII minus into the true minus sign U+2212.
std::string with_true_minus(std::string text);

} // namespace tovelin::core
