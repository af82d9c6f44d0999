/*
 * Resolves a material request to density, heat capacity, conductivity and the diffusivity derived
 * from them, taking the first three from the built-in table or from the request itself. Both
 * routes meet in one check for positive values before the division.
 */
#include "core/materials.hpp"

#include "core/errors.hpp"

#include <string>

namespace tovelin::core {

namespace {

// Names must match exactly, including case. The pointer refers to the constant table, so it stays
// valid for the whole run; null means no match.
const MaterialRow* find_material(const Record& name)
{
    if (!name.is_string())
        return nullptr;
    const auto& text = name.get_ref<const std::string&>();
    for (const auto& row : MATERIALS) {
        if (row.name == text)
            return &row;
    }
    return nullptr;
}

} // namespace

MaterialProps material_properties(const Record& data)
{
    if (!data.is_object())
        throw TypeError("Zahtjev za materijal mora biti zapis s ključevima.");

    double rho = 0.0;
    double cp = 0.0;
    double k = 0.0;
    const auto name = data.find("name");
    // A name that is present but not text also takes this branch, finds no row and is reported as
    // unknown.
    if (name != data.end() && !(name->is_string() && name->get_ref<const std::string&>() == CUSTOM)) {
        const MaterialRow* row = find_material(*name);
        if (row == nullptr)
            throw ValueError("Nepoznat materijal: " + printable_value(*name));
        rho = row->rho;
        cp = row->cp;
        k = row->k;
    } else {
        rho = to_double(at_key(data, "rho"));
        cp = to_double(at_key(data, "cp"));
        k = to_double(at_key(data, "k"));
    }

    if (rho <= 0 || cp <= 0 || k <= 0)
        throw ValueError("ρ, cₚ i k moraju biti pozitivni.");
    // Copper gives 401 / (8960 * 385), about 1.16e-4.
    return {rho, cp, k, k / (rho * cp)};
}

Record to_record(const MaterialProps& props)
{
    Record record = Record::object();
    record["rho"] = props.rho;
    record["cp"] = props.cp;
    record["k"] = props.k;
    record["alpha"] = props.alpha;
    return record;
}

} // namespace tovelin::core
