#pragma once
// The built-in materials and the conversion of a material request into material properties.

#include "core/record.hpp"

#include <array>
#include <string_view>

namespace tovelin::core {

struct MaterialRow {
    std::string_view name;
    double rho; // kg/m³
    double cp;  // J/(kg·K)
    double k;   // W/(m·K)
};

inline constexpr std::array<MaterialRow, 8> MATERIALS{{
    {"Bakar (Cu)", 8960.0, 385.0, 401.0},
    {"Čelik", 7850.0, 502.0, 50.2},
    {"Vazduh", 1.225, 1006.0, 0.0262},
    {"Voda", 997.0, 4182.0, 0.606},
    {"Cigla (puna)", 1800.0, 840.0, 0.7},
    {"Beton", 2200.0, 880.0, 1.4},
    {"Mineralna vuna", 100.0, 1030.0, 0.04},
    {"EPS (stiropor)", 20.0, 1450.0, 0.038},
}};

// The label of a material whose three values the user types; not a row of MATERIALS.
inline constexpr std::string_view CUSTOM = "Slobodan izbor";

struct MaterialProps {
    double rho;
    double cp;
    double k;
    double alpha; // m²/s, k / (rho·cp)
};

// A request with a `name` other than CUSTOM names a row of MATERIALS; otherwise it gives
// `rho`, `cp` and `k`. Throws ValueError / LookupError / TypeError.
MaterialProps material_properties(const Record& data);

Record to_record(const MaterialProps& props);

} // namespace tovelin::core
