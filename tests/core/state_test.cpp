/*
 * Exercises everything around a solver run except the stepping: the stability report, the building
 * of the initial state, the centre temperature and the snapshot. Partial records go in and are
 * completed with defaults, so many expected numbers follow from the default copper plate of 51 by
 * 51 nodes. Most states use the explicit method, which builds no matrices, and a small plate where
 * size does not matter. Tests that alter a state or snapshot work on their own copy and then look
 * at what the reading functions make of it.
 */
#include "core/errors.hpp"
#include "core/solver_internal.hpp"
#include "solver_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tovelin::core;
using namespace tovelin::core::testing;

TEST(Stability, DefaultsAndTheExplicitLimit)
{
    const StabilityReport defaults = stability(Record::object());
    // Fo adds both directions: alpha * dt * (1/dx² + 1/dy²) = 1.16245e-4 * 0.01 * 20000, about
    // 0.02325. The largest explicit step scales dt up to the limit: 0.01 * 0.5 / 0.02325, about
    // 0.215.
    EXPECT_NEAR(defaults.Fo, 0.0232491, 1e-7);
    EXPECT_EQ(defaults.Fo_max, 0.5);
    EXPECT_NEAR(defaults.dt_max_explicit, 0.215062, 1e-6);
    EXPECT_TRUE(defaults.stable);

    const double limit = defaults.dt_max_explicit;
    const StabilityReport at_limit = stability(params_with({{"method", "explicit"}, {"dt", limit}}));
    // At the limit, rounding may put Fo a hair above or below 0.5, so the flag is compared with
    // the reported Fo instead of being expected true.
    EXPECT_EQ(at_limit.stable, at_limit.Fo <= 0.5);
    EXPECT_NEAR(at_limit.Fo, 0.5, 1e-15);
    EXPECT_FALSE(stability(params_with({{"method", "explicit"}, {"dt", limit * 1.000001}})).stable);
    for (const char* method : {"crank_nicolson", "implicit"})
        EXPECT_TRUE(stability(params_with({{"method", method}, {"dt", 40.0}})).stable) << method;

    const StabilityReport nan_dt = stability(params_with({{"method", "explicit"}, {"dt", "nan"}}));
    EXPECT_TRUE(std::isnan(nan_dt.Fo));
    // A NaN gets past the validation, and the explicit method must then report it as not stable.
    EXPECT_FALSE(nan_dt.stable);
    try {
        stability(params_with({{"Lx", 0}}));
        FAIL() << "accepted";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "Dimenzije ploče i koraci mreže moraju biti pozitivni.");
    }
}

TEST(InitState, DefaultsBuildTheCrankNicolsonState)
{
    const SolverState state = init_state(Record::object());
    EXPECT_EQ(state.T.rows(), 51);
    EXPECT_EQ(state.T.cols(), 51);
    EXPECT_EQ(state._n_end, 5000);
    EXPECT_EQ(state._history_stride, 2);
    EXPECT_EQ(state.history_t, std::vector<double>{0.0});
    EXPECT_EQ(state.history_Tc, std::vector<double>{10.0});
    // No step has been taken yet, so there is no rate of change to report and NaN marks that.
    EXPECT_TRUE(std::isnan(state.rate));
    EXPECT_EQ(state.step, 0);
    EXPECT_EQ(state.time, 0.0);
    EXPECT_TRUE(state._lu && state.B_ && state._bc_rhs);
    EXPECT_EQ(state._bc_rhs->size(), 51 * 51);

    const SolverState explicit_state = init_state(params_with({{"method", "explicit"}}));
    // The factorisation, the right-hand matrix and the boundary vector belong to the theta methods
    // and stay null here.
    EXPECT_FALSE(explicit_state._lu || explicit_state.B_ || explicit_state._bc_rhs);
}

TEST(InitState, LastStepAndHistoryStride)
{
    struct Case {
        double t_end, dt;
        long long n_end, stride;
    };
    // A partial last step counts as a whole one: 1.0/0.3 is about 3.33 and gives 4. A quotient
    // that is off 7 only by rounding must stay 7. The stride matches n_end / 2000 in whole
    // numbers, but at least 1: 3999 gives 1, 4000 gives 2 and 6000 gives 3.
    const Case cases[] = {
        {0.07, 0.01, 7, 1}, {1.0, 0.3, 4, 1}, {0.25, 0.25, 1, 1}, {3999.0, 1.0, 3999, 1},
        {4000.0, 1.0, 4000, 2}, {6000.0, 1.0, 6000, 3}, {2000000.0, 1.0, 2000000, 1000},
    };
    for (const Case& c : cases) {
        const SolverState state = init_state(params_with({{"method", "explicit"}, {"Lx", 0.03}, {"Ly", 0.03}, {"t_end", c.t_end}, {"dt", c.dt}}));
        EXPECT_EQ(state._n_end, c.n_end) << c.t_end << " / " << c.dt;
        EXPECT_EQ(state._history_stride, c.stride) << c.t_end << " / " << c.dt;
    }
}

TEST(InitState, NonFiniteTimesAreAValueError)
{
    // The values are given as text because the number conversion accepts "nan" and "inf". No
    // finite step count can be made from them.
    const std::pair<const char*, const char*> cases[] = {{"nan", "50"}, {"0.01", "nan"}, {"0.01", "inf"}, {"nan", "inf"}};
    for (const auto& [dt, t_end] : cases)
        EXPECT_THROW(init_state(params_with({{"method", "explicit"}, {"dt", dt}, {"t_end", t_end}})), ValueError)
            << dt << " " << t_end;
}

TEST(InitState, InitialFieldCarriesTheBoundaryValues)
{
    // Only top and right are replaced; bottom and left keep their fixed defaults of 50 and 150,
    // which the checks below rely on.
    const Record bc{{"top", side("insulated")}, {"right", side("convection", 0.0, 1000.0, 60.0)}};
    for (const char* method : {"explicit", "implicit"}) {
        const SolverState state = init_state(params_with({{"method", method}, {"Lx", 0.1}, {"Ly", 0.06}, {"bc", bc}}));
        const Field& T = state.T;
        const long long nx = state.nx, ny = state.ny;
        EXPECT_TRUE((T.block(1, 1, ny - 2, nx - 2) == 10.0).all()) << method;
        // Row 0 of the field is the bottom edge and column 0 the left one. The corners are left
        // out because they follow their own rule.
        EXPECT_TRUE((T.row(0).segment(1, nx - 2) == 50.0).all()) << method;
        EXPECT_TRUE((T.col(0).segment(1, ny - 2) == 150.0).all()) << method;
        EXPECT_NEAR(T(ny - 1, 3), 10.0, 1e-12) << method;
        const double c = 401.0 / (2.0 * state.dx);
        // The flux balance uses a one-sided difference over three nodes, (3*T0 - 4*T1 + T2) /
        // (2*dx), solved for the edge value T0. Both inner nodes are 10 here. With h = 0, as on
        // the insulated top, the same formula gives back 10.
        EXPECT_EQ(T(3, nx - 1), (c * (4.0 * 10.0 - 10.0) + 1000.0 * 60.0) / (3.0 * c + 1000.0)) << method;
        // A corner takes the mean of its two edge neighbours: (50 + 150) / 2.
        EXPECT_EQ(T(0, 0), 100.0) << method;
    }
}

TEST(CenterTemperature, InterpolatesAtThePlateCentre)
{
    SolverState even = init_state(params_with({{"method", "explicit"}, {"Lx", 0.03}}));
    ASSERT_EQ(even.nx, 4);
    // With 4 columns the centre lies midway between columns 1 and 2, so the result is (20 + 30) /
    // 2. With 51 rows it falls exactly on row 25.
    even.T(25, 1) = 20.0;
    even.T(25, 2) = 30.0;
    EXPECT_DOUBLE_EQ(center_temperature(even), 25.0);

    SolverState odd = init_state(params_with({{"method", "explicit"}}));
    odd.T(25, 25) = 33.0;
    EXPECT_EQ(center_temperature(odd), 33.0);
    EXPECT_EQ(center_temperature(snapshot(odd)), 33.0);

    // weight 0 still multiplies the neighbour: NaN there makes the result NaN
    SolverState narrow = init_state(params_with({{"method", "explicit"}, {"Lx", 0.02}}));
    ASSERT_EQ(narrow.nx, 3);
    narrow.T(25, 1) = 12.0;
    EXPECT_EQ(center_temperature(narrow), 12.0);
    narrow.T(25, 2) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(center_temperature(narrow)));
}

TEST(CenterTemperature, AResultPutTogetherByHandIsALookupError)
{
    // One good snapshot is the starting point for every case. Each function below spoils a fresh
    // copy in one way, so no case sees the damage done by another.
    const Snapshot taken = snapshot(init_state(params_with({{"method", "explicit"}, {"Lx", 0.1}})));
    const struct {
        const char* what;
        std::function<void(Snapshot&)> spoil;
    } cases[] = {
        {"empty", [](Snapshot& r) { r = Snapshot{}; }},
        {"one coordinate", [](Snapshot& r) { r.x = Vector::Zero(1); }},
        {"field of another width", [](Snapshot& r) { r.T = Field::Zero(r.T.rows(), r.T.cols() - 1); }},
        {"NaN step", [](Snapshot& r) { r.dy = std::numeric_limits<double>::quiet_NaN(); }},
        {"centre before the first node", [](Snapshot& r) { r.dx = -r.dx; }},
    };
    for (const auto& c : cases) {
        Snapshot result = taken;
        c.spoil(result);
        EXPECT_THROW(center_temperature(result), LookupError) << c.what;
    }
    // A default-constructed state has no field to read, so it must fail in the same way.
    EXPECT_THROW(center_temperature(SolverState()), LookupError);
}

TEST(Snapshot, OwnsItsArraysAndSharesTheParameters)
{
    SolverState state = init_state(params_with({{"method", "explicit"}, {"Lx", 0.1}}));
    const Snapshot first = snapshot(state);
    EXPECT_EQ(first.time, 0.0);
    EXPECT_EQ(first.step, 0);
    EXPECT_TRUE(std::isnan(first.rate));
    ASSERT_EQ(first.history_t.size(), 1);
    EXPECT_EQ(first.history_Tc[0], 10.0);
    // Equal pointers show that the parameters are shared and not copied, unlike the arrays changed
    // below.
    EXPECT_EQ(first.params.get(), state.params.get());
    EXPECT_EQ(first.dx, state.dx);

    // The copy has to be taken before the state is overwritten, or there would be nothing to
    // compare the snapshot with.
    const Field before = state.T;
    state.T.setConstant(-5.0);
    state.x[0] = 99.0;
    state.history_t.push_back(1.0);
    EXPECT_TRUE((first.T == before).all());
    EXPECT_EQ(first.x[0], 0.0);
    EXPECT_EQ(first.history_t.size(), 1);
}
