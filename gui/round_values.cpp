#include "gui/round_values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovelin::gui {

namespace {

// Float floor division and remainder with the remainder taking the divisor's sign, as the
// common plotting libraries compute them when they place round values.
std::pair<double, double> floor_divmod(double x, double step)
{
    // fmod takes the sign of x, so the result is corrected below. For -7 and 2 it gives -1 with
    // quotient -3, which become remainder 1 and quotient -4.
    double mod = std::fmod(x, step);
    double div = (x - mod) / step;
    if (mod != 0.0) {
        if ((step < 0) != (mod < 0)) {
            mod += step;
            div -= 1.0;
        }
    } else {
        mod = std::copysign(0.0, step);
    }
    double floordiv;
    if (div != 0.0) {
        floordiv = std::floor(div);
        // The quotient should be whole but may fall just short, such as 2.9999999; floor alone
        // would then be one too low.
        if (div - floordiv > 0.5)
            floordiv += 1.0;
    } else {
        floordiv = std::copysign(0.0, x / step);
    }
    return {floordiv, mod};
}

double floor_div(double x, double step) { return floor_divmod(x, step).first; }

// Counts whole steps to an edge, allowing for the rounding of a large offset.
struct EdgeInteger {
    double step;
    double offset;

    bool close_to(double ms, double edge) const
    {
        double tol = 1e-10;
        // Subtracting a large offset costs digits, so the tolerance grows with offset / step: 1e5
        // with step 0.001 gives 1e-4. The cap below one half keeps the two edges distinct.
        if (offset > 0) {
            const double digits = std::log10(offset / step);
            tol = std::min(0.4999, std::max(1e-10, std::pow(10.0, digits - 12)));
        }
        return std::abs(ms - edge) < tol;
    }
    double le(double x) const // largest n with n * step <= x
    {
        const auto [d, m] = floor_divmod(x, step);
        // A remainder of almost a whole step means x lies on the next multiple, short only by
        // rounding.
        return close_to(m / step, 1) ? d + 1 : d;
    }
    double ge(double x) const // smallest n with n * step >= x
    {
        const auto [d, m] = floor_divmod(x, step);
        return close_to(m / step, 0) ? d : d + 1;
    }
};

} // namespace

std::pair<double, double> nonsingular_range(double vmin, double vmax)
{
    constexpr double expander = 1e-13;
    constexpr double tiny = 1e-14;
    if (!std::isfinite(vmin) || !std::isfinite(vmax))
        return {-expander, expander};
    if (vmax < vmin)
        std::swap(vmin, vmax);
    const double maxabs = std::max(std::abs(vmin), std::abs(vmax));
    // Catches zero and magnitudes too close to the smallest normal double for the relative
    // widening below.
    if (maxabs < (1e6 / tiny) * std::numeric_limits<double>::min())
        return {-expander, expander};
    // Equal or nearly equal ends move apart in proportion to their size: 5 and 5 each shift by
    // 5e-13.
    if (vmax - vmin <= maxabs * tiny) {
        if (vmax == 0 && vmin == 0)
            return {-expander, expander};
        vmin -= expander * std::abs(vmin);
        vmax += expander * std::abs(vmax);
    }
    return {vmin, vmax};
}

std::vector<double> round_values(double vmin, double vmax, int nbins, int min_shown, std::span<const double> mantissas)
{
    if (!std::isfinite(vmin) || !std::isfinite(vmax))
        return {};
    // Spreads and means of values next to the largest doubles overflow: place the values on a tenth
    // of the range and scale them back, where the outermost may overflow in turn.
    constexpr double largest_unscaled = std::numeric_limits<double>::max() / 10;
    if (std::max(std::abs(vmin), std::abs(vmax)) > largest_unscaled) {
        std::vector<double> values = round_values(vmin / 10, vmax / 10, nbins, min_shown, mantissas);
        for (double& value : values)
            value *= 10;
        return values;
    }
    const double dv = std::abs(vmax - vmin);
    const double meanv = (vmax + vmin) / 2;
    const double offset = std::abs(meanv) / dv < 100
                              ? 0.0
                              : std::copysign(std::pow(10.0, floor_div(std::log10(std::abs(meanv)), 1)), meanv);
    const double scale = std::pow(10.0, floor_div(std::log10(dv / nbins), 1));
    const double lo = vmin - offset;
    const double hi = vmax - offset;
    // The mantissas extended a decade down and one step up.
    std::vector<double> staircase;
    staircase.reserve(2 * mantissas.size());
    for (std::size_t i = 0; i + 1 < mantissas.size(); ++i)
        staircase.push_back(0.1 * mantissas[i]);
    staircase.insert(staircase.end(), mantissas.begin(), mantissas.end());
    staircase.push_back(10 * mantissas[1]);

    const double raw_step = (hi - lo) / nbins;
    std::size_t istep = staircase.size() - 1;
    for (std::size_t i = 0; i < staircase.size(); ++i) {
        if (staircase[i] * scale >= raw_step) {
            istep = i;
            break;
        }
    }
    std::vector<double> values;
    for (std::size_t i = istep + 1; i-- > 0;) {
        const double step = staircase[i] * scale;
        const double best_vmin = floor_div(lo, step) * step;
        const EdgeInteger edge{step, std::abs(offset)};
        const double low = edge.le(lo - best_vmin);
        const double high = edge.ge(hi - best_vmin);
        values.clear();
        int shown = 0;
        for (double n = low; n < high + 1; n += 1) {
            const double value = n * step + best_vmin;
            values.push_back(value);
            shown += value <= hi && value >= lo;
        }
        if (shown >= min_shown)
            break;
    }
    for (double& value : values)
        value += offset;
    return values;
}

} // namespace tovelin::gui
