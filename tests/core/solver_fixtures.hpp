#pragma once
// Small parameter sets for the solver suites.

#include "core/solver.hpp"

#include <initializer_list>
#include <string>
#include <utility>

namespace tovelin::core::testing {

inline Record side(const char* kind, double T = 0.0, double h = 0.0, double T_inf = 0.0)
{
    return Record{{"kind", kind}, {"T", T}, {"h", h}, {"T_inf", T_inf}};
}

// The defaults with the given keys replaced; `bc` given here replaces only the sides it names.
inline Record params_with(std::initializer_list<std::pair<const char*, Record>> entries)
{
    Record params = Record::object();
    for (const auto& [key, value] : entries)
        params[key] = value;
    return params;
}

// Every side with the same condition.
inline Record all_sides(const Record& condition)
{
    return Record{{"top", condition}, {"bottom", condition}, {"left", condition}, {"right", condition}};
}

} // namespace tovelin::core::testing
