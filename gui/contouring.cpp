#include "gui/contouring.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace tovelin::gui {

namespace {

// Float floor division and remainder with the remainder taking the divisor's sign, as the
// common plotting libraries compute them when they place level values.
std::pair<double, double> floor_divmod(double x, double step)
{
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
        if (div - floordiv > 0.5)
            floordiv += 1.0;
    } else {
        floordiv = std::copysign(0.0, x / step);
    }
    return {floordiv, mod};
}

double floor_div(double x, double step) { return floor_divmod(x, step).first; }

// Widens a degenerate range so that it can be divided into levels.
std::pair<double, double> nonsingular(double vmin, double vmax)
{
    constexpr double expander = 1e-13;
    constexpr double tiny = 1e-14;
    if (!std::isfinite(vmin) || !std::isfinite(vmax))
        return {-expander, expander};
    if (vmax < vmin)
        std::swap(vmin, vmax);
    const double maxabs = std::max(std::abs(vmin), std::abs(vmax));
    if (maxabs < (1e6 / tiny) * std::numeric_limits<double>::min())
        return {-expander, expander};
    if (vmax - vmin <= maxabs * tiny) {
        if (vmax == 0 && vmin == 0)
            return {-expander, expander};
        vmin -= expander * std::abs(vmin);
        vmax += expander * std::abs(vmax);
    }
    return {vmin, vmax};
}

// Counts whole steps to an edge, allowing for the rounding of a large offset.
struct EdgeInteger {
    double step;
    double offset;

    bool close_to(double ms, double edge) const
    {
        double tol = 1e-10;
        if (offset > 0) {
            const double digits = std::log10(offset / step);
            tol = std::min(0.4999, std::max(1e-10, std::pow(10.0, digits - 12)));
        }
        return std::abs(ms - edge) < tol;
    }
    double le(double x) const // largest n with n * step <= x
    {
        const auto [d, m] = floor_divmod(x, step);
        return close_to(m / step, 1) ? d + 1 : d;
    }
    double ge(double x) const // smallest n with n * step >= x
    {
        const auto [d, m] = floor_divmod(x, step);
        return close_to(m / step, 0) ? d : d + 1;
    }
};

std::vector<double> raw_levels(double vmin, double vmax, int nbins)
{
    const double dv = std::abs(vmax - vmin);
    const double meanv = (vmax + vmin) / 2;
    const double offset = std::abs(meanv) / dv < 100
                              ? 0.0
                              : std::copysign(std::pow(10.0, floor_div(std::log10(std::abs(meanv)), 1)), meanv);
    const double scale = std::pow(10.0, floor_div(std::log10(dv / nbins), 1));
    const double lo = vmin - offset;
    const double hi = vmax - offset;
    // The mantissas of round steps, extended a decade down and one step up.
    constexpr std::array<double, 10> mantissas{1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10};
    std::array<double, 2 * mantissas.size()> staircase{};
    for (std::size_t i = 0; i + 1 < mantissas.size(); ++i)
        staircase[i] = 0.1 * mantissas[i];
    std::copy(mantissas.begin(), mantissas.end(), staircase.begin() + mantissas.size() - 1);
    staircase.back() = 10 * mantissas[1];

    const double raw_step = (hi - lo) / nbins;
    std::size_t istep = staircase.size() - 1;
    for (std::size_t i = 0; i < staircase.size(); ++i) {
        if (staircase[i] * scale >= raw_step) {
            istep = i;
            break;
        }
    }
    std::vector<double> levels;
    for (std::size_t i = istep + 1; i-- > 0;) {
        const double step = staircase[i] * scale;
        const double best_vmin = floor_div(lo, step) * step;
        const EdgeInteger edge{step, std::abs(offset)};
        const double low = edge.le(lo - best_vmin);
        const double high = edge.ge(hi - best_vmin);
        levels.clear();
        int shown = 0;
        for (double n = low; n < high + 1; n += 1) {
            const double level = n * step + best_vmin;
            levels.push_back(level);
            shown += level <= hi && level >= lo;
        }
        if (shown >= 1)
            break;
    }
    for (double& level : levels)
        level += offset;
    return levels;
}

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

} // namespace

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
    const auto [vmin, vmax] = nonsingular(zmin, zmax);
    std::vector<double> levels = raw_levels(vmin, vmax, count + 1);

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
    if (end < first + 3) // also when no value was finite and zmin lies above zmax
        return levels;
    return {levels.begin() + static_cast<std::ptrdiff_t>(first), levels.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::vector<double> colour_bar_ticks(const std::vector<double>& levels)
{
    constexpr std::size_t max_labels = 10;
    const std::size_t step = std::max<std::size_t>(1, (levels.size() + max_labels - 1) / max_labels);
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
        if (smallest_magnitude(candidate) < smallest_magnitude(ticks))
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
    const double low = levels.front();
    const double range = levels.back() - low;
    for (std::size_t k = 0; k + 1 < levels.size(); ++k) {
        const double middle = 0.5 * (levels[k] + levels[k + 1]);
        colours.push_back(jet((middle - low) / range));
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
    for (int r = 0; r < height; ++r) {
        const auto [iy, fy] = rows[static_cast<std::size_t>(r)];
        const double* below = T.data() + iy * T.cols();
        const double* above = below + T.cols();
        Argb* out = pixels + r * row_stride;
        for (int c = 0; c < width; ++c) {
            const auto [ix, fx] = columns[static_cast<std::size_t>(c)];
            const double v = below[ix] * (1 - fx) * (1 - fy) + below[ix + 1] * fx * (1 - fy) +
                             above[ix] * (1 - fx) * fy + above[ix + 1] * fx * fy;
            if (!std::isfinite(v)) {
                out[c] = 0;
                continue;
            }
            const std::ptrdiff_t below_count = std::lower_bound(levels.begin(), levels.end(), v) - levels.begin();
            out[c] = colours[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(below_count - 1, 0, last_band))];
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

    // A node's class is the number of levels below it: it lies above level i exactly when i < class.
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

    enum Edge { bottom, right, top, left };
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
            const double v00 = below[ix], v10 = below[ix + 1], v01 = above[ix], v11 = above[ix + 1];
            const double xa = x[ix];
            const double xb = x[ix + 1];
            for (std::uint8_t i = lo; i < hi; ++i) {
                const double level = inner[i];
                auto point = [&](Edge edge) -> std::pair<double, double> {
                    switch (edge) {
                    case bottom: return {xa + (level - v00) / (v10 - v00) * (xb - xa), ya};
                    case right: return {xb, ya + (level - v10) / (v11 - v10) * (yb - ya)};
                    case top: return {xa + (level - v01) / (v11 - v01) * (xb - xa), yb};
                    case left: return {xa, ya + (level - v00) / (v01 - v00) * (yb - ya)};
                    }
                    return {};
                };
                auto add = [&](Edge a, Edge b) {
                    const auto [x0, y0] = point(a);
                    const auto [x1, y1] = point(b);
                    segments.push_back({x0, y0, x1, y1});
                };
                const bool b00 = i < c00, b10 = i < c10, b11 = i < c11, b01 = i < c01;
                const int code = b00 | b10 << 1 | b11 << 2 | b01 << 3;
                if (code == 5 || code == 10) {
                    // Saddle: the mean of the corners decides which pair of corners the level joins.
                    const bool centre_above = (v00 + v10 + v01 + v11) / 4 > level;
                    if ((code == 5) == centre_above) {
                        add(bottom, right);
                        add(left, top);
                    } else {
                        add(left, bottom);
                        add(top, right);
                    }
                    continue;
                }
                Edge crossed[2];
                int n = 0;
                if (b00 != b10) crossed[n++] = bottom;
                if (b10 != b11) crossed[n++] = right;
                if (b11 != b01) crossed[n++] = top;
                if (b01 != b00) crossed[n++] = left;
                add(crossed[0], crossed[1]);
            }
        }
        std::swap(lower_classes, upper_classes);
    }
}

} // namespace tovelin::gui
