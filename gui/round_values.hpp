#pragma once
// Round values over a range, as the common plotting libraries place contour levels and axis ticks:
// a step of a round mantissa times a power of ten, counted in whole steps from a multiple of it.

#include <span>
#include <utility>
#include <vector>

namespace tovelin::gui {

// The step mantissas of contour levels and of axis ticks.
inline constexpr double LEVEL_MANTISSAS[] = {1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10};
inline constexpr double TICK_MANTISSAS[] = {1, 2, 2.5, 5, 10};

// Widens a degenerate or non-finite range so that it can be divided into steps.
std::pair<double, double> nonsingular_range(double vmin, double vmax);

// Values n * step spanning [vmin, vmax] for about `nbins` steps: the first at or below vmin, the last
// at or above vmax. The step is the smallest round one of at least (vmax - vmin) / nbins, made smaller
// while fewer than `min_shown` values fall inside the range. A large mean against a small spread is
// counted from an offset, so that the steps keep their precision. Next to the largest doubles the
// outermost values may be infinite; no values for a range that is not finite.
std::vector<double> round_values(double vmin, double vmax, int nbins, int min_shown, std::span<const double> mantissas);

} // namespace tovelin::gui
