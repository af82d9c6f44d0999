#include "gui/contouring.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tovelin::gui;

namespace {

Eigen::ArrayXd nodes(std::initializer_list<double> values)
{
    Eigen::ArrayXd a(static_cast<Eigen::Index>(values.size()));
    std::copy(values.begin(), values.end(), a.data());
    return a;
}

struct LevelCase {
    double zmin, zmax;
    std::vector<double> expected; // as the common plotting libraries choose them for 20 levels
};

} // namespace

TEST(ContourLevels, RoundValuesSpanningTheRange)
{
    const std::vector<LevelCase> cases = {
        {0, 100, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100}},
        {20, 100, {20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100}},
        {-3.2, 41.7, {-5, -2.5, 0, 2.5, 5, 7.5, 10, 12.5, 15, 17.5, 20, 22.5, 25, 27.5, 30, 32.5, 35, 37.5, 40, 42.5}},
        {0.3, 0.7, {0.30000000000000004, 0.32, 0.34, 0.36000000000000004, 0.38, 0.4, 0.42000000000000004,
                    0.44000000000000006, 0.46, 0.48000000000000004, 0.5, 0.52, 0.54, 0.56, 0.5800000000000001,
                    0.6000000000000001, 0.6200000000000001, 0.64, 0.66, 0.68, 0.7}},
        // A large mean against a small spread: the levels are placed relative to an offset.
        {1e5, 1e5 + 3, {100000.0, 100000.15, 100000.3, 100000.45, 100000.6, 100000.75, 100000.9, 100001.05,
                        100001.2, 100001.35, 100001.5, 100001.65, 100001.8, 100001.95, 100002.1, 100002.25,
                        100002.4, 100002.55, 100002.7, 100002.85, 100003.0}},
        {20, 20.0000001, {20.0, 20.000000005, 20.00000001, 20.000000014999998, 20.00000002, 20.000000025,
                          20.00000003, 20.000000035, 20.00000004, 20.000000045, 20.000000049999997, 20.000000055,
                          20.000000059999998, 20.000000065000002, 20.00000007, 20.000000075, 20.00000008,
                          20.000000085, 20.00000009, 20.000000094999997, 20.0000001}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zmin << " .. " << c.zmax);
        const std::vector<double> levels = contour_levels(c.zmin, c.zmax, 20);
        ASSERT_EQ(levels.size(), c.expected.size());
        for (std::size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR(levels[i], c.expected[i], 1e-12 * std::max(1.0, std::abs(c.expected[i])));
        const double slack = 1e-12 * std::max(1.0, std::abs(c.zmax)); // level arithmetic rounds
        EXPECT_LE(levels.front(), c.zmin + slack);
        EXPECT_GE(levels.back(), c.zmax - slack);
    }
}

TEST(ContourLevels, NoFiniteRangeStillGivesLevels)
{
    // What a field of infinities alone hands over: an empty range, lowest above highest.
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> levels = contour_levels(inf, -inf, 20);
    ASSERT_GE(levels.size(), 2u);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](double v) { return std::isfinite(v); }));
}

TEST(ContourLevels, NextToTheLargestDoublesTheyStayFiniteOrThereAreNone)
{
    constexpr double largest = std::numeric_limits<double>::max();
    struct Case {
        double zmin, zmax;
        bool placed;
    };
    for (const Case& c : {Case{-1e308, 1e308, true}, Case{1e308, 1.7e308, true}, Case{0, 1e308, true},
                          Case{-3e303, 4e304, true}, Case{-largest, largest, false},
                          Case{std::nextafter(largest, 0.0), largest, false}}) {
        SCOPED_TRACE(testing::Message() << c.zmin << " .. " << c.zmax);
        const std::vector<double> levels = contour_levels(c.zmin, c.zmax, 20);
        if (!c.placed) {
            EXPECT_TRUE(levels.empty());
            continue;
        }
        ASSERT_GE(levels.size(), 16u);
        EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
        EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](double v) { return std::isfinite(v); }));
        const double slack = 1e-15 * std::max(std::abs(c.zmin), std::abs(c.zmax));
        EXPECT_LE(levels.front(), c.zmin + slack);
        EXPECT_GE(levels.back(), c.zmax - slack);
    }
}

TEST(ColourBarTicks, EveryThirdLevelClosestToZero)
{
    // 21 levels -5 .. 45: every third one, from the offset that reaches 0.
    std::vector<double> levels;
    for (int i = 0; i <= 20; ++i)
        levels.push_back(-5 + 2.5 * i);
    EXPECT_EQ(colour_bar_step(levels.size()), 3u);
    EXPECT_EQ(colour_bar_ticks(levels, 3), (std::vector<double>{0, 7.5, 15, 22.5, 30, 37.5, 45}));
    levels.erase(levels.begin()); // 20 levels -2.5 .. 45: every second one
    EXPECT_EQ(colour_bar_step(levels.size()), 2u);
    EXPECT_EQ(colour_bar_ticks(levels, 2), (std::vector<double>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45}));
    EXPECT_EQ(colour_bar_ticks(levels, 19), (std::vector<double>{-2.5, 45})); // two labels: only the ends
    EXPECT_EQ(colour_bar_step(3), 1u);
    EXPECT_EQ(colour_bar_ticks({1, 2, 3}, 1), (std::vector<double>{1, 2, 3}));
}

TEST(Jet, MatchesTheCommonTable)
{
    // 256-entry table, looked up at floor(position * 256).
    struct Entry {
        int index;
        Argb colour;
    };
    for (const Entry& e : {Entry{0, 0xff000080}, Entry{1, 0xff000084}, Entry{31, 0xff0000ff}, Entry{100, 0xff23ffd4},
                           Entry{128, 0xff7dff7a}, Entry{200, 0xffff7700}, Entry{255, 0xff800000}})
        EXPECT_EQ(jet((e.index + 0.5) / 256), e.colour) << e.index;
    EXPECT_EQ(jet(0.0), 0xff000080u);
    EXPECT_EQ(jet(1.0), 0xff800000u); // the top of the range takes the last entry
    EXPECT_EQ(jet(-0.5), jet(0.0));
    EXPECT_EQ(jet(1.5), jet(1.0));
    EXPECT_EQ(jet(std::numeric_limits<double>::quiet_NaN()), 0u); // transparent
}

TEST(BandColours, MiddleOfEachBand)
{
    const std::vector<Argb> colours = band_colours({0, 1, 2, 3, 4});
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[0], jet(0.125));
    EXPECT_EQ(colours[3], jet(0.875));
}

TEST(BandedRaster, PixelsTakeTheBandOfTheirBilinearValue)
{
    // One cell from 0 (left) to 4 (right), constant along y: the value at a pixel centre is 4 * x.
    const Eigen::ArrayXd x = nodes({0, 1});
    const Eigen::ArrayXd y = nodes({0, 1});
    Field T(2, 2);
    T << 0, 4, 0, 4;
    const std::vector<double> levels = {0, 1, 2, 3, 4};
    const std::vector<Argb> colours = {1, 2, 3, 4};
    std::vector<Argb> pixels(8 * 2);
    fill_banded_raster(x, y, T, levels, colours, 8, 2, pixels.data(), 8);
    // Pixel centres at x = 1/16, 3/16, ...: values 0.25, 0.75, 1.25, ... 3.75.
    const std::vector<Argb> row = {1, 1, 2, 2, 3, 3, 4, 4};
    EXPECT_EQ(std::vector<Argb>(pixels.begin(), pixels.begin() + 8), row);
    EXPECT_EQ(std::vector<Argb>(pixels.begin() + 8, pixels.end()), row);
}

TEST(BandedRaster, RowsRunFromTheTopAndNonFiniteStaysTransparent)
{
    // Values rise with y; the top row of the raster is the highest band.
    const Eigen::ArrayXd x = nodes({0, 1, 2});
    const Eigen::ArrayXd y = nodes({0, 1});
    Field T(2, 3);
    T << 0, 0, std::numeric_limits<double>::quiet_NaN(), 2, 2, 2;
    std::vector<Argb> pixels(4 * 2);
    fill_banded_raster(x, y, T, {0, 1, 2}, {7, 9}, 4, 2, pixels.data(), 4);
    EXPECT_EQ(pixels[0], 9u);   // top left: 0.5 * 0 + ... = 1.5
    EXPECT_EQ(pixels[4], 7u);   // bottom left: 0.5
    EXPECT_EQ(pixels[7], 0u);   // bottom right cell touches the NaN node
}

namespace {

double length(const Segment& s) { return std::hypot(s.x1 - s.x0, s.y1 - s.y0); }

double total_length(const std::vector<Segment>& segments)
{
    double sum = 0;
    for (const Segment& s : segments)
        sum += length(s);
    return sum;
}

// How many of `pieces` the segment `path` crosses.
int crossings(const Segment& path, const std::vector<Segment>& pieces)
{
    auto orientation = [](double ax, double ay, double bx, double by, double cx, double cy) {
        const double cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        return (cross > 0) - (cross < 0);
    };
    int count = 0;
    for (const Segment& s : pieces) {
        const int o1 = orientation(path.x0, path.y0, path.x1, path.y1, s.x0, s.y0);
        const int o2 = orientation(path.x0, path.y0, path.x1, path.y1, s.x1, s.y1);
        const int o3 = orientation(s.x0, s.y0, s.x1, s.y1, path.x0, path.y0);
        const int o4 = orientation(s.x0, s.y0, s.x1, s.y1, path.x1, path.y1);
        count += o1 * o2 < 0 && o3 * o4 < 0;
    }
    return count;
}

} // namespace

TEST(Isolines, FollowALinearFieldExactly)
{
    // A field linear in x and y is its own interpolant: the lines are the straight level lines.
    const Eigen::ArrayXd x = nodes({0, 1, 2});
    const Eigen::ArrayXd y = nodes({0, 2});
    Field T(2, 3);
    T << 0, 2, 4, 0, 2, 4;
    std::vector<Segment> segments;
    isolines(x, y, T, {0, 1, 3, 4}, segments); // 0 and 4 lie on the range's ends: no line
    for (const Segment& s : segments) {
        EXPECT_DOUBLE_EQ(s.x0, s.x1); // vertical, at x = 0.5 or x = 1.5
        EXPECT_TRUE(s.x0 == 0.5 || s.x0 == 1.5) << s.x0;
        EXPECT_GT(length(s), 0);
    }
    EXPECT_NEAR(total_length(segments), 2 * 2.0, 1e-12); // both lines across the whole height

    const Eigen::ArrayXd unit = nodes({0, 1});
    Field diagonal(2, 2);
    diagonal << 0, 1, 1, 2; // T = x + y: level 0.5 cuts off the bottom-left corner
    isolines(unit, unit, diagonal, {0.5}, segments);
    ASSERT_FALSE(segments.empty());
    for (const Segment& s : segments) {
        EXPECT_NEAR(s.x0 + s.y0, 0.5, 1e-15);
        EXPECT_NEAR(s.x1 + s.y1, 0.5, 1e-15);
    }
    EXPECT_NEAR(total_length(segments), std::sqrt(0.5), 1e-15);
}

TEST(Isolines, SaddleCellsFollowTheCornerMean)
{
    // The cell's centre takes the mean of its corners: above the level, the centre joins the two high
    // corners and the lines cut off the low ones (each line inside one half of the cell along the
    // diagonal through the high corners); below it, they cut off the high ones.
    const Eigen::ArrayXd unit = nodes({0, 1});
    struct Case {
        double bl, br, tl, tr;
        bool split_by_rising_diagonal; // x = y, else x + y = 1
    };
    for (const Case& c : {Case{2, 0, 0, 2.5, true}, Case{1.5, 0, 0, 1.5, false}, Case{0, 2, 2.5, 0, false},
                          Case{0, 1.5, 1.5, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.bl << " " << c.br << " " << c.tl << " " << c.tr);
        Field T(2, 2);
        T << c.bl, c.br, c.tl, c.tr;
        std::vector<Segment> segments;
        isolines(unit, unit, T, {1}, segments);
        auto side = [&](double px, double py) {
            const double d = c.split_by_rising_diagonal ? px - py : px + py - 1;
            return d > 1e-12 ? 1 : d < -1e-12 ? -1 : 0;
        };
        int first_half = 0, second_half = 0;
        for (const Segment& s : segments) {
            const int a = side(s.x0, s.y0), b = side(s.x1, s.y1);
            EXPECT_GE(a * b, 0) << "a line crosses the diagonal";
            (a + b > 0 ? first_half : second_half) += 1;
        }
        EXPECT_GT(first_half, 0);
        EXPECT_GT(second_half, 0);
    }
}

TEST(Isolines, SkipsCellsWithNonFiniteCornersAndReusesTheOutput)
{
    const Eigen::ArrayXd x = nodes({0, 1, 2});
    const Eigen::ArrayXd y = nodes({0, 1});
    Field T(2, 3);
    T << 0, 2, std::numeric_limits<double>::infinity(), 0, 2, 4;
    std::vector<Segment> segments(5, Segment{9, 9, 9, 9});
    isolines(x, y, T, {1, 3}, segments);
    ASSERT_FALSE(segments.empty()); // only level 1 in the left cell
    for (const Segment& s : segments) {
        EXPECT_DOUBLE_EQ(s.x0, 0.5);
        EXPECT_DOUBLE_EQ(s.x1, 0.5);
    }
    EXPECT_NEAR(total_length(segments), 1.0, 1e-15);
}

namespace {

// Draws the bands of T into a width x height raster as the contour canvas does (each band's colour
// is its index + 1) and the isolines of every level, and checks that the two agree: across every
// line the band changes from below its level to above it, and every change of band between two
// neighbouring pixels has a line of each level between the two bands passing between them.
void expect_lines_on_band_edges(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y, const Field& T, int width,
                                int height)
{
    const std::vector<double> levels = contour_levels(T.minCoeff(), T.maxCoeff(), 20);
    std::vector<Argb> band_ids(levels.size() - 1);
    for (std::size_t k = 0; k < band_ids.size(); ++k)
        band_ids[k] = Argb(k + 1);
    std::vector<Argb> raster(std::size_t(width) * height);
    fill_banded_raster(x, y, T, levels, band_ids, width, height, raster.data(), width);
    auto band_at = [&](double px, double py) -> int { // pixel coordinates; -1 outside
        const int c = int(std::floor(px)), r = int(std::floor(py));
        if (c < 0 || r < 0 || c >= width || r >= height)
            return -1;
        return int(raster[std::size_t(r) * width + c]) - 1;
    };
    const double x0 = x[0], x1 = x[x.size() - 1], y0 = y[0], y1 = y[y.size() - 1];
    auto to_pixels = [&](double dx, double dy) {
        return std::pair{(dx - x0) / (x1 - x0) * width, (y1 - dy) / (y1 - y0) * height};
    };

    // The pieces of each level's line, in pixels.
    std::vector<std::vector<Segment>> lines(levels.size());
    std::vector<Segment> segments;
    int checked = 0;
    for (std::size_t m = 1; m + 1 < levels.size(); ++m) {
        isolines(x, y, T, {levels[m]}, segments);
        for (const Segment& s : segments) {
            const auto [ax, ay] = to_pixels(s.x0, s.y0);
            const auto [bx, by] = to_pixels(s.x1, s.y1);
            lines[m].push_back({ax, ay, bx, by});
        }
        // Across the line: the pixel centres a pixel away on either side hold the band below the
        // level and the band above it (level m separates bands m - 1 and m), wherever the path between
        // them crosses this level's line once (a sliver of a band thinner than a pixel shows in no pixel).
        for (const Segment& p : lines[m]) {
            const double len = length(p);
            if (len < 6)
                continue;
            const double nx = -(p.y1 - p.y0) / len, ny = (p.x1 - p.x0) / len;
            for (double t = 2 / len; t < 1 - 2 / len; t += 1 / len) {
                const double px = p.x0 + t * (p.x1 - p.x0), py = p.y0 + t * (p.y1 - p.y0);
                const Segment path{std::floor(px + nx) + 0.5, std::floor(py + ny) + 0.5, std::floor(px - nx) + 0.5,
                                   std::floor(py - ny) + 0.5};
                const int a = band_at(path.x0, path.y0), b = band_at(path.x1, path.y1);
                if (a < 0 || b < 0 || crossings(path, lines[m]) % 2 == 0)
                    continue;
                ++checked;
                ASSERT_TRUE(std::min(a, b) <= int(m) - 1 && std::max(a, b) >= int(m))
                    << "level " << levels[m] << " at pixel (" << px << ", " << py << "): bands " << a << " and " << b;
            }
        }
    }
    EXPECT_GT(checked, 0);

    // Every change of band between neighbouring pixel centres is crossed by a line of each level in
    // between, which passes within half a pixel of their midpoint.
    auto distance = [](const Segment& s, double px, double py) {
        const double vx = s.x1 - s.x0, vy = s.y1 - s.y0;
        const double len2 = vx * vx + vy * vy;
        const double t = len2 > 0 ? std::clamp(((px - s.x0) * vx + (py - s.y0) * vy) / len2, 0.0, 1.0) : 0.0;
        return std::hypot(s.x0 + t * vx - px, s.y0 + t * vy - py);
    };
    int edges = 0;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
                const int a = band_at(c + 0.5, r + 0.5), b = band_at(c + dc + 0.5, r + dr + 0.5);
                if (a < 0 || b < 0 || a == b)
                    continue;
                ++edges;
                const double mx = c + 0.5 + 0.5 * dc, my = r + 0.5 + 0.5 * dr;
                for (int m = std::min(a, b) + 1; m <= std::max(a, b); ++m) {
                    double nearest = std::numeric_limits<double>::infinity();
                    for (const Segment& s : lines[std::size_t(m)])
                        nearest = std::min(nearest, distance(s, mx, my));
                    ASSERT_LE(nearest, 0.5 + 1e-6) << "band edge at pixel (" << mx << ", " << my << ") of level "
                                                   << levels[std::size_t(m)] << " has no line";
                }
            }
    EXPECT_GT(edges, 0);
}

} // namespace

TEST(BandsAndLines, AgreeOnCoarseFields)
{
    const Eigen::ArrayXd three = nodes({0, 0.25, 0.5});
    Field saddle(3, 3); // every cell a saddle: diagonal corners high
    saddle << 100, 0, 90, 10, 80, 0, 100, 20, 100;
    expect_lines_on_band_edges(three, three, saddle, 240, 240);
    // The same saddle from -1e308 to 1e308, whose spread overflows.
    expect_lines_on_band_edges(three, three, (saddle / 50 - 1) * 1e308, 240, 240);

    Field smooth_saddle(3, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            smooth_saddle(j, i) = 50 + 400 * (three[i] - 0.25) * (three[j] - 0.2);
    expect_lines_on_band_edges(three, three, smooth_saddle, 240, 240);

    // A real run on a 4 x 4 plate: default sides, Crank-Nicolson, 20 s.
    tovelin::core::Record params = tovelin::core::default_params();
    params["Lx"] = params["Ly"] = 0.75;
    params["dx"] = params["dy"] = 0.25;
    params["t_end"] = 20.0;
    const tovelin::core::FinalResult run = tovelin::core::run(params);
    ASSERT_EQ(run.T.rows(), 4);
    ASSERT_EQ(run.T.cols(), 4);
    expect_lines_on_band_edges(run.x, run.y, run.T, 300, 300);

    // Elongated cells of a bar, 1 m x 0.1 m on 11 x 3 nodes.
    const Eigen::ArrayXd bar_x = Eigen::ArrayXd::LinSpaced(11, 0, 1), bar_y = nodes({0, 0.05, 0.1});
    Field bar(3, 11);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 11; ++i)
            bar(j, i) = 20 + 30 * std::sin(7 * bar_x[i]) * std::cos(20 * bar_y[j]) + (i % 2) * (j == 1) * 15;
    expect_lines_on_band_edges(bar_x, bar_y, bar, 600, 60);
}
