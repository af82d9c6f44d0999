#pragma once
// Solver internals shared by solver.cpp, boundary.cpp and theta.cpp, and reached by the tests.

#include "core/solver.hpp"

#include <Eigen/SparseCore>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace tovelin::core {

// One row or one column of the field without its two end nodes: row `line` over the columns
// 1 .. nx-2, or column `line` over the rows 1 .. ny-2, `line` counted from the last one when
// `from_end` is set, so one description serves every grid size.
struct LineSet {
    bool is_row;
    long long line;
    bool from_end;
};

// A side's edge set, first interior set and second interior set, in this order.
using SideSlices = std::array<LineSet, 3>;

// The nodes of a LineSet on an ny x nx grid, as row-major node numbers start + m·stride.
struct NodeLine {
    long long start;
    long long stride;
    long long count;
};

SideSlices _side_slices(std::string_view side); // throws LookupError for another name
NodeLine resolve(const LineSet& set, long long nx, long long ny);
double _side_step(const SolverState& state, std::string_view side);

// A number of a keyed record: the key must be there, its value a number or a numeric text.
inline double _number(const Record& record, std::string_view key)
{
    return to_double(at_key(record, key));
}

// One side's condition as the boundary rules read it: `kind`, then only the values that the kind
// uses (`T` for "dirichlet", `h` for "convection", `T_inf` for every other kind); a missing one
// is a LookupError naming it. Every kind but "dirichlet" and "convection" insulates (h = 0).
struct EdgeCondition {
    bool fixed;
    double T;
    double h;
    double T_inf;
};
EdgeCondition _edge_condition(const Record& bc);

// The edge temperature that one side's condition gives from its two nearest interior values.
double _boundary_value(const Record& bc, double k, double d, double T1, double T2);
Vector _boundary_value(const Record& bc, double k, double d, const Vector& T1, const Vector& T2);

void _apply_bc(const SolverState& state, Field& T);
void _apply_corners(const SolverState& state, Field& T);
Field _step(const SolverState& state);

// The largest |Tn - T| over all nodes (NaN as soon as one difference is NaN) and whether every
// node of Tn is finite, found in one pass.
struct FieldChange {
    double largest;
    bool all_finite;
};
FieldChange _field_change(const Field& Tn, const Field& T);

using SparseColMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// The left-hand matrix (compressed columns) with the constant vector, and the right-hand matrix.
struct LeftHandSide {
    SparseColMatrix A;
    Vector bc_rhs;
};
LeftHandSide _assemble_left_hand(const SolverState& state, double theta);
SparseRowMatrix _assemble_right_hand(const SolverState& state, double theta);

// Factorises A once, eliminating node `node` at position order[node]; an empty order leaves
// the ordering and pivoting to SuperLU's defaults (COLAMD, partial pivoting).
std::unique_ptr<ThetaFactors, ThetaFactorsDeleter> _factorise(const SparseColMatrix& A, std::vector<int> order);
// Overwrites the n values at x (a right-hand side) with the solution of A·x = rhs.
void _solve_in_place(const ThetaFactors& factors, double* x);
// The order n of the factorised matrix.
long long _factor_order(const ThetaFactors& factors);
void _build_theta_system(SolverState& state, double theta);

// A nested-dissection elimination order of the grid's nodes: order[node] = position; the
// edge and corner nodes come first.
std::vector<int> _grid_dissection(long long nx, long long ny);
// A minimum-degree order of a rows x cols five-point box (row-major local node numbers):
// order[node] = position.
std::vector<int> _box_minimum_degree(long long rows, long long cols);

void _record(SolverState& state);

// Upper bound on the threads of one step; 0 means the machine's choice. The field never
// depends on it.
void _set_max_threads(int count);
int _threads_for(long long nodes);

} // namespace tovelin::core
