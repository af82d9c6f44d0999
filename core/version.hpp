#pragma once
// The application's identity: the one place that holds its name and version.

#include <string_view>

namespace tovelin::core::version {

inline constexpr std::string_view app_name = "Tovelin";
inline constexpr std::string_view version = "1.1.0";
inline constexpr std::string_view author = "Tim Tovelin";
inline constexpr std::string_view email = "tovelin@example.org";
inline constexpr std::string_view website = "https://example.org/tovelin";
inline constexpr std::string_view year = "2026";

} // namespace tovelin::core::version
