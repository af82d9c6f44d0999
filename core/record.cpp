/*
 * Turns record values into message text and into doubles. The text side walks a string one UTF-8
 * character at a time, copying what is well formed and escaping the rest. The number side trims,
 * removes digit grouping and takes off the sign, then checks the grammar before std::from_chars
 * converts. Both meet in the errors, where a rejected key or text is quoted in its printable form.
 * No state is kept between calls.
 */
#include "core/record.hpp"

#include "core/errors.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tovelin::core {

namespace {

// Writes exactly two digits, so `value` has to fit in a byte: 0x1B gives \x1b, and higher bits
// would be dropped.
void append_hex_escape(std::string& out, unsigned value)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[(value >> 4) & 0xF];
    out += digits[value & 0xF];
}

// The length of the well-formed UTF-8 sequence that starts at text[i] (a byte from 0x80 on), or 0.
std::size_t utf8_length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, narrower after some leads
    unsigned char high = 0xBF;
    // Leads 0x80..0xBF are continuation bytes, and 0xC0 and 0xC1 could start only overlong forms;
    // they fall through to 0, as does everything above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;   // no overlong forms
        high = lead == 0xED ? 0x9F : high; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // The size test must come first: it refuses a sequence cut off by the end of the text before
    // its missing bytes are read.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

// Escapes only the enclosing quote; the other kind passes unchanged. The named escapes are tested
// before the control range, which would otherwise turn a newline into \x0a.
void append_ascii(std::string& out, char c, char quote)
{
    if (c == '\\' || c == quote) {
        out += '\\';
        out += c;
    } else if (c == '\n') {
        out += "\\n";
    } else if (c == '\r') {
        out += "\\r";
    } else if (c == '\t') {
        out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        append_hex_escape(out, static_cast<unsigned char>(c));
    } else {
        out += c;
    }
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Only `text` is folded, so `lower_word` must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower_word)
{
    if (text.size() != lower_word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_word[i])
            return false;
    }
    return true;
}

// Takes no sign, since the caller has removed it. "5." and ".5" pass; "." has no mantissa digit,
// "1e" no exponent digit, and "1.2.3" leaves characters over, so all three fail.
bool is_decimal_number(std::string_view text)
{
    // digits [. digits] [e [sign] digits], with at least one digit in the mantissa
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') { ++i; ++mantissa_digits; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') { ++i; ++mantissa_digits; }
    }
    if (mantissa_digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t exponent_start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == exponent_start)
            return false;
    }
    return i == text.size();
}

// Roughly the decimal exponent of a valid decimal number text; only its sign is used, to tell an
// underflow from an overflow.
long long decimal_magnitude(std::string_view text)
{
    const std::size_t exponent_mark = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponent_mark);
    long long exponent = 0;
    if (exponent_mark != std::string_view::npos) {
        std::string_view digits = text.substr(exponent_mark + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
            digits.remove_prefix(1);
        // The cap keeps the multiplication from overflowing, however many exponent digits the text
        // has.
        for (const char c : digits)
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
        if (negative)
            exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first_nonzero = mantissa.find_first_of("123456789");
    // "123e5" has its point at 3 and its first nonzero digit at 0, giving 5 + 3 - 1 = 7;
    // "0.001e-400" gives -400 - (4 - 1) = -403.
    if (first_nonzero < point)
        return exponent + static_cast<long long>(point - first_nonzero) - 1;
    return exponent - static_cast<long long>(first_nonzero - point);
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A single underscore between two digits only groups them ("1_000").
std::string without_digit_grouping(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "1_000" becomes "1000". In "1__0" neither underscore has digits on both sides, so both
        // stay and the grammar check refuses the text.
        const bool grouping = text[i] == '_' && i > 0 && i + 1 < text.size() && is_digit(text[i - 1])
                              && is_digit(text[i + 1]);
        if (!grouping)
            out += text[i];
    }
    return out;
}

double parse_number_text(const std::string& original)
{
    std::string_view trimmed = original;
    while (!trimmed.empty() && is_blank(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && is_blank(trimmed.back()))
        trimmed.remove_suffix(1);
    const std::string ungrouped = without_digit_grouping(trimmed);
    // A view into `ungrouped`, which therefore has to live until the conversion is done.
    std::string_view text = ungrouped;

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    double value = 0.0;
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equals_ignoring_case(text, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (is_decimal_number(text)) {
        // from_chars rounds correctly and overflows to a range error, which means infinity here.
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        // On a range error from_chars leaves `value` untouched, so the result is chosen here:
        // "1e-400" has magnitude -400 and becomes 0, "1e400" becomes infinity.
        if (result.ec == std::errc::result_out_of_range)
            value = decimal_magnitude(text) < 0 ? 0.0 : std::numeric_limits<double>::infinity();
    } else {
        throw ValueError("Nije moguće pretvoriti u broj: " + printable(std::string_view(original)));
    }
    // Applied last, so that the sign also reaches infinity and zero: "-0" gives negative zero.
    return negative ? -value : value;
}

} // namespace

std::string printable(std::string_view text)
{
    const bool has_single = text.find('\'') != std::string_view::npos;
    const bool has_double = text.find('"') != std::string_view::npos;
    const char quote = has_single && !has_double ? '"' : '\'';

    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte < 0x80 ? 1 : utf8_length(text, i);
        if (length == 1) {
            append_ascii(out, text[i], quote);
        } else if (length == 0) {
            // Only this one byte is escaped and the scan moves on by one, so a well-formed
            // character right after a stray byte is still recognised.
            append_hex_escape(out, byte);
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            append_hex_escape(out, static_cast<unsigned char>(text[i + 1])); // C1 controls, U+0080..U+009F
        } else {
            out.append(text.substr(i, length));
        }
        i += std::max<std::size_t>(length, 1);
    }
    out += quote;
    return out;
}

std::string printable_value(const Record& value)
{
    if (value.is_string())
        return printable(std::string_view(value.get_ref<const std::string&>()));
    // JSON text has no \x escape: a byte of no well-formed character becomes U+FFFD there.
    return value.dump(-1, ' ', false, Record::error_handler_t::replace);
}

const Record& at_key(const Record& record, std::string_view key)
{
    if (!record.is_object())
        throw TypeError("Vrijednost mora biti zapis s ključevima, a ne " + std::string(record.type_name()) + ".");
    // Looked up with find because operator[] on a const record does not check for a missing key.
    // The returned reference points into `record` and lives no longer than its entry.
    const auto found = record.find(key);
    if (found == record.end())
        throw LookupError("Nedostaje ključ " + printable(key));
    return *found;
}

double to_double(const Record& value)
{
    // Covers integers and floating-point values; a JSON boolean is no number and ends in the
    // TypeError below.
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return parse_number_text(value.get_ref<const std::string&>());
    throw TypeError("Vrijednost mora biti broj ili tekst, a ne " + std::string(value.type_name()) + ": "
                    + printable_value(value));
}

} // namespace tovelin::core
