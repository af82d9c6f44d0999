#include "core/numfmt.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace tovelin::core {

namespace {

std::string format_with(double value, std::chars_format form, int precision)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The longest text: a 309-digit integer part plus sign, point and up to a few hundred decimals.
    std::array<char, 1200> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, form, precision);
    return std::string(buffer.data(), result.ptr);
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

std::string format_exponent(double value, int decimals)
{
    return format_with(value, std::chars_format::scientific, decimals);
}

std::string with_decimal_comma(std::string text)
{
    return replace_all(std::move(text), '.', ",");
}

std::string with_true_minus(std::string text)
{
    return replace_all(std::move(text), '-', "\u2212");
}

} // namespace tovelin::core
