// Boundary rules, the corner rule and one time step of either scheme.

#include "core/errors.hpp"
#include "core/solver_internal.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include <omp.h>

namespace tovelin::core {

namespace {

// One side's condition, read from its record once and then applied node by node.
struct EdgeRule {
    // For a fixed side only T matters. Otherwise the edge value follows from c, h_T_inf and
    // denominator, which are computed once so that the loop over the nodes does no record lookups.
    bool fixed = false;
    double T = 0.0;
    double c = 0.0;
    double h_T_inf = 0.0;
    double denominator = 1.0;

    static EdgeRule of(const Record& bc, double k, double d)
    {
        const EdgeCondition condition = _edge_condition(bc);
        EdgeRule rule;
        if (condition.fixed) {
            rule.fixed = true;
            rule.T = condition.T;
            return rule;
        }
        // Balancing c * (3 T0 - 4 T1 + T2) = h * (T_inf - T0) for the edge value T0 gives the
        // denominator 3c + h. With k = 2, d = 0.5, h = 4, T_inf = 10, T1 = 20 and T2 = 18, c is 2
        // and T0 = (2 * 62 + 40) / 10 = 16.4. With h = 0 it reduces to (4 T1 - T2) / 3, an edge
        // without heat flow.
        rule.c = k / (2.0 * d);
        rule.h_T_inf = condition.h * condition.T_inf;
        rule.denominator = 3.0 * rule.c + condition.h;
        return rule;
    }

    // The one-sided second-order condition solved for the edge value, in this exact grouping.
    double operator()(double T1, double T2) const
    {
        return fixed ? T : (c * (4.0 * T1 - T2) + h_T_inf) / denominator;
    }
};

double conductivity(const SolverState& state)
{
    return _number(at_key(*state.params, "props"), "k");
}

EdgeRule side_rule(const SolverState& state, std::string_view side, double k)
{
    return EdgeRule::of(at_key(at_key(*state.params, "bc"), side), k, _side_step(state, side));
}

// Zero means that no cap was requested and default_thread_cap applies. It is atomic because a step
// may read it while another thread sets it.
std::atomic<int> max_threads{0};

// Below this many nodes a step is too short to gain from more threads.
constexpr long long parallel_nodes = 40000;
// The field of the largest grid is memory-bound well before this many threads.
constexpr int default_thread_cap = 8;

Field explicit_update(const SolverState& state)
{
    const Record& p = *state.params;
    const double a = _number(at_key(p, "props"), "alpha") * _number(p, "dt");
    const double dx2 = state.dx * state.dx;
    const double dy2 = state.dy * state.dy;
    const long long nx = state.nx;
    const long long ny = state.ny;
    const double* t = state.T.data();
    // The new field starts without defined values, so the copies and the loop below must together
    // write every node before _apply_bc reads any.
    Field Tn(ny, nx);
    double* tn = Tn.data();

    // Edge rows and edge columns keep their old values until the boundary update reads them.
    std::copy_n(t, nx, tn);
    std::copy_n(t + (ny - 1) * nx, nx, tn + (ny - 1) * nx);
    const int threads = _threads_for(nx * ny);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    // Each iteration writes only its own row of the new field and reads only the old one, so rows
    // can be shared out among threads without affecting the result.
    for (long long j = 1; j < ny - 1; ++j) {
        const double* row = t + j * nx;
        // Row 0 is the bottom side, so the row before this one in memory lies to the south.
        const double* south = row - nx;
        const double* north = row + nx;
        double* out = tn + j * nx;
        out[0] = row[0];
        out[nx - 1] = row[nx - 1];
        for (long long i = 1; i < nx - 1; ++i) {
            const double C = row[i];
            out[i] = C + a * (((row[i + 1] - 2.0 * C) + row[i - 1]) / dx2 + ((north[i] - 2.0 * C) + south[i]) / dy2);
        }
    }
    // The edges are computed from the new interior values, so this must follow the whole loop.
    _apply_bc(state, Tn);
    return Tn;
}

// Builds the right-hand side B * T + bc_rhs directly in the storage of the new field, then solves
// the factorised system in place, so the same array turns from right-hand side into solution
// without a second buffer.
Field theta_update(const SolverState& state)
{
    const SparseRowMatrix& B = *state.B_;
    const double* bc_rhs = state._bc_rhs->data();
    const double* v = state.T.data();
    const double* values = B.valuePtr();
    const int* columns = B.innerIndexPtr();
    const int* starts = B.outerIndexPtr();
    const long long n = B.rows();
    Field Tn(state.ny, state.nx);
    double* rhs = Tn.data();

    const int threads = _threads_for(n);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (long long r = 0; r < n; ++r) {
        double sum = 0.0;
        // Entries starts[r] up to, but not including, starts[r + 1] belong to row r of the
        // compressed matrix; the old field is read as one flat vector, row after row.
        for (int e = starts[r]; e < starts[r + 1]; ++e)
            sum += values[e] * v[columns[e]];
        rhs[r] = sum + bc_rhs[r];
    }
    _solve_in_place(*state._lu, rhs);
    // Corner values left by the solve are replaced here, once the edge nodes they are averaged
    // from are final.
    _apply_corners(state, Tn);
    return Tn;
}

} // namespace

// Zero or a negative count restores the default cap.
void _set_max_threads(int count)
{
    max_threads = std::max(count, 0);
}

// A field of 51 x 51 = 2601 nodes stays on one thread, while 301 x 301 = 90601 nodes gets the
// OpenMP maximum limited to 8. A cap that was set replaces the 8 and may exceed it, but never the
// OpenMP maximum.
int _threads_for(long long nodes)
{
    if (nodes < parallel_nodes)
        return 1;
    const int cap = max_threads.load();
    return std::max(1, std::min(omp_get_max_threads(), cap > 0 ? cap : default_thread_cap));
}

// Lists a side's edge line and the next two lines inwards, in that order, each as {is_row, line,
// from_end}. Callers rely on the order: entry 0 is written, entries 1 and 2 are read.
SideSlices _side_slices(std::string_view side)
{
    if (side == "bottom")
        return {{{true, 0, false}, {true, 1, false}, {true, 2, false}}};
    if (side == "top")
        return {{{true, 0, true}, {true, 1, true}, {true, 2, true}}};
    if (side == "left")
        return {{{false, 0, false}, {false, 1, false}, {false, 2, false}}};
    if (side == "right")
        return {{{false, 0, true}, {false, 1, true}, {false, 2, true}}};
    throw LookupError(std::string(side));
}

NodeLine resolve(const LineSet& set, long long nx, long long ny)
{
    const long long lines = set.is_row ? ny : nx;
    const long long line = set.from_end ? lines - 1 - set.line : set.line;
    if (set.is_row)
        return {line * nx + 1, 1, nx - 2};
    return {nx + line, nx, ny - 2};
}

// Top and bottom are crossed along y, hence dy; any other name yields dx without a check.
double _side_step(const SolverState& state, std::string_view side)
{
    return side == "top" || side == "bottom" ? state.dy : state.dx;
}

EdgeCondition _edge_condition(const Record& bc)
{
    const Record& kind = at_key(bc, "kind");
    if (kind == "dirichlet")
        return {true, _number(bc, "T"), 0.0, 0.0};
    // Every kind other than "dirichlet" and "convection" becomes a side with h = 0, so T_inf drops
    // out of the edge value, yet it is still read from the record.
    const double h = kind == "convection" ? _number(bc, "h") : 0.0;
    return {false, 0.0, h, _number(bc, "T_inf")};
}

double _boundary_value(const Record& bc, double k, double d, double T1, double T2)
{
    return EdgeRule::of(bc, k, d)(T1, T2);
}

// T2 needs at least as many entries as T1, whose length sets the size of the result.
Vector _boundary_value(const Record& bc, double k, double d, const Vector& T1, const Vector& T2)
{
    const EdgeRule rule = EdgeRule::of(bc, k, d);
    Vector edge(T1.size());
    for (Eigen::Index m = 0; m < T1.size(); ++m)
        edge[m] = rule(T1[m], T2[m]);
    return edge;
}

void _apply_bc(const SolverState& state, Field& T)
{
    const double k = conductivity(state);
    double* t = T.data();
    // Sides one after another: on a grid three nodes across, a side reads the edge just written.
    for (const auto side : SIDES) {
        const EdgeRule rule = side_rule(state, side, k);
        const SideSlices sets = _side_slices(side);
        const NodeLine edge = resolve(sets[0], state.nx, state.ny);
        const NodeLine first = resolve(sets[1], state.nx, state.ny);
        const NodeLine second = resolve(sets[2], state.nx, state.ny);
        for (long long m = 0; m < edge.count; ++m)
            t[edge.start + m * edge.stride] = rule(t[first.start + m * first.stride], t[second.start + m * second.stride]);
    }
    // Corners come last because they are averaged from edge values, which the loop has just
    // renewed.
    _apply_corners(state, T);
}

// Needs at least three nodes in each direction, since every estimate reaches two nodes inwards
// along an edge.
void _apply_corners(const SolverState& state, Field& T)
{
    const double k = conductivity(state);
    const EdgeRule top = side_rule(state, "top", k);
    const EdgeRule bottom = side_rule(state, "bottom", k);
    const EdgeRule left = side_rule(state, "left", k);
    const EdgeRule right = side_rule(state, "right", k);
    const Eigen::Index nx = T.cols();
    const Eigen::Index ny = T.rows();
    // Each corner is the mean of its two sides' estimates, set in this order from the field as it is.
    T(0, 0) = 0.5 * (bottom(T(1, 0), T(2, 0)) + left(T(0, 1), T(0, 2)));
    // With nx = 3 the last value read here, T(0, nx - 3), is the corner set just above, so
    // reordering these assignments would change the result.
    T(0, nx - 1) = 0.5 * (bottom(T(1, nx - 1), T(2, nx - 1)) + right(T(0, nx - 2), T(0, nx - 3)));
    T(ny - 1, 0) = 0.5 * (top(T(ny - 2, 0), T(ny - 3, 0)) + left(T(ny - 1, 1), T(ny - 1, 2)));
    T(ny - 1, nx - 1) = 0.5 * (top(T(ny - 2, nx - 1), T(ny - 3, nx - 1)) + right(T(ny - 1, nx - 2), T(ny - 1, nx - 3)));
}

// Leaves the state untouched and returns the new field; any method other than "explicit" takes the
// matrix path.
Field _step(const SolverState& state)
{
    if (at_key(*state.params, "method") == "explicit")
        return explicit_update(state);
    return theta_update(state);
}

// Returns the largest absolute change between two fields of equal size, and whether the new field
// is finite throughout. A NaN difference makes the change NaN instead of vanishing in the maximum.
FieldChange _field_change(const Field& Tn, const Field& T)
{
    const double* a = Tn.data();
    const double* b = T.data();
    const long long n = Tn.size();
    double largest = 0.0;
    bool any_nan = false;
    bool all_finite = true;
    const int threads = _threads_for(n);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        // Each thread gathers its own results and merges them once in the critical block, so the
        // loop needs no locking and no barrier of its own; the end of the parallel region waits
        // for all merges.
        double local_largest = 0.0;
        bool local_nan = false;
        bool local_finite = true;
#pragma omp for schedule(static) nowait
        for (long long i = 0; i < n; ++i) {
            const double d = std::abs(a[i] - b[i]);
            local_largest = std::max(local_largest, d);
            // std::max keeps its first argument when the second is NaN, so NaN needs its own flag;
            // only NaN differs from itself. Two equal infinities also end up here, as their
            // difference is NaN.
            local_nan |= d != d;
            // The comparison fails for infinity and for NaN alike, so one test covers both.
            local_finite &= std::abs(a[i]) <= std::numeric_limits<double>::max();
        }
#pragma omp critical
        {
            largest = std::max(largest, local_largest);
            any_nan |= local_nan;
            all_finite &= local_finite;
        }
    }
    return {any_nan ? std::numeric_limits<double>::quiet_NaN() : largest, all_finite};
}

} // namespace tovelin::core
