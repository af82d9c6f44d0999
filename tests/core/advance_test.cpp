/*
 * Checks the time stepping of the solver from outside: states are built by init_state, moved on by
 * advance or taken to their end by run, and then compared with exact step counts, times and
 * fields. The first group covers how a call ends and what it records, the physics group compares
 * whole runs with a formula or with each other, and the last test damages a state on purpose. Most
 * expected times are written as step * dt because they are compared bit for bit.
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

namespace {

// Parameters of a small plate for the given method; entries in `more` are applied last, so they
// replace the fixture's values and even the method or the sizes set here.
Record small_plate(const char* method, std::initializer_list<std::pair<const char*, Record>> more = {})
{
    Record p = params_with({{"method", method}, {"Lx", 0.1}, {"Ly", 0.08}});
    for (const auto& [key, value] : more)
        p[key] = value;
    return p;
}

} // namespace

TEST(Advance, NoStepForZeroOrNegativeCounts)
{
    SolverState state = init_state(small_plate("explicit"));
    for (long long n : {0LL, -3LL}) {
        const StepReport report = advance(state, n);
        EXPECT_EQ(report.step, 0);
        EXPECT_EQ(report.time, 0.0);
        EXPECT_TRUE(std::isnan(report.rate));
        EXPECT_EQ(report.T_center, center_temperature(state));
        EXPECT_FALSE(report.finished || report.converged || report.diverged);
        EXPECT_EQ(state.history_t.size(), 1u);
    }
    advance(state, 3);
    const StepReport after = advance(state, 0);
    EXPECT_EQ(after.step, 3);
    EXPECT_EQ(after.rate, state.rate);
    // The history stride is 2 here: step 2 is recorded on the stride and step 3 because the call
    // ended there.
    EXPECT_EQ(state.history_t, (std::vector<double>{0.0, 2 * 0.01, 3 * 0.01})); // none added by the empty call
}

TEST(Advance, StopsAtTheLastStepAndStaysThere)
{
    // 1.0 / 0.3 is 3.33, so the run takes 4 steps and ends at 1.2, past t_end, instead of
    // shortening the last step.
    SolverState state = init_state(small_plate("crank_nicolson", {{"t_end", 1.0}, {"dt", 0.3}}));
    const StepReport report = advance(state, 10);
    EXPECT_EQ(report.step, 4);
    EXPECT_EQ(report.time, 4 * 0.3);
    EXPECT_TRUE(report.finished);
    EXPECT_FALSE(report.converged || report.diverged);
    const StepReport again = advance(state, 10);
    EXPECT_EQ(again.step, 4);
    EXPECT_TRUE(again.finished);
    // Five entries for steps 0 to 4: the second call, made on a finished state, must not record
    // step 4 again.
    EXPECT_EQ(state.history_t, (std::vector<double>{0.0, 0.3, 2 * 0.3, 3 * 0.3, 4 * 0.3}));
}

TEST(Advance, SteadyStateNeedsARateStrictlyBelowTheTolerance)
{
    // A probe run measures the rate after one step. The same parameters reproduce it exactly, so
    // it can serve as the tolerance on the boundary itself.
    SolverState probe = init_state(small_plate("implicit"));
    const double first_rate = advance(probe, 1).rate;

    SolverState equal = init_state(small_plate("implicit", {{"steady_tol", first_rate}}));
    EXPECT_FALSE(advance(equal, 1).converged);
    // The next double above the measured rate is the smallest tolerance that lets step 1 converge;
    // the call then stops there although 5 steps were asked for.
    SolverState above = init_state(small_plate("implicit", {{"steady_tol", std::nextafter(first_rate, INFINITY)}}));
    const StepReport report = advance(above, 5);
    EXPECT_TRUE(report.converged && report.finished);
    EXPECT_EQ(report.step, 1);

    // converging on the very last step reports both
    SolverState last = init_state(small_plate("implicit", {{"steady_tol", 1e9}, {"t_end", 0.01}}));
    const StepReport final_step = advance(last, 5);
    EXPECT_TRUE(final_step.converged && final_step.finished);
}

TEST(Advance, ACallEndingOnAStrideMultipleRecordsItOnce)
{
    // 45.0 / 0.01 gives 4500 steps, for which the stride is 2. Step 2 is then both a stride
    // multiple and the end of the first call, the case that could be recorded twice.
    SolverState state = init_state(small_plate("explicit", {{"t_end", 45.0}}));
    ASSERT_EQ(state._history_stride, 2);
    advance(state, 2);
    EXPECT_EQ(state.history_t, (std::vector<double>{0.0, 2 * 0.01}));
    advance(state, 3); // step 4 in the loop, step 5 at the end of the call
    EXPECT_EQ(state.history_t, (std::vector<double>{0.0, 2 * 0.01, 4 * 0.01, 5 * 0.01}));
    EXPECT_EQ(state.history_Tc.size(), state.history_t.size());
}

TEST(Advance, UnstableExplicitRunDivergesSilently)
{
    const double limit = stability(small_plate("explicit")).dt_max_explicit;
    // Three times the stability limit makes the explicit scheme blow up, and the huge t_end leaves
    // divergence as the way the run finishes.
    SolverState state = init_state(small_plate("explicit", {{"dt", 3.0 * limit}, {"t_end", 1e6}}));
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    StepReport report{};
    // The cap of 100 calls, at most 100000 steps, keeps the test from running on if divergence is
    // not detected.
    for (int call = 0; call < 100 && !report.finished; ++call)
        report = advance(state, 1000);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(report.diverged && report.finished);
    EXPECT_FALSE(report.converged);
    EXPECT_TRUE(std::isnan(report.T_center));
    EXPECT_FALSE(std::isfinite(report.rate));
    EXPECT_EQ(report.time, static_cast<double>(report.step) * 3.0 * limit);
    EXPECT_FALSE(state.T.isFinite().all());
    // The step that diverged is not added to the history, so its last entry is earlier than the
    // reported time.
    EXPECT_LT(state.history_t.back(), report.time);
}

TEST(Advance, TheFieldDoesNotDependOnHowStepsAreSplit)
{
    const Record bc{{"left", side("insulated")}, {"top", side("convection", 0.0, 800.0, 90.0)}};
    for (const char* method : {"explicit", "crank_nicolson"}) {
        SolverState whole = init_state(small_plate(method, {{"bc", bc}}));
        SolverState pieces = init_state(small_plate(method, {{"bc", bc}}));
        advance(whole, 12);
        // 3 + 0 + 1 + 8 makes the same 12 steps. Fields are compared for exact equality, so a call
        // may not restart or round anything at its boundaries. The history is not compared,
        // because the end of a call can add an entry of its own.
        for (long long n : {3LL, 0LL, 1LL, 8LL})
            advance(pieces, n);
        EXPECT_TRUE((whole.T == pieces.T).all()) << method;
        EXPECT_EQ(whole.time, pieces.time);
        EXPECT_EQ(whole.rate, pieces.rate);
    }
}

// Left wall 100 °C, right wall 0 °C (or convection), top and bottom insulated: a straight line.
TEST(Physics, SteadyStateIsTheStraightLineBetweenTheWalls)
{
    const double Lx = 0.1;
    // The runs below are not given k, so it has to equal the conductivity that params_with sets.
    const double h = 4000.0, k = 401.0, T_inf = 0.0;
    // −k·g = h·(T(L) − T_inf) with T(L) = 100 + g·L
    const double g_convection = -h * (100.0 - T_inf) / (k + h * Lx);
    // Solved for g: -h * (100 - T_inf) / (k + h * L) = -400000 / 801, about -499.4 per metre,
    // which puts the right wall near 50.06.
    struct Case {
        const char* method;
        Record right;
        double right_value;
    };
    const Case cases[] = {
        {"crank_nicolson", side("dirichlet", 0.0), 0.0},
        {"implicit", side("dirichlet", 0.0), 0.0},
        {"implicit", side("convection", 0.0, h, T_inf), 100.0 + g_convection * Lx},
    };
    for (const Case& c : cases) {
        const Record bc{{"left", side("dirichlet", 100.0)}, {"right", c.right}, {"top", side("insulated")}, {"bottom", side("insulated")}};
        // The tolerance of 1e-9 is far tighter than the 1e-6 allowed below, and t_end leaves 40000
        // steps to reach it; the converged check proves that the run did not just run out of time.
        const FinalResult result = run(params_with({{"method", c.method}, {"Lx", Lx}, {"Ly", 0.05}, {"dt", 0.5},
                                                    {"t_end", 20000.0}, {"steady_tol", 1e-9}, {"bc", bc}}));
        EXPECT_TRUE(result.info.converged) << c.method;
        const long long nx = result.T.cols(), ny = result.T.rows();
        // The top and bottom rows are skipped, while i covers both walls, so the wall temperatures
        // are checked too.
        for (long long j = 1; j < ny - 1; ++j) {
            for (long long i = 0; i < nx; ++i) {
                const double expected = 100.0 + (c.right_value - 100.0) * result.x[i] / Lx;
                EXPECT_NEAR(result.T(j, i), expected, 1e-6) << c.method << " at " << j << ", " << i;
            }
        }
    }
}

TEST(Physics, ExplicitAndCrankNicolsonAgreeOnAShortRun)
{
    const Record bc{{"right", side("convection", 0.0, 2000.0, 20.0)}, {"top", side("insulated")}};
    const FinalResult exp_run = run(small_plate("explicit", {{"dt", 0.005}, {"t_end", 2.0}, {"bc", bc}}));
    const FinalResult cn_run = run(small_plate("crank_nicolson", {{"dt", 0.005}, {"t_end", 2.0}, {"bc", bc}}));
    // 2.0 / 0.005 is 400 steps. Both runs must stand at the same time before their fields can be
    // compared, hence ASSERT.
    ASSERT_EQ(exp_run.step, 400);
    ASSERT_EQ(cn_run.step, 400);
    const Eigen::Index ny = exp_run.T.rows(), nx = exp_run.T.cols();
    // The block starts at (1, 1) and leaves out the outermost row or column on each side, so the
    // gap is measured between inner nodes.
    const double gap = (exp_run.T - cn_run.T).block(1, 1, ny - 2, nx - 2).abs().maxCoeff();
    EXPECT_LT(gap, 0.05);
    EXPECT_GT((exp_run.T - 10.0).abs().maxCoeff(), 10.0); // the run did move the field
}

TEST(Run, SingleStepRunEndsInOneCall)
{
    const FinalResult result = run(small_plate("crank_nicolson", {{"dt", 0.5}, {"t_end", 0.5}}));
    EXPECT_EQ(result.step, 1);
    EXPECT_EQ(result.time, 0.5);
    EXPECT_TRUE(result.info.finished);
    EXPECT_EQ(result.info.step, 1);
    // run leaves `stopped` empty; SimulationWorker is what fills it in for its own runs.
    EXPECT_FALSE(result.stopped.has_value());
    EXPECT_EQ(result.history_t.size(), 2);
}

TEST(Advance, AStateThatInitStateDidNotBuildIsARunTimeError)
{
    // Crank-Nicolson is used because its steps need the factors, the matrix and the constant
    // vector that the cases remove. Each case gets a fresh state, so the damage does not add up.
    const auto built = [] { return init_state(small_plate("crank_nicolson")); };
    // Half the width gives a system of another size, whose factors exist but do not fit the state
    // they are swapped into.
    SolverState other_grid = init_state(small_plate("crank_nicolson", {{"Lx", 0.05}}));
    const struct {
        const char* what;
        std::function<void(SolverState&)> spoil;
    } cases[] = {
        {"empty", [](SolverState& s) { s = SolverState(); }},
        {"moved from", [](SolverState& s) { SolverState taken = std::move(s); }},
        {"no factors", [](SolverState& s) { s._lu.reset(); }},
        {"no right-hand matrix", [](SolverState& s) { s.B_.reset(); }},
        {"no constant vector", [](SolverState& s) { s._bc_rhs.reset(); }},
        {"factors of another grid", [&](SolverState& s) { std::swap(s._lu, other_grid._lu); }},
        {"field of another size", [](SolverState& s) { s.T = Field::Zero(3, 3); }},
        {"no history", [](SolverState& s) { s.history_t.clear(); }},
        {"stride 0", [](SolverState& s) { s._history_stride = 0; }},
    };
    for (const auto& c : cases) {
        SolverState state = built();
        c.spoil(state);
        EXPECT_THROW(advance(state, 1), RuntimeError) << c.what;
        // The step count must still be 0, so a refused call has not counted a step.
        EXPECT_EQ(state.step, 0) << c.what;
    }

    // The explicit scheme needs no theta system; a parameter set without what a step reads is a lookup error.
    SolverState plain = init_state(small_plate("explicit"));
    EXPECT_NO_THROW(advance(plain, 1));
    // The parameters are shared as const, so a copy is edited and put in place of the original.
    Record no_dt = *plain.params;
    no_dt.erase("dt");
    plain.params = std::make_shared<const Record>(no_dt);
    EXPECT_THROW(advance(plain, 1), LookupError);
}
