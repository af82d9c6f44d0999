/*
 * Tests the linear system behind the implicit and Crank-Nicolson methods, from single matrix
 * entries up to a full time step. Each step solves A * T_new = B * T_old + bc_rhs, where A is
 * factorised in advance and B acts only on interior nodes. Nodes are numbered j * nx + i with row
 * 0 at the bottom, and the literal indices in the tests depend on that. The last suite checks the
 * node ordering used to keep the factorisation sparse.
 */
#include "core/solver_internal.hpp"
#include "solver_fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace tovelin::core;
using namespace tovelin::core::testing;

namespace {

// The 3 x 3 plate: Lx = Ly = 0.02 with the default steps of 0.01.
Record three_by_three(const Record& bc, const char* method = "crank_nicolson")
{
    return params_with({{"method", method}, {"Lx", 0.02}, {"Ly", 0.02}, {"bc", bc}});
}

// ||A·x − b||∞ / (||A||∞·||x||∞)
double relative_residual(const SparseColMatrix& A, const Vector& x, const Vector& b)
{
    const Vector r = (A * x.matrix()).array() - b;
    // The infinity norm is the largest sum of absolute values in a row, so the column-major matrix
    // is copied into row-major form to be walked row by row.
    const SparseRowMatrix rows = A;
    double norm = 0.0;
    for (Eigen::Index i = 0; i < rows.outerSize(); ++i) {
        double sum = 0.0;
        for (SparseRowMatrix::InnerIterator it(rows, i); it; ++it)
            sum += std::abs(it.value());
        norm = std::max(norm, sum);
    }
    // Dividing by the size of A and x makes the result independent of units and scale, so it can
    // be held against machine precision. x must not be all zero.
    return r.abs().maxCoeff() / (norm * x.abs().maxCoeff());
}

} // namespace

TEST(ThetaSystem, ThreeByThreeRowsAndEntryCounts)
{
    // On 3 by 3 nodes the only interior node is 4. Its neighbours are the edge nodes 1 (bottom), 3
    // (left), 5 (right) and 7 (top), each given a different condition so that every kind of row
    // appears.
    const Record bc{{"top", side("insulated", 0.0, 0.0, 7.0)},
                    {"bottom", side("dirichlet", 50.0)},
                    {"left", side("convection", 0.0, 20.0, 30.0)},
                    {"right", side("dirichlet", 150.0)}};
    SolverState state = init_state(three_by_three(bc));
    ASSERT_EQ(state.nx, 3);
    ASSERT_EQ(state.ny, 3);
    const double theta = 0.5;
    const LeftHandSide system = _assemble_left_hand(state, theta);
    const SparseRowMatrix B = _assemble_right_hand(state, theta);
    const double alpha = state.params->at("props").at("alpha").get<double>();
    const double cx = alpha * 0.01 / (state.dx * state.dx);
    const double cy = alpha * 0.01 / (state.dy * state.dy);
    const double cc_y = 401.0 / (2.0 * state.dy);
    const double cc_x = 401.0 / (2.0 * state.dx);

    // interior 5, top insulated 3, bottom fixed 1, left convection 3, right fixed 1, corners 4
    EXPECT_EQ(system.A.nonZeros(), 17);
    // Just the interior row has entries, its five-point stencil. Edge and corner rows of B are
    // empty, so their right-hand side comes from bc_rhs alone.
    EXPECT_EQ(B.nonZeros(), 5);
    const SparseColMatrix& A = system.A;
    // With theta = 0.5 half of the diffusion sits on each side: this diagonal is 1 + cx + cy, and
    // the one in B below is 1 - cx - cy.
    EXPECT_EQ(A.coeff(4, 4), 1 + 2 * theta * (cx + cy));
    EXPECT_EQ(A.coeff(4, 3), -theta * cx);
    EXPECT_EQ(A.coeff(4, 5), -theta * cx);
    EXPECT_EQ(A.coeff(4, 1), -theta * cy);
    EXPECT_EQ(A.coeff(4, 7), -theta * cy);
    EXPECT_EQ(B.coeff(4, 4), 1 - 2 * (1 - theta) * (cx + cy));
    EXPECT_EQ(B.coeff(4, 3), (1 - theta) * cx);
    EXPECT_EQ(B.coeff(4, 7), (1 - theta) * cy);
    // top edge node 7: first interior 4, second the bottom edge node 1
    EXPECT_EQ(A.coeff(7, 7), 3.0 * cc_y);
    EXPECT_EQ(A.coeff(7, 4), -4.0 * cc_y);
    EXPECT_EQ(A.coeff(7, 1), cc_y);
    // left edge node 3: second interior is the right edge node 5
    EXPECT_EQ(A.coeff(3, 3), 3.0 * cc_x + 20.0);
    EXPECT_EQ(A.coeff(3, 4), -4.0 * cc_x);
    EXPECT_EQ(A.coeff(3, 5), cc_x);
    EXPECT_EQ(A.coeff(1, 1), 1.0);
    EXPECT_EQ(A.coeff(5, 5), 1.0);
    for (int corner : {0, 2, 6, 8})
        EXPECT_EQ(A.coeff(corner, corner), 1.0);

    // Interior and corner entries stay zero.
    Vector expected_rhs = Vector::Zero(9);
    expected_rhs[1] = 50.0;
    expected_rhs[3] = 20.0 * 30.0;
    expected_rhs[5] = 150.0;
    expected_rhs[7] = 0.0; // insulated: 0·T_inf
    EXPECT_TRUE((system.bc_rhs == expected_rhs).all());
    EXPECT_TRUE(state._lu && state.B_ && state._bc_rhs);
}

TEST(ThetaSystem, ImplicitRightHandMatrixKeepsTheOldInterior)
{
    SolverState state = init_state(params_with({{"method", "implicit"}, {"Lx", 0.05}, {"Ly", 0.04}}));
    // With theta = 1 the factor 1 - theta vanishes and the interior rows of B reduce to the
    // identity, so exact equality can be asked for below.
    const SparseRowMatrix B = _assemble_right_hand(state, 1.0);
    Field T = Field::Random(state.ny, state.nx);
    // The map reads the field's memory as one vector without reordering. This works because the
    // field is stored row by row, which makes T(j, i) element j * nx + i.
    const Vector v = Eigen::Map<const Vector>(T.data(), T.size());
    const Vector rhs = (B * v.matrix()).array() + *state._bc_rhs;
    for (long long j = 1; j < state.ny - 1; ++j)
        for (long long i = 1; i < state.nx - 1; ++i)
            EXPECT_EQ(rhs[j * state.nx + i], T(j, i));
    EXPECT_EQ(rhs[0], 0.0);
    EXPECT_EQ(rhs[1], 50.0);
}

// Our ordering against SuperLU's default, with the flux rows that are not diagonally dominant.
TEST(ThetaSystem, SolvesToRoundingLevelWithEveryKindOfSide)
{
    const Record bc{{"top", side("insulated")},
                    {"bottom", side("convection", 0.0, 300.0, 80.0)},
                    {"left", side("dirichlet", 150.0)},
                    {"right", side("convection", 0.0, 0.0, 20.0)}};
    for (const char* method : {"crank_nicolson", "implicit"}) {
        SolverState state = init_state(params_with({{"method", method}, {"Lx", 0.6}, {"Ly", 0.35}, {"dx", 0.005}, {"dy", 0.005}, {"bc", bc}}));
        const LeftHandSide system = _assemble_left_hand(state, *theta_of(method));
        const Vector v = Eigen::Map<const Vector>(state.T.data(), state.T.size());
        const Vector b = (*state.B_ * v.matrix()).array() + system.bc_rhs;
        // The solver overwrites its argument with the solution, so b is copied first and stays
        // available for the residuals.
        Vector ours = b;
        _solve_in_place(*state._lu, ours.data());
        Vector reference = b;
        _solve_in_place(*_factorise(system.A, {}), reference.data());
        EXPECT_LT(relative_residual(system.A, ours, b), 1e-15) << method;
        EXPECT_LT(relative_residual(system.A, reference, b), 1e-15) << method;
        // The two orderings eliminate in a different sequence and round differently. The solutions
        // may therefore differ by more than the residuals do, hence the wider bound.
        EXPECT_LT((ours - reference).abs().maxCoeff(), 1e-11 * reference.abs().maxCoeff()) << method;
    }
}

TEST(ThetaSystem, FixedEdgesHoldAndTheCornersAreSetAfterTheSolve)
{
    SolverState state = init_state(params_with({{"Lx", 0.1}, {"Ly", 0.08}}));
    const Field Tn = _step(state);
    for (long long i = 1; i < state.nx - 1; ++i) {
        EXPECT_NEAR(Tn(0, i), 50.0, 1e-12);
        EXPECT_NEAR(Tn(state.ny - 1, i), 0.0, 1e-12);
    }
    for (long long j = 1; j < state.ny - 1; ++j)
        EXPECT_NEAR(Tn(j, 0), 150.0, 1e-12);
    // The corner rows of the system read T = 0, so the expected means show that the corners were
    // filled in afterwards: (50 + 150) / 2 here and (0 + 150) / 2 at the top right.
    EXPECT_NEAR(Tn(0, 0), 100.0, 1e-12);
    EXPECT_NEAR(Tn(state.ny - 1, state.nx - 1), 75.0, 1e-12);
}

// Edge nodes eliminated first cause no fill; after them only the five-point interior is left.
TEST(GridDissection, OrdersEveryNodeOnceEdgesFirst)
{
    for (const auto& [nx, ny] : {std::pair{3LL, 3LL}, {3LL, 40LL}, {57LL, 4LL}, {101LL, 64LL}, {400LL, 90LL}}) {
        // order[node] is the position at which that node is eliminated, not the node found at that
        // position.
        std::vector<int> order = _grid_dissection(nx, ny);
        ASSERT_EQ(static_cast<long long>(order.size()), nx * ny);
        // The four corners would be counted twice, hence the minus 4. A 3 by 3 grid has 8 edge
        // nodes and 1 interior node.
        const long long edge_nodes = 2 * nx + 2 * ny - 4;
        for (long long j = 0; j < ny; ++j)
            for (long long i = 0; i < nx; ++i) {
                const bool edge = i == 0 || j == 0 || i == nx - 1 || j == ny - 1;
                ASSERT_EQ(order[j * nx + i] < edge_nodes, edge) << nx << " x " << ny << " node " << j * nx + i;
            }
        // Sorting loses the link between node and position, so it comes after the edge check. The
        // sorted values must be 0, 1, 2 and so on, which rules out repeated and missing positions.
        std::sort(order.begin(), order.end());
        for (long long position = 0; position < nx * ny; ++position)
            ASSERT_EQ(order[position], position) << nx << " x " << ny;
    }
}
