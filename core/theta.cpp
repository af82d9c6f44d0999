// The theta system: assembly, its one factorisation and the solve of every theta step.
// The only file that sees SuperLU, whose headers leak macros and global names.

#include "core/errors.hpp"
#include "core/solver_internal.hpp"

#include <algorithm>
#include <string>
#include <vector>

#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#endif

#include <slu_ddefs.h>
#undef EMPTY
#undef TRUE
#undef FALSE
#undef ABORT

namespace tovelin::core {

class ThetaFactors {
public:
    ThetaFactors() = default;
    ~ThetaFactors()
    {
        if (factorised) {
            Destroy_SuperNode_Matrix(&L);
            Destroy_CompCol_Matrix(&U);
        }
    }
    ThetaFactors(const ThetaFactors&) = delete;
    ThetaFactors& operator=(const ThetaFactors&) = delete;

    int n = 0;
    bool factorised = false;
    SuperMatrix L{};
    SuperMatrix U{};
    GlobalLU_t glu{};
    std::vector<int> perm_c;
    std::vector<int> perm_r;
};

void ThetaFactorsDeleter::operator()(ThetaFactors* factors) const
{
    delete factors;
}

namespace {

using Triplet = Eigen::Triplet<double, int>;

// Panels of 10 columns instead of SuperLU's 20 halve the factoriser's work arrays (about 85 MB
// on the largest grid). Wider panels than SuperLU's own overrun its statistics, hence the bound.
constexpr int panel_size = 10;

// OpenBLAS (Debian's libblas.so.3 provider) spreads each small dense block of the factorisation
// and of the solve over all cores, which makes both slower (the factorisation 2.5 times on the
// largest grid); nothing else here uses a BLAS, so it is kept to one thread for good. Another BLAS
// has no such entry point and is left alone.
void use_single_threaded_blas()
{
#if __has_include(<dlfcn.h>)
    static const bool done = [] {
        if (const auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads")))
            set(1);
        return true;
    }();
    (void)done;
#endif
}

// Appends one triplet for every node of the two equally long node lines, all with one value.
void add(std::vector<Triplet>& target, const NodeLine& rows, const NodeLine& cols, double value)
{
    for (long long m = 0; m < rows.count; ++m)
        target.emplace_back(static_cast<int>(rows.start + m * rows.stride), static_cast<int>(cols.start + m * cols.stride),
                            value);
}

// The weights of the interior rows: α·Δt/dx² and α·Δt/dy².
struct Coefficients {
    double cx;
    double cy;
};

Coefficients coefficients_of(const SolverState& state)
{
    const Record& p = *state.params;
    const double alpha = _number(at_key(p, "props"), "alpha");
    const double dt = _number(p, "dt");
    return {alpha * dt / (state.dx * state.dx), alpha * dt / (state.dy * state.dy)};
}

// Interior rows, one grid row at a time: the neighbours west, east, south and north of the
// row's centre block weighted by weight(cx or cy), then the centre.
template <class Weight>
void add_interior(std::vector<Triplet>& target, const SolverState& state, const Coefficients& c, Weight weight,
                  double centre)
{
    const long long nx = state.nx;
    for (long long j = 1; j < state.ny - 1; ++j) {
        const NodeLine centres{j * nx + 1, 1, nx - 2};
        add(target, centres, {j * nx, 1, nx - 2}, weight(c.cx));
        add(target, centres, {j * nx + 2, 1, nx - 2}, weight(c.cx));
        add(target, centres, {(j - 1) * nx + 1, 1, nx - 2}, weight(c.cy));
        add(target, centres, {(j + 1) * nx + 1, 1, nx - 2}, weight(c.cy));
        add(target, centres, centres, centre);
    }
}

} // namespace

LeftHandSide _assemble_left_hand(const SolverState& state, double theta)
{
    const Record& p = *state.params;
    const long long nx = state.nx;
    const long long ny = state.ny;
    const long long n = nx * ny;
    const double k = _number(at_key(p, "props"), "k");
    const Coefficients c = coefficients_of(state);

    std::vector<Triplet> A;
    A.reserve(5 * (nx - 2) * (ny - 2) + 6 * (nx + ny));
    Vector bc_rhs = Vector::Zero(n);
    add_interior(A, state, c, [theta](double coefficient) { return -theta * coefficient; }, 1 + 2 * theta * (c.cx + c.cy));

    // Edge rows: the side's condition at the new time level.
    for (const auto side : SIDES) {
        const EdgeCondition condition = _edge_condition(at_key(at_key(p, "bc"), side));
        const SideSlices sets = _side_slices(side);
        const NodeLine rb = resolve(sets[0], nx, ny);
        const NodeLine r1 = resolve(sets[1], nx, ny);
        const NodeLine r2 = resolve(sets[2], nx, ny);
        double rhs_value = 0.0;
        if (condition.fixed) {
            add(A, rb, rb, 1.0);
            rhs_value = condition.T;
        } else {
            const double cc = k / (2.0 * _side_step(state, side));
            add(A, rb, rb, 3.0 * cc + condition.h);
            add(A, rb, r1, -4.0 * cc);
            add(A, rb, r2, cc);
            rhs_value = condition.h * condition.T_inf;
        }
        for (long long m = 0; m < rb.count; ++m)
            bc_rhs[rb.start + m * rb.stride] = rhs_value;
    }

    // Corner rows only hold a place; the corner rule sets those nodes after each solve.
    for (const long long corner : {0LL, nx - 1, (ny - 1) * nx, (ny - 1) * nx + nx - 1})
        A.emplace_back(static_cast<int>(corner), static_cast<int>(corner), 1.0);

    LeftHandSide system;
    system.A.resize(n, n);
    system.A.setFromTriplets(A.begin(), A.end());
    system.bc_rhs = std::move(bc_rhs);
    return system;
}

SparseRowMatrix _assemble_right_hand(const SolverState& state, double theta)
{
    const Coefficients c = coefficients_of(state);
    std::vector<Triplet> B;
    B.reserve(5 * (state.nx - 2) * (state.ny - 2));
    add_interior(B, state, c, [theta](double coefficient) { return (1 - theta) * coefficient; },
                 1 - 2 * (1 - theta) * (c.cx + c.cy));
    SparseRowMatrix matrix(state.nx * state.ny, state.nx * state.ny);
    matrix.setFromTriplets(B.begin(), B.end());
    return matrix;
}

std::vector<int> _box_minimum_degree(long long rows, long long cols)
{
    const int n = static_cast<int>(rows * cols);
    std::vector<int> column_start(static_cast<std::size_t>(n) + 1, 0);
    std::vector<int> row_of;
    row_of.reserve(5 * static_cast<std::size_t>(n));
    for (int node = 0; node < n; ++node) {
        const long long j = node / cols;
        const long long i = node % cols;
        if (j > 0)
            row_of.push_back(static_cast<int>(node - cols));
        if (i > 0)
            row_of.push_back(node - 1);
        row_of.push_back(node);
        if (i < cols - 1)
            row_of.push_back(node + 1);
        if (j < rows - 1)
            row_of.push_back(static_cast<int>(node + cols));
        column_start[static_cast<std::size_t>(node) + 1] = static_cast<int>(row_of.size());
    }
    std::vector<double> values(row_of.size(), 1.0); // only the pattern counts
    SuperMatrix pattern;
    dCreate_CompCol_Matrix(&pattern, n, n, static_cast<int>(row_of.size()), values.data(), row_of.data(),
                           column_start.data(), SLU_NC, SLU_D, SLU_GE);
    std::vector<int> order(static_cast<std::size_t>(n));
    get_perm_c(MMD_AT_PLUS_A, &pattern, order.data());
    Destroy_SuperMatrix_Store(&pattern);
    return order;
}

std::unique_ptr<ThetaFactors, ThetaFactorsDeleter> _factorise(const SparseColMatrix& A, std::vector<int> order)
{
    std::unique_ptr<ThetaFactors, ThetaFactorsDeleter> factors(new ThetaFactors);
    const int n = static_cast<int>(A.cols());
    factors->n = n;

    superlu_options_t options;
    set_default_options(&options);
    SuperMatrix matrix;
    // SuperLU reads the matrix only; its interface just lacks const.
    dCreate_CompCol_Matrix(&matrix, n, n, static_cast<int>(A.nonZeros()), const_cast<double*>(A.valuePtr()),
                           const_cast<int*>(A.innerIndexPtr()), const_cast<int*>(A.outerIndexPtr()), SLU_NC, SLU_D,
                           SLU_GE);
    factors->perm_r.resize(n);
    if (order.empty()) {
        factors->perm_c.resize(n);
        get_perm_c(options.ColPerm, &matrix, factors->perm_c.data());
    } else {
        // A symmetric elimination order: keep it by preferring the diagonal pivot.
        options.ColPerm = MY_PERMC;
        options.SymmetricMode = YES;
        options.DiagPivotThresh = 0.001;
        factors->perm_c = std::move(order);
    }

    std::vector<int> etree(n);
    SuperMatrix permuted;
    sp_preorder(&options, &matrix, factors->perm_c.data(), etree.data(), &permuted);
    SuperLUStat_t stat;
    StatInit(&stat);
    int info = 0;
    use_single_threaded_blas();
    dgstrf(&options, &permuted, sp_ienv(2), std::min(panel_size, sp_ienv(1)), etree.data(), nullptr, 0,
           factors->perm_c.data(), factors->perm_r.data(), &factors->L, &factors->U, &factors->glu, &stat, &info);
    StatFree(&stat);
    Destroy_CompCol_Permuted(&permuted);
    Destroy_SuperMatrix_Store(&matrix);
    if (info > n)
        throw RuntimeError("Nema dovoljno memorije za faktorizaciju sistema (" + std::to_string(info - n)
                           + " bajtova zauzeto).");
    factors->factorised = true;
    if (info > 0)
        throw RuntimeError("Matrica sistema je singularna (nulti pivot u koloni " + std::to_string(info) + ").");
    return factors;
}

void _solve_in_place(const ThetaFactors& factors, double* x)
{
    SuperMatrix rhs;
    dCreate_Dense_Matrix(&rhs, factors.n, 1, x, factors.n, SLU_DN, SLU_D, SLU_GE);
    SuperLUStat_t stat;
    StatInit(&stat);
    int info = 0;
    // SuperLU reads the factors and permutations only; its interface just lacks const.
    dgstrs(NOTRANS, const_cast<SuperMatrix*>(&factors.L), const_cast<SuperMatrix*>(&factors.U),
           const_cast<int*>(factors.perm_c.data()), const_cast<int*>(factors.perm_r.data()), &rhs, &stat, &info);
    StatFree(&stat);
    Destroy_SuperMatrix_Store(&rhs);
}

long long _factor_order(const ThetaFactors& factors)
{
    return factors.n;
}

void _build_theta_system(SolverState& state, double theta)
{
    // The right-hand matrix is built after the factorisation, so that the two never share the peak.
    {
        LeftHandSide left = _assemble_left_hand(state, theta);
        state._lu = _factorise(left.A, _grid_dissection(state.nx, state.ny));
        state._bc_rhs = std::move(left.bc_rhs);
    }
    state.B_ = _assemble_right_hand(state, theta);
}

} // namespace tovelin::core
