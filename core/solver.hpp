#pragma once
// The heat-conduction solver: parameter sets, grid, stability, solver state, time advance.

#include "core/materials.hpp"
#include "core/record.hpp"

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tovelin::core {

using Field = Eigen::Array<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>; // ny x nx
using Vector = Eigen::ArrayXd;

inline constexpr std::array<std::string_view, 3> METHODS{"explicit", "crank_nicolson", "implicit"};
inline constexpr std::array<std::string_view, 3> BC_KINDS{"dirichlet", "insulated", "convection"};
inline constexpr std::array<std::string_view, 4> SIDES{"top", "bottom", "left", "right"};

struct ThetaWeight {
    std::string_view method;
    double theta;
};
// The schemes that solve the theta system, with their weight; "explicit" is absent.
inline constexpr std::array<ThetaWeight, 2> THETA{{{"crank_nicolson", 0.5}, {"implicit", 1.0}}};

inline constexpr long long MAX_NODES = 500000;
inline constexpr long long HISTORY_POINTS = 2000;

struct Grid {
    long long nx;
    long long ny;
    double dx;
    double dy;
    Vector x;
    Vector y;
};

struct StabilityReport {
    double Fo;
    double Fo_max;
    double dt_max_explicit;
    bool stable;
};

struct StepReport {
    double time;
    long long step;
    double rate;
    double T_center;
    bool finished;
    bool converged;
    bool diverged;
};

// An independent copy of a state's results; only `params` is shared (and only read).
struct Snapshot {
    std::shared_ptr<const Record> params;
    Vector x;
    Vector y;
    double dx;
    double dy;
    Field T;
    double time;
    long long step;
    double rate;
    Vector history_t;
    Vector history_Tc;
};

struct FinalResult : Snapshot {
    StepReport info;
    std::optional<bool> stopped; // set only by the worker
};

// The factorised left-hand matrix of the theta system; defined next to the SuperLU calls.
class ThetaFactors;
struct ThetaFactorsDeleter {
    void operator()(ThetaFactors* factors) const;
};

using SparseRowMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;

// The mutable record of one simulation; movable, not copyable.
struct SolverState {
    std::shared_ptr<const Record> params;
    long long nx = 0;
    long long ny = 0;
    double dx = 0.0;
    double dy = 0.0;
    Vector x;
    Vector y;
    Field T;
    double time = 0.0;
    long long step = 0;
    double rate = 0.0;
    std::vector<double> history_t;
    std::vector<double> history_Tc;
    std::unique_ptr<ThetaFactors, ThetaFactorsDeleter> _lu; // null for "explicit"
    std::optional<SparseRowMatrix> B_;
    std::optional<Vector> _bc_rhs;
    long long _n_end = 0;
    long long _history_stride = 1;
};

Record default_params();
Record validate_params(const Record& params); // throws ValueError / LookupError / TypeError
// Makes none of validation's checks. A record without Lx, dx, Ly or dy is a LookupError (a TypeError
// when it is no keyed record), a zero step a ZeroDivisionError, and a node count along an axis that
// is not finite or above MAX_NODES a ValueError, raised before any coordinate is built.
Grid grid(const Record& params);
StabilityReport stability(const Record& params);
SolverState init_state(const Record& params);
// Throws RuntimeError for a state that init_state did not build (one moved from, or put together
// by hand without its field, history or theta system).
StepReport advance(SolverState& state, long long n_steps);
Snapshot snapshot(const SolverState& state);
// Throws LookupError when the field and the coordinates disagree or the centre lies outside them.
double center_temperature(const SolverState& state);
double center_temperature(const Snapshot& result);
FinalResult run(const Record& params);

// The weight of a theta scheme, or none for "explicit".
std::optional<double> theta_of(std::string_view method);

} // namespace tovelin::core
