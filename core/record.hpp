#pragma once
// Open keyed records (parameter sets, material requests, boundary conditions as given) and the
// two conversions that messages and validation need.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace tovelin::core {

using Record = nlohmann::ordered_json;

// The printable form of a text inside a message: 'abc', or "it's" when the text holds a single
// quote and no double quote; backslash, the enclosing quote, control characters and bytes that
// are no part of a well-formed UTF-8 character escaped (\n, \x01, \xff), so the form is UTF-8.
std::string printable(std::string_view text);

// The printable form of any record value: texts as above, other values as their JSON text, in
// which a byte of no well-formed UTF-8 character becomes U+FFFD. Never throws.
std::string printable_value(const Record& value);

// The value under `key`: TypeError when `record` is no keyed record, LookupError naming a
// missing key.
const Record& at_key(const Record& record, std::string_view key);

// A number is kept; a text is read as a decimal number (blanks around it, sign, exponent, a single
// underscore between digits, and inf / infinity / nan in any case allowed; no comma). Throws ValueError for a text that is no
// number and TypeError for a value of another kind.
double to_double(const Record& value);

} // namespace tovelin::core
