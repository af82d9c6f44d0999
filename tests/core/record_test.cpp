/*
 * Covers turning record values into readable text for messages and turning numbers or numeric text
 * into doubles. Text is quoted and escaped by printable, while printable_value sends other values
 * out as JSON with invalid bytes replaced. The conversion tests separate two failures that callers
 * rely on: a ValueError for text that is no number and a TypeError for a value of another kind.
 */
#include "core/errors.hpp"
#include "core/record.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovelin::core;

TEST(Printable, QuotesAndEscapes)
{
    EXPECT_EQ(printable("abc"), "'abc'");
    // Double quotes are used when the text holds only single quotes. If it holds both, as in the
    // next case, single quotes are kept and the inner one is escaped.
    EXPECT_EQ(printable("it's"), "\"it's\"");
    EXPECT_EQ(printable("it's \"x\""), "'it\\'s \"x\"'");
    EXPECT_EQ(printable("a\\b"), "'a\\\\b'");
    EXPECT_EQ(printable("line\nnext\ttab\x01"), "'line\\nnext\\ttab\\x01'");
    EXPECT_EQ(printable("Čelik žuti"), "'Čelik žuti'");
    // These two bytes are well-formed UTF-8 for the control character U+0085, so the escape shows
    // one code point and not two bytes.
    EXPECT_EQ(printable("\xC2\x85"), "'\\x85'");
    EXPECT_EQ(printable_value(Record(3)), "3");
}

TEST(Printable, BytesOfNoWellFormedCharacterAreEscaped)
{
    // Some literals are split because a hex escape takes in every hex digit after it, so the b or
    // a must start a new literal. The last row passes a length of 3, since otherwise the text
    // would end at its zero byte.
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"a\xff" "b", "'a\\xffb'"},
        {"\xC3", "'\\xc3'"},                            // cut short
        {"\xC3" "a", "'\\xc3a'"},
        {"\xC0\xAF", "'\\xc0\\xaf'"},                   // overlong
        {"\xE0\x80\x80", "'\\xe0\\x80\\x80'"},          // overlong
        {"\xED\xA0\x80", "'\\xed\\xa0\\x80'"},          // a surrogate
        {"\xF4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"}, // beyond U+10FFFF
        {"\xF0\x9F\x94\xA5 \xE2\x80\x94 \xC4\x8C", "'\xF0\x9F\x94\xA5 \xE2\x80\x94 \xC4\x8C'"},
        {std::string("a\0b", 3), "'a\\x00b'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printable(c.text), c.expected);
}

TEST(Printable, OtherValuesAreTheirJsonTextWithInvalidBytesReplaced)
{
    EXPECT_EQ(printable_value(Record::array({"\xff", 1.5})), "[\"\xEF\xBF\xBD\",1.5]");
    EXPECT_EQ(printable_value(Record{{"\xff" "k", {"ok", "\xC3"}}}), "{\"\xEF\xBF\xBDk\":[\"ok\",\"\xEF\xBF\xBD\"]}");
    EXPECT_EQ(printable_value(Record("\xff")), "'\\xff'");
    try {
        to_double(Record::array({"\xff"}));
        FAIL();
    } catch (const TypeError& error) {
        EXPECT_STREQ(error.what(), "Vrijednost mora biti broj ili tekst, a ne array: [\"\xEF\xBF\xBD\"]");
    }
}

TEST(NumberConversion, AcceptsNumbersAndNumericTexts)
{
    // Out-of-range text is no error: 1e400 becomes infinity and -1e-400 becomes zero. An
    // underscore is accepted between two digits.
    const struct {
        Record given;
        double expected;
    } cases[] = {
        {0.5, 0.5},      {Record(7), 7.0},  {"0.5", 0.5},      {"  -2.5e-3\t", -2.5e-3}, {"+4", 4.0},
        {".5", 0.5},     {"5.", 5.0},       {"1E5", 1e5},      {"1e400", INFINITY},      {"-1e-400", -0.0},
        {"INF", INFINITY}, {"-Infinity", -INFINITY}, {"1_000", 1000.0}, {"1e1_0", 1e10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_double(c.given), c.expected) << c.given.dump();
    // NaN is unequal even to itself, so these cases cannot sit in the table above.
    EXPECT_TRUE(std::isnan(to_double("nan")));
    EXPECT_TRUE(std::isnan(to_double(" -NaN ")));
}

TEST(NumberConversion, RefusesOtherTexts)
{
    for (const char* text : {"0,5", "", " ", "abc", "1e", "e5", "0x10", "nan(1)", "1 2", "--1", ".", "1__0", "_1", "1_",
                             "1_.5"})
        EXPECT_THROW(to_double(text), ValueError) << text;
    // A boolean is refused, not read as 0 or 1.
    for (const Record& value : {Record(nullptr), Record(true), Record::array({1}), Record::object()})
        EXPECT_THROW(to_double(value), TypeError) << value.dump();
}
