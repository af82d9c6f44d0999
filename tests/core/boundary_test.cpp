/*
 * Pins the solver's boundary handling from a single edge formula up to a whole time step. The
 * tests go in that order: which nodes a side reads, what temperature its kind gives, how sides and
 * corners are written into a field in place, then what a step makes of them. The tests on grids
 * take _boundary_value as their reference, so look at its own tests first when several fail. Many
 * comparisons are exact on purpose; a tolerance is used only where rounding is expected.
 */
#include "core/errors.hpp"
#include "core/solver_internal.hpp"
#include "solver_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace tovelin::core;
using namespace tovelin::core::testing;

namespace {

std::vector<long long> nodes_of(const LineSet& set, long long nx, long long ny)
{
    const NodeLine line = resolve(set, nx, ny);
    std::vector<long long> nodes;
    for (long long m = 0; m < line.count; ++m)
        nodes.push_back(line.start + m * line.stride);
    return nodes;
}

// A field whose every node differs, so that a misplaced read shows.
Field ramp(long long ny, long long nx)
{
    // Linear in j and quadratic in i: row 1 starts with 13, 13.7 and 15.8. The unequal gaps
    // between columns make an extrapolation from the wrong one give another result.
    Field T(ny, nx);
    for (long long j = 0; j < ny; ++j)
        for (long long i = 0; i < nx; ++i)
            T(j, i) = 10.0 + 3.0 * static_cast<double>(j) + 0.7 * static_cast<double>(i * i);
    return T;
}

} // namespace

TEST(SideSlices, SelectTheEdgeAndTwoInteriorLinesWithoutCorners)
{
    // nx = 5, ny = 4: node number j·5 + i
    struct Case {
        const char* side;
        std::vector<long long> edge, first, second;
    };
    // nx and ny differ so that swapped sizes show. For "right", i = 4 in rows 1 and 2 gives 1·5 +
    // 4 = 9 and 2·5 + 4 = 14; the next two lines step inwards to i = 3 and i = 2.
    const Case cases[] = {
        {"bottom", {1, 2, 3}, {6, 7, 8}, {11, 12, 13}},
        {"top", {16, 17, 18}, {11, 12, 13}, {6, 7, 8}},
        {"left", {5, 10}, {6, 11}, {7, 12}},
        {"right", {9, 14}, {8, 13}, {7, 12}},
    };
    for (const Case& c : cases) {
        const SideSlices sets = _side_slices(c.side);
        EXPECT_EQ(nodes_of(sets[0], 5, 4), c.edge) << c.side;
        EXPECT_EQ(nodes_of(sets[1], 5, 4), c.first) << c.side;
        EXPECT_EQ(nodes_of(sets[2], 5, 4), c.second) << c.side;
    }
    EXPECT_THROW(_side_slices("front"), LookupError);

    SolverState state;
    state.dx = 0.1;
    state.dy = 0.2;
    EXPECT_EQ(_side_step(state, "top"), 0.2);
    EXPECT_EQ(_side_step(state, "bottom"), 0.2);
    EXPECT_EQ(_side_step(state, "left"), 0.1);
    // An unknown name is not refused here, unlike in _side_slices: it gives dx.
    EXPECT_EQ(_side_step(state, "anything"), 0.1);
}

TEST(BoundaryValue, EachKindGivesItsEdgeTemperature)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN interior temperatures prove that a fixed side ignores both of them.
    EXPECT_EQ(_boundary_value(side("dirichlet", 42.0), 1.0, 0.1, nan, nan), 42.0);
    // k = 2, d = 0.5 → c = 2: (2·(4·5 − 3) + 4·10) / (3·2 + 4) = 7.4
    EXPECT_DOUBLE_EQ(_boundary_value(side("convection", 0.0, 4.0, 10.0), 2.0, 0.5, 5.0, 3.0), 7.4);
    // The record carries h = 4, but it must not count: with h as 0 the formula leaves (4·5 − 3) /
    // 3.
    EXPECT_DOUBLE_EQ(_boundary_value(side("insulated", 0.0, 4.0, 10.0), 2.0, 0.5, 5.0, 3.0), 17.0 / 3.0);
    // An insulated side still reads T_inf, as 0·T_inf.
    EXPECT_TRUE(std::isnan(_boundary_value(side("insulated", 0.0, 0.0, INFINITY), 2.0, 0.5, 5.0, 3.0)));

    Vector T1(3), T2(3);
    T1 << 5.0, 1.0, -2.0;
    T2 << 3.0, 8.0, 0.5;
    const Record convection = side("convection", 0.0, 4.0, 10.0);
    // The overload for whole lines must agree with the one for single nodes to the last bit, hence
    // the exact comparison below.
    const Vector edge = _boundary_value(convection, 2.0, 0.5, T1, T2);
    ASSERT_EQ(edge.size(), 3);
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(edge[m], _boundary_value(convection, 2.0, 0.5, T1[m], T2[m]));
}

TEST(BoundaryValue, AMissingValueOfTheKindIsALookupErrorNamingIt)
{
    const auto lookup_message = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const LookupError& error) {
            return error.what();
        }
        return "(none)";
    };
    // Where two values are missing, the message shows the reading order: with neither h nor T_inf,
    // convection names h. An insulated side needs T_inf but no h.
    const struct {
        Record bc;
        const char* message;
    } cases[] = {
        {Record::object(), "Nedostaje ključ 'kind'"},
        {{{"kind", "dirichlet"}, {"h", 1.0}, {"T_inf", 1.0}}, "Nedostaje ključ 'T'"},
        {{{"kind", "convection"}, {"T", 1.0}, {"T_inf", 1.0}}, "Nedostaje ključ 'h'"},
        {{{"kind", "convection"}, {"T", 1.0}}, "Nedostaje ključ 'h'"},
        {{{"kind", "convection"}, {"h", 1.0}}, "Nedostaje ključ 'T_inf'"},
        {{{"kind", "insulated"}, {"T", 1.0}, {"h", 1.0}}, "Nedostaje ključ 'T_inf'"},
        {{{"kind", "dirichlet"}, {"T", 1.0}}, "(none)"}, // each kind reads only what it uses
        {{{"kind", "insulated"}, {"T_inf", 1.0}}, "(none)"},
    };
    const Vector ones = Vector::Ones(2);
    for (const auto& c : cases) {
        EXPECT_EQ(lookup_message([&] { _boundary_value(c.bc, 1.0, 0.1, 1.0, 1.0); }), c.message) << c.bc.dump();
        EXPECT_EQ(lookup_message([&] { _boundary_value(c.bc, 1.0, 0.1, ones, ones); }), c.message) << c.bc.dump();
    }
    EXPECT_THROW(_boundary_value(Record::array(), 1.0, 0.1, 1.0, 1.0), TypeError);
    EXPECT_THROW(_boundary_value(Record{{"kind", "dirichlet"}, {"T", "x"}}, 1.0, 0.1, 1.0, 1.0), ValueError);
}

TEST(ApplyBc, CornersTakeTheMeanOfTheirTwoSides)
{
    // init_state already applies the sides, so its field can be checked directly: the corners hold
    // (50 + 150) / 2 = 100 and (0 + 150) / 2 = 75, while the interior keeps its starting 10.
    const SolverState defaults = init_state(params_with({{"method", "explicit"}}));
    const Field& T = defaults.T;
    EXPECT_EQ(T(0, 0), 100.0);   // bottom 50, left 150
    EXPECT_EQ(T(0, 50), 100.0);  // bottom 50, right 150
    EXPECT_EQ(T(50, 0), 75.0);   // top 0, left 150
    EXPECT_EQ(T(50, 50), 75.0);  // top 0, right 150
    EXPECT_EQ(T(0, 25), 50.0);
    EXPECT_EQ(T(25, 25), 10.0);

    SolverState mixed = init_state(params_with({{"method", "explicit"}, {"bc", {{"left", side("insulated")}}}}));
    Field field = ramp(mixed.ny, mixed.nx);
    _apply_bc(mixed, field);
    // the left column follows (4·T1 − T2)/3 of the ramp's columns 1 and 2
    const double insulated_edge = _boundary_value(side("insulated"), 401.0, mixed.dx, field(0, 1), field(0, 2));
    // Corners come after the sides: nodes (0, 1) and (0, 2) already hold the bottom's 50, so
    // insulated_edge is (4·50 − 50) / 3 = 50 and not a value from the ramp.
    EXPECT_EQ(field(0, 0), 0.5 * (50.0 + insulated_edge));
    EXPECT_EQ(field(10, 0), _boundary_value(side("insulated"), 401.0, mixed.dx, field(10, 1), field(10, 2)));
    EXPECT_EQ(field(10, 50), 150.0);
}

TEST(ApplyBc, FixedEdgesHoldTheirTemperatureWhateverTheInterior)
{
    SolverState state = init_state(params_with({{"method", "explicit"}}));
    // NaN spreads through arithmetic and equals nothing, so a single read of the interior by a
    // fixed side would fail the checks. Segments of 49 from index 1 leave out the corners.
    Field field = Field::Constant(state.ny, state.nx, std::numeric_limits<double>::quiet_NaN());
    _apply_bc(state, field);
    EXPECT_TRUE((field.row(0).segment(1, 49) == 50.0).all());
    EXPECT_TRUE((field.row(50).segment(1, 49) == 0.0).all());
    EXPECT_TRUE((field.col(0).segment(1, 49) == 150.0).all());
    EXPECT_EQ(field(0, 0), 100.0);
}

// On a grid three nodes high, "top" reads the old bottom row and "bottom" the top row just set;
// the corners chain the same way.
TEST(ApplyBc, ThreeNodeGridsChainTheSidesInOrder)
{
    const Record insulated = side("insulated");
    SolverState tall = init_state(params_with({{"method", "explicit"}, {"Ly", 0.02}, {"Lx", 0.04}, {"bc", all_sides(insulated)}}));
    ASSERT_EQ(tall.ny, 3);
    ASSERT_EQ(tall.nx, 5);
    Field field = ramp(3, 5);
    const Field before = field;
    _apply_bc(tall, field);
    const double k = 401.0;
    const double dy = tall.dy;
    const double dx = tall.dx;
    for (int i = 1; i <= 3; ++i) {
        // In column 1 the ramp holds 10.7, 13.7, 16.7 from the bottom up: top becomes (4·13.7 −
        // 10.7) / 3 = 14.7, then bottom (4·13.7 − 14.7) / 3 ≈ 13.37. From the old top row it would
        // be 12.7.
        const double top = _boundary_value(insulated, k, dy, before(1, i), before(0, i));
        EXPECT_EQ(field(2, i), top) << i;
        EXPECT_EQ(field(0, i), _boundary_value(insulated, k, dy, before(1, i), top)) << i;
    }
    // (0, 0) reads the old corner (2, 0); (2, 0) reads the (0, 0) just set
    const double c00 = 0.5 * (_boundary_value(insulated, k, dy, field(1, 0), before(2, 0))
                              + _boundary_value(insulated, k, dx, field(0, 1), field(0, 2)));
    EXPECT_EQ(field(0, 0), c00);
    EXPECT_EQ(field(2, 0), 0.5 * (_boundary_value(insulated, k, dy, field(1, 0), c00)
                                  + _boundary_value(insulated, k, dx, field(2, 1), field(2, 2))));

    // The same chain across columns: left goes first and reads the old right column. In row 1 it
    // becomes (4·13.7 − 15.8) / 3 = 13; had right gone first, it would be about 13.62.
    SolverState narrow = init_state(params_with({{"method", "explicit"}, {"Lx", 0.02}, {"Ly", 0.04}, {"bc", all_sides(insulated)}}));
    ASSERT_EQ(narrow.nx, 3);
    Field columns = ramp(5, 3);
    const Field old = columns;
    _apply_bc(narrow, columns);
    for (int j = 1; j <= 3; ++j) {
        const double left = _boundary_value(insulated, k, dx, old(j, 1), old(j, 2));
        EXPECT_EQ(columns(j, 0), left) << j;
        EXPECT_EQ(columns(j, 2), _boundary_value(insulated, k, dx, old(j, 1), left)) << j;
    }
}

TEST(Step, UniformFieldStaysUniformWithInsulatedAndConvectionSides)
{
    // T_inf equals the starting temperature of 10, so no heat flows under either condition.
    const Record convection = side("convection", 0.0, 25.0, 10.0);
    for (const char* method : {"explicit", "crank_nicolson", "implicit"}) {
        for (const Record& condition : {side("insulated"), convection}) {
            SolverState state = init_state(params_with({{"method", method}, {"dt", 0.05}, {"bc", all_sides(condition)}}));
            const Field Tn = _step(state);
            const double spread = (Tn - 10.0).abs().maxCoeff();
            EXPECT_LT(spread, 1e-12) << method << " " << condition["kind"];
            // An explicit step adds differences of equal neighbours, which are exactly zero, so
            // the interior stays exactly 10. Edge values go through a division and the other
            // methods through a solve, so they get the tolerance.
            if (std::string(method) == "explicit") {
                EXPECT_TRUE((Tn.block(1, 1, state.ny - 2, state.nx - 2) == 10.0).all()) << condition["kind"];
            }
        }
    }
}

TEST(Step, CornersFeedNoOtherNodeAndTheStateStaysUnchanged)
{
    const Record bc{{"left", side("insulated")}, {"top", side("convection", 0.0, 500.0, 80.0)}};
    for (const char* method : {"explicit", "crank_nicolson"}) {
        SolverState state = init_state(params_with({{"method", method}, {"Lx", 0.2}, {"Ly", 0.1}, {"bc", bc}}));
        state.T = ramp(state.ny, state.nx);
        const Field original = state.T;
        const Field Tn = _step(state);
        EXPECT_TRUE((state.T == original).all()) << method;
        EXPECT_EQ(Tn.rows(), state.ny);
        EXPECT_EQ(Tn.cols(), state.nx);

        const long long nx = state.nx, ny = state.ny;
        // Only the corners change, and by a huge amount: if the update of another node read one,
        // the two results would differ.
        for (auto [j, i] : {std::pair{0LL, 0LL}, {0LL, nx - 1}, {ny - 1, 0LL}, {ny - 1, nx - 1}})
            state.T(j, i) = -1e6;
        Field other = _step(state);
        for (auto [j, i] : {std::pair{0LL, 0LL}, {0LL, nx - 1}, {ny - 1, 0LL}, {ny - 1, nx - 1}})
            other(j, i) = Tn(j, i);
        EXPECT_TRUE((other == Tn).all()) << method;
    }
}

TEST(Step, FieldDoesNotDependOnTheThreadCount)
{
    const Record bc{{"left", side("insulated")}, {"right", side("convection", 0.0, 500.0, 80.0)}};
    for (const char* method : {"explicit", "crank_nicolson"}) {
        SolverState state = init_state(params_with({{"method", method}, {"dx", 0.002}, {"dy", 0.002}, {"dt", 0.005}, {"bc", bc}}));
        // 0.5 / 0.002 gives 251 nodes a side, 63001 in total. The check stops the test if changed
        // defaults would make the grid smaller than it is meant to be.
        ASSERT_GT(state.nx * state.ny, 60000);
        state.T = ramp(state.ny, state.nx);
        std::vector<Field> results;
        std::vector<double> changes;
        // The runs share one starting field, because _step returns its result and leaves state.T
        // alone; the run with one thread is the reference.
        for (int threads : {1, 3, 8}) {
            _set_max_threads(threads);
            results.push_back(_step(state));
            changes.push_back(_field_change(results.back(), state.T).largest);
        }
        // The limit lives outside the state, so it is set back to 0 for the tests that follow.
        _set_max_threads(0);
        for (int run : {1, 2}) {
            EXPECT_TRUE((results[0] == results[run]).all()) << method;
            EXPECT_EQ(changes[0], changes[run]) << method;
        }
    }
}

TEST(FieldChange, NaNWinsOverInfinityAndIsNeverSkipped)
{
    Field T = Field::Zero(3, 4);
    Field Tn = T;
    Tn(1, 1) = -2.5;
    EXPECT_EQ(_field_change(Tn, T).largest, 2.5);
    EXPECT_TRUE(_field_change(Tn, T).all_finite);
    Tn(0, 0) = INFINITY;
    EXPECT_EQ(_field_change(Tn, T).largest, INFINITY);
    EXPECT_FALSE(_field_change(Tn, T).all_finite);
    // Infinity sits at the first node and NaN at the last: a plain maximum would keep infinity,
    // since a comparison with NaN is false.
    Tn(2, 3) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(_field_change(Tn, T).largest));
    // an old NaN makes the difference NaN even where the new node is finite
    Field old = Field::Zero(3, 4);
    old(2, 2) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(_field_change(Field::Zero(3, 4), old).largest));
}
