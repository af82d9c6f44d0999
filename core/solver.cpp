/*
 * Carries a heat simulation from a raw parameter record to its final result. Validation lays the
 * given values over the defaults and checks them, the grid is derived from the validated set, and
 * init_state builds the starting field, the theta system where the method needs one, and the first
 * history point. advance then replaces the field step by step until the end time, steady state or
 * divergence, and run repeats it until one of these is reported. SolverState holds everything that
 * passes between calls, so advance accepts only a state that is complete.
 */
#include "core/solver.hpp"

#include "core/errors.hpp"
#include "core/numfmt.hpp"
#include "core/solver_internal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tovelin::core {

namespace {

// Fills in all the values whatever the kind, so that validate_params can convert `T`, `h` and
// `T_inf` on every side without asking which are used.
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
    // Tested first because get_ref throws the library's own exception on a value of another type;
    // this way a numeric method is reported as an unknown one.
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
    // A quotient of 50 gives 51 nodes, 2.5 gives 2 + 1 = 3 and 3.5 gives 4 + 1 = 5. The count
    // stays a double so that callers can compare a huge one with their limit before converting it
    // to an integer.
    return std::nearbyint(quotient) + 1.0; // the default rounding mode takes halves to even
}

std::string count_text(double count)
{
    // format_general would turn a count of 1234567 into 1.23457e+06; zero decimals keep all its
    // digits.
    return format_fixed(count, 0);
}

Vector evenly_spaced(double end, long long count)
{
    // 0, step, 2·step, ... with the last value exactly `end`
    Vector values(count);
    // Needs a count of at least 2, since one node would divide by zero; grid sees to that.
    const double step = end / static_cast<double>(count - 1);
    for (long long i = 0; i < count; ++i)
        values[i] = static_cast<double>(i) * step;
    // Multiplying back can miss `end` by a rounding error, so it is set outright.
    values[count - 1] = end;
    return values;
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The number of the last step: the first multiple of dt that reaches t_end, within 1e-9 steps.
long long last_step(double t_end, double dt)
{
    // Without the small allowance, a quotient that rounding leaves just above 5000 would cost an
    // extra step 5001.
    const double steps = std::ceil(t_end / dt - 1e-9);
    if (!std::isfinite(steps))
        throw ValueError("Broj vremenskih koraka nije konačan broj: t/dt = " + format_general(t_end / dt));
    // Far beyond any run that can finish; such a run only ever stops at steady state or divergence.
    constexpr double unreachable = 1e18;
    // The cap comes before the cast, because converting a double beyond the range of long long is
    // undefined.
    return steps >= unreachable ? static_cast<long long>(unreachable) : static_cast<long long>(steps);
}

// Bilinear interpolation at the plate's centre from the four surrounding nodes.
template <class Result>
double centre_of(const Result& r)
{
    // Only a record put together by hand holds arrays that disagree or a centre outside its field.
    if (r.x.size() < 2 || r.y.size() < 2 || r.T.cols() != r.x.size() || r.T.rows() != r.y.size())
        throw LookupError("Polje od " + std::to_string(r.T.rows()) + "×" + std::to_string(r.T.cols())
                          + " čvorova ne odgovara koordinatama (" + std::to_string(r.x.size()) + "×"
                          + std::to_string(r.y.size()) + ").");
    // The first coordinate is 0, so half the last one is the centre, and dividing by the spacing
    // gives a fractional node index. Four nodes give 1.5: nodes 1 and 2 with weight 0.5 each.
    // Fifty-one nodes give 25, the middle node alone.
    const double fx = (0.5 * r.x[r.x.size() - 1]) / r.dx;
    const double fy = (0.5 * r.y[r.y.size() - 1]) / r.dy;
    // Written as a negation so that NaN is refused too. What passes truncates to 0 or more, so no
    // index is negative.
    if (!(fx > -1.0) || !(fy > -1.0))
        throw LookupError("Središte ploče leži izvan polja.");
    // Capped at the last but one node, and before the cast, so that i + 1 stays inside the field
    // even for an infinite quotient.
    const auto i = static_cast<Eigen::Index>(std::min(std::trunc(fx), static_cast<double>(r.x.size() - 2)));
    const auto j = static_cast<Eigen::Index>(std::min(std::trunc(fy), static_cast<double>(r.y.size() - 2)));
    const double wx = fx - static_cast<double>(i);
    const double wy = fy - static_cast<double>(j);
    return ((1 - wx) * (1 - wy)) * r.T(j, i) + (wx * (1 - wy)) * r.T(j, i + 1) + ((1 - wx) * wy) * r.T(j + 1, i)
           + (wx * wy) * r.T(j + 1, i + 1);
}

// A state that init_state did not build (put together by hand, moved from or released) is refused
// before a node is touched: the steps index the field, the histories and the theta system freely.
void require_complete(const SolverState& state)
{
    const auto refuse = [](const char* what) {
        throw RuntimeError(std::string("Stanje rješavača nije potpuno: ") + what + ".");
    };
    if (!state.params)
        refuse("nema skupa parametara");
    if (state.nx < 3 || state.ny < 3 || state.T.rows() != state.ny || state.T.cols() != state.nx
        || state.x.size() != state.nx || state.y.size() != state.ny)
        refuse("polje i koordinate ne odgovaraju mreži");
    // advance reads the last history entry and takes the step number modulo the stride, so an
    // empty history or a zero stride must not get through.
    if (state.history_t.empty() || state.history_t.size() != state.history_Tc.size() || state._history_stride < 1)
        refuse("nema ispravnog zapisa temperature središta");
    // The explicit method has no theta system, so the checks below do not concern it.
    if (at_key(*state.params, "method") == "explicit")
        return;
    if (!state._lu || !state.B_ || !state._bc_rhs)
        refuse("nema faktorisanog sistema theta-šeme");
    const Eigen::Index n = state.T.size();
    if (_factor_order(*state._lu) != n || state.B_->rows() != n || state.B_->cols() != n || state._bc_rhs->size() != n)
        refuse("sistem theta-šeme ne odgovara mreži");
}

} // namespace

// An unknown name gives none as well, just like "explicit", so the method has to be validated
// beforehand.
std::optional<double> theta_of(std::string_view method)
{
    for (const auto& entry : THETA) {
        if (entry.method == method)
            return entry.theta;
    }
    return std::nullopt;
}

// validate_params starts from this set and converts its entries by key, so a numeric key it
// converts must have a default here: a missing one would be inserted as null and refused.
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

    // The sides are merged one by one, since copying "bc" whole would lose the defaults. A given
    // top side of {"T": 80} changes that temperature and keeps the default kind; a side name
    // outside SIDES is ignored.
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

    // Numeric texts are replaced by doubles here, which is why the checks below and the code
    // working on a validated set can use get<double>() directly.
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
        // A negative `h` matters only here; for the other kinds it is left alone.
        if (condition["kind"] == "convection" && condition["h"].get<double>() < 0)
            throw ValueError("Koeficijent prelaza toplote h ne može biti negativan.");
    }

    // Only the counts are needed here, so an absurd grid is refused before any array is built.
    const double nx = node_count(Lx, dx);
    const double ny = node_count(Ly, dy);
    // Three nodes per axis are two edges and one interior node, the least that leaves a node to
    // compute.
    if (nx < 3 || ny < 3)
        throw ValueError("Mreža je premala (" + count_text(nx) + "×" + count_text(ny)
                         + " čvorova) — smanjite dx/dy ili povećajte dimenzije ploče (potrebno je bar 3×3).");
    // The default plate has 51×51 = 2601 nodes; with steps of 0.0005 it would have 1001×1001 =
    // 1002001 and be refused. The product is taken in doubles, so it cannot overflow an integer.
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
    // Adding a key to an ordered record may move its entries, so the reference `material` must not
    // be used after this line.
    p["props"] = to_record(material_properties(request));
    return p;
}

Grid grid(const Record& params)
{
    const double Lx = to_double(at_key(params, "Lx"));
    const double dx = to_double(at_key(params, "dx"));
    const double nx_count = node_count(Lx, dx);
    const double Ly = to_double(at_key(params, "Ly"));
    const double dy = to_double(at_key(params, "dy"));
    const double ny_count = node_count(Ly, dy);
    // No valid grid has more than MAX_NODES nodes along one axis (the other holds at least three);
    // only a caller that skipped validation asks for one, and it is refused before its coordinates
    // are built, so that an absurd step cannot exhaust the memory.
    constexpr auto largest_count = static_cast<double>(MAX_NODES);
    // The absolute value also stops huge negative counts, so both casts below stay in range.
    if (std::abs(nx_count) > largest_count || std::abs(ny_count) > largest_count)
        throw ValueError("Mreža je prevelika (" + count_text(nx_count) + "×" + count_text(ny_count)
                         + " čvorova) — povećajte dx/dy (maksimum je " + std::to_string(MAX_NODES) + " po osi).");

    Grid g;
    g.nx = static_cast<long long>(nx_count);
    g.ny = static_cast<long long>(ny_count);
    g.x = evenly_spaced(Lx, std::max<long long>(g.nx, 2));
    g.y = evenly_spaced(Ly, std::max<long long>(g.ny, 2));
    // The real spacing, not the requested step: a length of 1 with a step of 0.3 rounds to 3
    // intervals, so the spacing is 0.333.
    g.dx = g.x[1] - g.x[0];
    g.dy = g.y[1] - g.y[0];
    return g;
}

StabilityReport stability(const Record& params)
{
    const Record p = validate_params(params);
    const Grid g = grid(p);
    const double alpha = p["props"]["alpha"].get<double>();
    // With both spacings 0.01 this is 20000. An alpha of 1e-4 and a dt of 0.01 then give Fo =
    // 0.02, and the largest explicit step is 0.5 / (1e-4 · 20000) = 0.25. The theta schemes count
    // as stable for any Fo.
    const double s = 1.0 / (g.dx * g.dx) + 1.0 / (g.dy * g.dy);
    const double Fo = (alpha * p["dt"].get<double>()) * s;
    const bool is_explicit = p["method"] == "explicit";
    return {Fo, 0.5, 0.5 / (alpha * s), !is_explicit || Fo <= 0.5};
}

SolverState init_state(const Record& params)
{
    SolverState state;
    state.params = std::make_shared<const Record>(validate_params(params));
    const Record& p = *state.params;
    Grid g = grid(p);
    state.nx = g.nx;
    state.ny = g.ny;
    state.dx = g.dx;
    state.dy = g.dy;
    state.x = std::move(g.x);
    state.y = std::move(g.y);
    state.T = Field::Constant(state.ny, state.nx, p["T0"].get<double>());
    state.time = 0.0;
    state.step = 0;
    // No step has been taken, so there is no rate yet.
    state.rate = nan;
    _apply_bc(state, state.T);
    if (const auto theta = theta_of(p["method"].get_ref<const std::string&>()))
        _build_theta_system(state, *theta);
    state._n_end = last_step(p["t_end"].get<double>(), p["dt"].get<double>());
    // 5000 steps give a stride of 2. Below 2000 steps the division gives 0, which the maximum
    // lifts to 1. As the division rounds down, 3999 steps still record every one.
    state._history_stride = std::max(1LL, state._n_end / HISTORY_POINTS);
    _record(state);
    return state;
}

double center_temperature(const SolverState& state)
{
    return centre_of(state);
}

double center_temperature(const Snapshot& result)
{
    return centre_of(result);
}

void _record(SolverState& state)
{
    // Both lists grow together, an equality that require_complete checks.
    state.history_t.push_back(state.time);
    state.history_Tc.push_back(center_temperature(state));
}

Snapshot snapshot(const SolverState& state)
{
    // The order has to follow the fields of Snapshot. The maps only view the history vectors;
    // initialising the Vector members from them makes the copy.
    return {state.params,
            state.x,
            state.y,
            state.dx,
            state.dy,
            state.T,
            state.time,
            state.step,
            state.rate,
            Eigen::Map<const Vector>(state.history_t.data(), static_cast<Eigen::Index>(state.history_t.size())),
            Eigen::Map<const Vector>(state.history_Tc.data(), static_cast<Eigen::Index>(state.history_Tc.size()))};
}

// Takes at most `n_steps` steps; with zero or fewer it just reports the current state. `converged`
// and `diverged` speak of this call alone.
StepReport advance(SolverState& state, long long n_steps)
{
    require_complete(state);
    const Record& p = *state.params;
    const double dt = _number(p, "dt");
    const double steady_tol = _number(p, "steady_tol");
    bool converged = false;
    bool diverged = false;
    // Overflow and invalid operations do not trap (the default floating-point environment):
    // they give inf and NaN, which the divergence test below catches.
    for (long long done = 0; done < n_steps; ++done) {
        if (state.step >= state._n_end)
            break;
        Field Tn = _step(state);
        // Must be measured before the move below replaces the old field.
        const FieldChange change = _field_change(Tn, state.T);
        const double rate = change.largest / dt;
        // Stored before the tests: a diverged step counts like any other.
        state.T = std::move(Tn);
        state.step += 1;
        // Computed from the step number, because adding dt repeatedly would pile up rounding
        // errors.
        state.time = static_cast<double>(state.step) * dt;
        state.rate = rate;
        // Leaving before the recording below keeps a diverged centre value out of the history.
        if (!std::isfinite(rate) || !change.all_finite) {
            diverged = true;
            break;
        }
        if (state.step % state._history_stride == 0)
            _record(state);
        // The tolerance is a change per unit of time: 1e-5 with a dt of 0.01 asks for a largest
        // change below 1e-7 in one step.
        if (rate < steady_tol) {
            converged = true;
            break;
        }
    }
    // Adds the closing point when the last step fell between two strides: with a stride of 3, a
    // call ending at step 5000 records it too, so history times need not be evenly spaced. The
    // exact comparison works because the list holds copies of `state.time`.
    if (state.history_t.back() != state.time && !diverged)
        _record(state);
    const bool finished = converged || diverged || state.step >= state._n_end;
    return {state.time, state.step, state.rate, diverged ? nan : center_temperature(state), finished, converged,
            diverged};
}

FinalResult run(const Record& params)
{
    constexpr long long chunk = 5000;
    SolverState state = init_state(params);
    StepReport info{};
    info.finished = false;
    // Ends because a call that does not finish has taken a full chunk of steps, and the step
    // number is bounded by `_n_end`.
    while (!info.finished)
        info = advance(state, chunk);
    FinalResult result{snapshot(state), info, std::nullopt};
    return result;
}

} // namespace tovelin::core
