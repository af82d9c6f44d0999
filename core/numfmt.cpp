/*
 * Turns numbers into text through std::to_chars, which ignores the locale and always writes a
 * point. Display variants are made afterwards by replacing characters in the finished text.
 */
#include "core/numfmt.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace tovelin::core {

namespace {

// The caller must provide NUMBER_TEXT_CAPACITY free characters at out. The result is the position
// after the last character; no terminating NUL is written.
char* write_with(char* out, double value, std::chars_format form, int precision)
{
    std::string_view special;
    // Handled separately so that the spelling is fixed: a NaN carries no sign here, whatever its
    // sign bit.
    if (std::isnan(value))
        special = "nan";
    else if (std::isinf(value))
        special = value < 0 ? "-inf" : "inf";
    if (!special.empty())
        return std::copy(special.begin(), special.end(), out);
    return std::to_chars(out, out + NUMBER_TEXT_CAPACITY, value, form, precision).ptr;
}

std::string format_with(double value, std::chars_format form, int precision)
{
    std::array<char, NUMBER_TEXT_CAPACITY> buffer;
    return std::string(buffer.data(), write_with(buffer.data(), value, form, precision));
}

std::string replace_all(std::string text, char from, std::string_view to)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == from)
            out += to;
        else
            out += c;
    }
    return out;
}

} // namespace

std::string format_general(double value, int significant)
{
    return format_with(value, std::chars_format::general, significant);
}

std::string format_fixed(double value, int decimals)
{
    return format_with(value, std::chars_format::fixed, decimals);
}

char* write_fixed(char* out, double value, int decimals)
{
    return write_with(out, value, std::chars_format::fixed, decimals);
}

std::string format_exponent(double value, int decimals)
{
    return format_with(value, std::chars_format::scientific, decimals);
}

std::string with_decimal_comma(std::string text)
{
    return replace_all(std::move(text), '.', ",");
}

// The minus of an exponent is replaced as well. The new sign takes three bytes in UTF-8, so the
// text grows, and this belongs after any parsing or byte-based padding.
std::string with_true_minus(std::string text)
{
    return replace_all(std::move(text), '-', "\u2212");
}

} // namespace tovelin::core
