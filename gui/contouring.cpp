#include "gui/contouring.hpp"

#include "gui/round_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

namespace tovelin::gui {

namespace {

// The "jet" colour map as piecewise-linear channels (position, value).
struct Breakpoint {
    double x, v;
};
constexpr std::array<Breakpoint, 5> jet_red{{{0.0, 0}, {0.35, 0}, {0.66, 1}, {0.89, 1}, {1.0, 0.5}}};
constexpr std::array<Breakpoint, 6> jet_green{{{0.0, 0}, {0.125, 0}, {0.375, 1}, {0.64, 1}, {0.91, 0}, {1.0, 0}}};
constexpr std::array<Breakpoint, 5> jet_blue{{{0.0, 0.5}, {0.11, 1}, {0.34, 1}, {0.65, 0}, {1.0, 0}}};

template <std::size_t N>
int channel_byte(const std::array<Breakpoint, N>& channel, double x)
{
    std::size_t hi = 1;
    while (hi < N - 1 && channel[hi].x < x)
        ++hi;
    const Breakpoint& a = channel[hi - 1];
    const Breakpoint& b = channel[hi];
    const double v = std::clamp(a.v + (x - a.x) / (b.x - a.x) * (b.v - a.v), 0.0, 1.0);
    return static_cast<int>(std::lround(v * 255));
}

constexpr int jet_size = 256;

std::array<Argb, jet_size> make_jet_table()
{
    std::array<Argb, jet_size> table{};
    for (int i = 0; i < jet_size; ++i) {
        const double x = i * (1.0 / (jet_size - 1));
        table[i] = 0xff000000u | Argb(channel_byte(jet_red, x)) << 16 | Argb(channel_byte(jet_green, x)) << 8 |
                   Argb(channel_byte(jet_blue, x));
    }
    return table;
}

// Per pixel column (or row): the cell it falls in and its weight inside that cell.
struct Sample {
    Eigen::Index cell;
    double weight;
};

std::vector<Sample> samples(const Eigen::ArrayXd& nodes, int pixels, bool descending)
{
    const Eigen::Index last = nodes.size() - 1;
    const double first = nodes[0];
    const double span = nodes[last] - first;
    std::vector<Sample> result(static_cast<std::size_t>(pixels));
    const double* begin = nodes.data();
    for (int p = 0; p < pixels; ++p) {
        const double fraction = (p + 0.5) / pixels;
        const double v = first + (descending ? 1.0 - fraction : fraction) * span;
        const Eigen::Index cell = std::clamp<Eigen::Index>(std::upper_bound(begin, begin + last + 1, v) - begin - 1, 0, last - 1);
        result[p] = {cell, (v - nodes[cell]) / (nodes[cell + 1] - nodes[cell])};
    }
    return result;
}

// The interpolant that bands and lines share: each cell is split into four triangles around its
// centre, whose value is the mean of the four corners, and the field is linear on each triangle.
struct Cell {
    double v00, v10, v01, v11, centre;
    Cell(double bottom_left, double bottom_right, double top_left, double top_right)
        : v00(bottom_left), v10(bottom_right), v01(top_left), v11(top_right),
          centre(0.25 * bottom_left + 0.25 * bottom_right + 0.25 * top_left + 0.25 * top_right)
    {
    }
};

// The value at (fx, fy) inside the cell, both from 0 to 1.
double interpolate(const Cell& c, double fx, double fy)
{
    if (fy <= fx) {
        if (fx + fy <= 1)
            return c.v00 * (1 - fx - fy) + c.v10 * (fx - fy) + c.centre * (2 * fy); // bottom triangle
        return c.v10 * (fx - fy) + c.v11 * (fx + fy - 1) + c.centre * (2 * (1 - fx)); // right
    }
    if (fx + fy <= 1)
        return c.v00 * (1 - fx - fy) + c.v01 * (fy - fx) + c.centre * (2 * fx); // left
    return c.v01 * (fy - fx) + c.v11 * (fx + fy - 1) + c.centre * (2 * (1 - fy)); // top
}

struct Vertex {
    double x, y, v;
};

// The pieces of one level's line inside one cell, in order along each line, so that each piece starts
// where the one before it ended. A line enters the cell through a side and leaves it through a side,
// crossing the spokes between; the centre, a mean of the corners, is never a lone extreme, so no line
// closes inside a cell.
template <class Fraction>
void trace_cell(const std::array<Vertex, 4>& ring, const Vertex& centre, double level, Fraction fraction_of,
                std::vector<Segment>& segments)
{
    using Point = std::pair<double, double>;
    auto crossing = [level, fraction_of](const Vertex& a, const Vertex& b) -> Point {
        const double t = fraction_of(level, a.v, b.v);
        return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    };
    std::array<bool, 4> above{};
    for (std::size_t k = 0; k < 4; ++k)
        above[k] = ring[k].v > level;
    const bool centre_above = centre.v > level;
    // A side is taken from its lower or left node, so that the two cells that share it find the same point.
    std::array<std::optional<Point>, 4> side, spoke;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t next = (k + 1) % 4;
        if (above[k] != above[next])
            side[k] = k < 2 ? crossing(ring[k], ring[next]) : crossing(ring[next], ring[k]);
        if (above[k] != centre_above)
            spoke[k] = crossing(ring[k], centre);
    }
    enum class Edge { side, low_spoke, high_spoke };
    std::array<bool, 4> visited{};
    for (std::size_t start = 0; start < 4; ++start) {
        if (!side[start] || visited[start])
            continue;
        std::size_t t = start;
        Edge from = Edge::side;
        Point p0 = *side[t];
        while (true) {
            visited[t] = true;
            const std::size_t next = (t + 1) % 4;
            Edge exit;
            if (from != Edge::side && side[t])
                exit = Edge::side;
            else if (from != Edge::low_spoke && spoke[t])
                exit = Edge::low_spoke;
            else
                exit = Edge::high_spoke;
            const Point p1 = exit == Edge::side ? *side[t] : exit == Edge::low_spoke ? *spoke[t] : *spoke[next];
            if (p1 != p0) // a level through the centre alone meets a triangle in a point
                segments.push_back({p0.first, p0.second, p1.first, p1.second});
            if (exit == Edge::side)
                break;
            t = exit == Edge::high_spoke ? next : (t + 3) % 4;
            from = exit == Edge::high_spoke ? Edge::low_spoke : Edge::high_spoke;
            p0 = p1;
        }
    }
}

} // namespace

double fraction(double v, double a, double b)
{
    const double span = b - a;
    if (std::isfinite(span))
        return (v - a) / span;
    return (0.5 * v - 0.5 * a) / (0.5 * b - 0.5 * a);
}

FiniteRange finite_range(const double* values, Eigen::Index count)
{
    FiniteRange range{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (Eigen::Index k = 0; k < count; ++k)
        if (std::isfinite(values[k])) {
            range.lo = std::min(range.lo, values[k]);
            range.hi = std::max(range.hi, values[k]);
        }
    return range;
}

std::vector<double> contour_levels(double zmin, double zmax, int count)
{
    const auto [vmin, vmax] = nonsingular_range(zmin, zmax);
    std::vector<double> levels = round_values(vmin, vmax, count + 1, 1, LEVEL_MANTISSAS);

    // Keep one level at or below zmin and one at or above zmax, no more.
    std::size_t first = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i] < zmin)
            first = i;
    std::size_t end = levels.size();
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i] > zmax) {
            end = i + 1;
            break;
        }
    if (!std::all_of(levels.begin(), levels.end(), [](double level) { return std::isfinite(level); }))
        return {};
    if (end < first + 3) // also when no value was finite and zmin lies above zmax
        return levels;
    return {levels.begin() + static_cast<std::ptrdiff_t>(first), levels.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::size_t colour_bar_step(std::size_t level_count)
{
    constexpr std::size_t max_labels = 10;
    return std::max<std::size_t>(1, (level_count + max_labels - 1) / max_labels);
}

std::vector<double> colour_bar_ticks(const std::vector<double>& levels, std::size_t step)
{
    step = std::max<std::size_t>(1, step);
    auto every_step_from = [&](std::size_t offset) {
        std::vector<double> ticks;
        for (std::size_t i = offset; i < levels.size(); i += step)
            ticks.push_back(levels[i]);
        return ticks;
    };
    auto smallest_magnitude = [](const std::vector<double>& ticks) {
        double smallest = std::numeric_limits<double>::infinity();
        for (double t : ticks)
            smallest = std::min(smallest, std::abs(t));
        return smallest;
    };
    std::vector<double> ticks = every_step_from(0);
    for (std::size_t offset = 1; offset < step; ++offset) {
        std::vector<double> candidate = every_step_from(offset);
        if (candidate.size() >= std::min<std::size_t>(2, ticks.size()) &&
            smallest_magnitude(candidate) < smallest_magnitude(ticks))
            ticks = std::move(candidate);
    }
    return ticks;
}

Argb jet(double position)
{
    static const std::array<Argb, jet_size> table = make_jet_table();
    if (std::isnan(position))
        return 0;
    const double scaled = position * jet_size;
    const int index = scaled >= jet_size ? jet_size - 1 : scaled < 0 ? 0 : static_cast<int>(scaled);
    return table[static_cast<std::size_t>(index)];
}

std::vector<Argb> band_colours(const std::vector<double>& levels)
{
    std::vector<Argb> colours;
    if (levels.size() < 2)
        return colours;
    for (std::size_t k = 0; k + 1 < levels.size(); ++k) {
        const double middle = std::midpoint(levels[k], levels[k + 1]);
        colours.push_back(jet(fraction(middle, levels.front(), levels.back())));
    }
    return colours;
}

void fill_banded_raster(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y, const Field& T,
                        const std::vector<double>& levels, const std::vector<Argb>& colours,
                        int width, int height, Argb* pixels, std::ptrdiff_t row_stride)
{
    const std::vector<Sample> columns = samples(x, width, false);
    const std::vector<Sample> rows = samples(y, height, true);
    const auto last_band = static_cast<std::ptrdiff_t>(colours.size()) - 1;
    // The levels are evenly spaced but for rounding: the spacing guesses the band, comparisons settle it.
    // Halves keep the guess finite where the range overflows.
    const double half_front = 0.5 * levels.front();
    const double per_half_band = double(last_band + 1) / (0.5 * levels.back() - half_front);
    auto band_of = [&](double v) {
        const double guess = (0.5 * v - half_front) * per_half_band;
        std::ptrdiff_t k = guess > 0 ? guess < double(last_band) ? std::ptrdiff_t(guess) : last_band : 0;
        while (k > 0 && v <= levels[static_cast<std::size_t>(k)])
            --k;
        while (k < last_band && v > levels[static_cast<std::size_t>(k + 1)])
            ++k;
        return static_cast<std::size_t>(k);
    };
    for (int r = 0; r < height; ++r) {
        const auto [iy, fy] = rows[static_cast<std::size_t>(r)];
        const double* below = T.data() + iy * T.cols();
        const double* above = below + T.cols();
        Argb* out = pixels + r * row_stride;
        for (int c = 0; c < width; ++c) {
            const auto [ix, fx] = columns[static_cast<std::size_t>(c)];
            const double v = interpolate(Cell(below[ix], below[ix + 1], above[ix], above[ix + 1]), fx, fy);
            if (!std::isfinite(v)) {
                out[c] = 0;
                continue;
            }
            out[c] = colours[band_of(v)];
        }
    }
}

void isolines(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y, const Field& T,
              const std::vector<double>& levels, std::vector<Segment>& segments)
{
    segments.clear();
    const Eigen::Index nx = T.cols();
    const Eigen::Index ny = T.rows();

    const auto [zmin, zmax] = finite_range(T.data(), T.size());
    std::vector<double> inner;
    for (double level : levels)
        if (level > zmin && level < zmax)
            inner.push_back(level);
    if (inner.empty())
        return;
    // Only where the field's spread overflows do the crossings need the fraction that cannot.
    const bool spread_overflows = !std::isfinite(zmax - zmin);
    auto plain_fraction = [](double v, double a, double b) { return (v - a) / (b - a); };

    // A node's class is the number of levels below it: it lies above level i exactly when i < class.
    // A cell whose corners share one class holds no line: its centre, their mean, shares it too.
    constexpr std::uint8_t not_finite = 255;
    auto classify = [&](Eigen::Index row, std::vector<std::uint8_t>& classes) {
        const double* values = T.data() + row * nx;
        for (Eigen::Index i = 0; i < nx; ++i) {
            const double v = values[i];
            classes[static_cast<std::size_t>(i)] =
                std::isfinite(v) ? static_cast<std::uint8_t>(std::lower_bound(inner.begin(), inner.end(), v) - inner.begin())
                                 : not_finite;
        }
    };
    std::vector<std::uint8_t> lower_classes(static_cast<std::size_t>(nx));
    std::vector<std::uint8_t> upper_classes(static_cast<std::size_t>(nx));
    classify(0, lower_classes);

    for (Eigen::Index iy = 0; iy + 1 < ny; ++iy) {
        classify(iy + 1, upper_classes);
        const double ya = y[iy];
        const double yb = y[iy + 1];
        const double* below = T.data() + iy * nx;
        const double* above = below + nx;
        for (Eigen::Index ix = 0; ix + 1 < nx; ++ix) {
            const std::uint8_t c00 = lower_classes[static_cast<std::size_t>(ix)];
            const std::uint8_t c10 = lower_classes[static_cast<std::size_t>(ix + 1)];
            const std::uint8_t c01 = upper_classes[static_cast<std::size_t>(ix)];
            const std::uint8_t c11 = upper_classes[static_cast<std::size_t>(ix + 1)];
            const std::uint8_t lo = std::min({c00, c10, c01, c11});
            const std::uint8_t hi = std::max({c00, c10, c01, c11});
            if (lo == hi || hi == not_finite)
                continue;
            const Cell cell(below[ix], below[ix + 1], above[ix], above[ix + 1]);
            const double xa = x[ix], xb = x[ix + 1];
            // The corners counter-clockwise from the bottom left, then the centre. Triangle k has the
            // corners k and k + 1 and the centre; its side is the cell's side k, its spokes k and k + 1.
            const std::array<Vertex, 4> ring{{{xa, ya, cell.v00}, {xb, ya, cell.v10}, {xb, yb, cell.v11}, {xa, yb, cell.v01}}};
            const Vertex centre{0.5 * (xa + xb), 0.5 * (ya + yb), cell.centre};
            for (std::uint8_t i = lo; i < hi; ++i) {
                if (spread_overflows)
                    trace_cell(ring, centre, inner[i], fraction, segments);
                else
                    trace_cell(ring, centre, inner[i], plain_fraction, segments);
            }
        }
        std::swap(lower_classes, upper_classes);
    }
}

} // namespace tovelin::gui
