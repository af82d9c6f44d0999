#include "core/solver.hpp"

#include "core/errors.hpp"
#include "core/numfmt.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace tovelin::core {

namespace {

Record side_condition(const char* kind, double T, double h, double T_inf)
{
    Record bc = Record::object();
    bc["kind"] = kind;
    bc["T"] = T;
    bc["h"] = h;
    bc["T_inf"] = T_inf;
    return bc;
}

void require_record(const Record& value, const char* what)
{
    if (!value.is_object())
        throw TypeError(std::string(what) + " mora biti zapis s ključevima.");
}

bool is_one_of(const Record& value, const auto& allowed)
{
    if (!value.is_string())
        return false;
    const auto& text = value.get_ref<const std::string&>();
    return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

// Node count along one axis: the quotient rounded half to even, plus one edge node.
double node_count(double size, double step)
{
    if (step == 0.0)
        throw ZeroDivisionError("Korak mreže ne smije biti nula.");
    const double quotient = size / step;
    if (!std::isfinite(quotient))
        throw ValueError("Broj čvorova mreže nije konačan broj: " + format_general(quotient));
    return std::nearbyint(quotient) + 1.0; // the default rounding mode takes halves to even
}

std::string count_text(double count)
{
    return format_fixed(count, 0);
}

Vector evenly_spaced(double end, long long count)
{
    // 0, step, 2·step, ... with the last value exactly `end`
    Vector values(count);
    const double step = end / static_cast<double>(count - 1);
    for (long long i = 0; i < count; ++i)
        values[i] = static_cast<double>(i) * step;
    values[count - 1] = end;
    return values;
}

} // namespace

std::optional<double> theta_of(std::string_view method)
{
    for (const auto& entry : THETA) {
        if (entry.method == method)
            return entry.theta;
    }
    return std::nullopt;
}

Record default_params()
{
    Record params = Record::object();
    params["Lx"] = 0.5;
    params["Ly"] = 0.5;
    params["dx"] = 0.01;
    params["dy"] = 0.01;
    params["material"] = "Bakar (Cu)";
    params["T0"] = 10.0;
    params["method"] = "crank_nicolson";
    params["dt"] = 0.01;
    params["t_end"] = 50.0;
    params["steady_tol"] = 1e-05;
    Record bc = Record::object();
    bc["top"] = side_condition("dirichlet", 0.0, 10.0, 20.0);
    bc["bottom"] = side_condition("dirichlet", 50.0, 10.0, 20.0);
    bc["left"] = side_condition("dirichlet", 150.0, 10.0, 20.0);
    bc["right"] = side_condition("dirichlet", 150.0, 10.0, 20.0);
    params["bc"] = std::move(bc);
    return params;
}

Record validate_params(const Record& params)
{
    require_record(params, "Skup parametara");
    Record p = default_params();

    Record given_bc = Record::object();
    if (const auto found = params.find("bc"); found != params.end()) {
        require_record(*found, "Granični uslovi");
        given_bc = *found;
    }
    for (const auto& [key, value] : params.items()) {
        if (key != "bc")
            p[key] = value;
    }
    for (const auto side : SIDES) {
        const std::string name(side);
        Record& condition = p["bc"][name];
        if (const auto found = given_bc.find(name); found != given_bc.end()) {
            require_record(*found, "Granični uslov");
            for (const auto& [key, value] : found->items())
                condition[key] = value;
        }
    }

    for (const char* key : {"Lx", "Ly", "dx", "dy", "T0", "dt", "t_end", "steady_tol"})
        p[key] = to_double(p[key]);
    for (const auto side : SIDES) {
        Record& condition = p["bc"][std::string(side)];
        for (const char* key : {"T", "h", "T_inf"})
            condition[key] = to_double(condition[key]);
    }

    const double Lx = p["Lx"].get<double>();
    const double Ly = p["Ly"].get<double>();
    const double dx = p["dx"].get<double>();
    const double dy = p["dy"].get<double>();
    const double dt = p["dt"].get<double>();
    const double t_end = p["t_end"].get<double>();

    double least = Lx;
    for (const double value : {Ly, dx, dy}) {
        if (value < least)
            least = value;
    }
    if (least <= 0)
        throw ValueError("Dimenzije ploče i koraci mreže moraju biti pozitivni.");
    if (dt <= 0 || t_end <= 0)
        throw ValueError("dt i ukupno vrijeme moraju biti pozitivni.");
    if (dt > t_end)
        throw ValueError("Vremenski korak dt = " + format_general(dt) + " s veći je od ukupnog vremena t = "
                         + format_general(t_end) + " s.");
    if (p["steady_tol"].get<double>() <= 0)
        throw ValueError("Tolerancija stacionarnosti mora biti pozitivna.");
    if (!is_one_of(p["method"], METHODS))
        throw ValueError("Nepoznata metoda: " + printable_value(p["method"]));
    for (const auto side : SIDES) {
        const Record& condition = p["bc"][std::string(side)];
        if (!is_one_of(condition["kind"], BC_KINDS))
            throw ValueError("Nepoznat granični uslov na strani " + std::string(side) + ": "
                             + printable_value(condition["kind"]));
        if (condition["kind"] == "convection" && condition["h"].get<double>() < 0)
            throw ValueError("Koeficijent prelaza toplote h ne može biti negativan.");
    }

    // Only the counts are needed here, so an absurd grid is refused before any array is built.
    const double nx = node_count(Lx, dx);
    const double ny = node_count(Ly, dy);
    if (nx < 3 || ny < 3)
        throw ValueError("Mreža je premala (" + count_text(nx) + "×" + count_text(ny)
                         + " čvorova) — smanjite dx/dy ili povećajte dimenzije ploče (potrebno je bar 3×3).");
    if (nx * ny > static_cast<double>(MAX_NODES))
        throw ValueError("Mreža je prevelika (" + count_text(nx) + "×" + count_text(ny) + " = "
                         + count_text(nx * ny) + " čvorova) — povećajte dx/dy (maksimum je "
                         + std::to_string(MAX_NODES) + ").");

    const Record& material = p["material"];
    Record request = material;
    if (!material.is_object()) {
        request = Record::object();
        request["name"] = material;
    }
    p["props"] = to_record(material_properties(request));
    return p;
}

Grid grid(const Record& params)
{
    const double Lx = to_double(params.at("Lx"));
    const double dx = to_double(params.at("dx"));
    const double Ly = to_double(params.at("Ly"));
    const double dy = to_double(params.at("dy"));
    const double nx_count = node_count(Lx, dx);
    const double ny_count = node_count(Ly, dy);
    // Beyond this no grid can be held in memory; a caller that gets here skipped validation.
    constexpr double largest_count = 1e12;
    if (std::abs(nx_count) > largest_count || std::abs(ny_count) > largest_count)
        throw ValueError("Mreža je prevelika (" + count_text(nx_count) + "×" + count_text(ny_count)
                         + " čvorova).");

    Grid g;
    g.nx = static_cast<long long>(nx_count);
    g.ny = static_cast<long long>(ny_count);
    g.x = evenly_spaced(Lx, std::max<long long>(g.nx, 2));
    g.y = evenly_spaced(Ly, std::max<long long>(g.ny, 2));
    g.dx = g.x[1] - g.x[0];
    g.dy = g.y[1] - g.y[0];
    return g;
}

} // namespace tovelin::core
