#pragma once
// Filled contours and contour lines of a temperature field, computed without any widget: round
// level values, a banded raster and isolines of one piecewise-linear interpolant (every cell split
// into four triangles around its centre, whose value is the mean of the corners), so that every line
// lies on a band edge on any grid; and the "jet" colour map as the common plotting libraries define it.

#include "core/solver.hpp"

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace tovelin::gui {

// The solver's field layout: ny rows by nx columns, row j at height y[j].
using core::Field;

// A colour as 0xAARRGGBB (the layout of QRgb).
using Argb = std::uint32_t;

// The smallest and the largest finite value of `count` values; lo > hi (inf, -inf) when none is finite.
struct FiniteRange {
    double lo, hi;
};
FiniteRange finite_range(const double* values, Eigen::Index count);

// Where v lies on the way from a to b: 0 at a, 1 at b; also where b - a overflows.
double fraction(double v, double a, double b);

// Round level values (1, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power of ten apart) for about `count` bands over
// [zmin, zmax]: the first level is at or below zmin, the last at or above zmax. None where the levels
// would pass the largest double.
std::vector<double> contour_levels(double zmin, double zmax, int count);

// The colour bar labels every n-th level: at first for at most about ten labels, more sparsely
// where the labels have no room (the ticker decides).
std::size_t colour_bar_step(std::size_t level_count);
// Every `step`-th level, starting at the offset whose labels come closest to zero among those that
// give two labels or more (the first offset gives the most).
std::vector<double> colour_bar_ticks(const std::vector<double>& levels, std::size_t step);

// The "jet" colour map at a position from 0 to 1, looked up in its 256-entry table.
Argb jet(double position);

// The colour of each band between consecutive levels: jet at the band's middle value,
// normalised over the first and the last level.
std::vector<Argb> band_colours(const std::vector<double>& levels);

// Fills a width x height raster (row 0 at the top, y[last]) covering [x0, x[last]] x [y0, y[last]]:
// each pixel centre takes the interpolant's value and the colour of the band holding it
// (band k holds levels[k] < v <= levels[k+1], the first band also v == levels[0]). Pixels whose
// value is not finite stay transparent. `row_stride` counts pixels.
void fill_banded_raster(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y, const Field& T,
                        const std::vector<double>& levels, const std::vector<Argb>& colours,
                        int width, int height, Argb* pixels, std::ptrdiff_t row_stride);

struct Segment {
    double x0, y0, x1, y1;
};

// Isolines of the interpolant at every level strictly inside the field's range, one straight piece
// per triangle that a level crosses, in data coordinates, written into `segments` (cleared first;
// its capacity is reused). Cells with a non-finite corner are skipped, as the raster leaves them empty.
void isolines(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y, const Field& T,
              const std::vector<double>& levels, std::vector<Segment>& segments);

} // namespace tovelin::gui
