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

TEST(ColourBarTicks, EveryThirdLevelClosestToZero)
{
    // 21 levels -5 .. 45: every third one, from the offset that reaches 0.
    std::vector<double> levels;
    for (int i = 0; i <= 20; ++i)
        levels.push_back(-5 + 2.5 * i);
    EXPECT_EQ(colour_bar_ticks(levels), (std::vector<double>{0, 7.5, 15, 22.5, 30, 37.5, 45}));
    levels.erase(levels.begin()); // 20 levels -2.5 .. 45: every second one
    EXPECT_EQ(colour_bar_ticks(levels), (std::vector<double>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45}));
    EXPECT_EQ(colour_bar_ticks({1, 2, 3}), (std::vector<double>{1, 2, 3}));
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

TEST(Isolines, CrossingPointsOnATinyField)
{
    // Two cells; level 1 crosses the left cell's edges at known points, level 3 the right cell's.
    const Eigen::ArrayXd x = nodes({0, 1, 2});
    const Eigen::ArrayXd y = nodes({0, 2});
    Field T(2, 3);
    T << 0, 2, 4, 0, 2, 4;
    std::vector<Segment> segments;
    isolines(x, y, T, {0, 1, 3, 4}, segments); // 0 and 4 lie on the range's ends: no line
    ASSERT_EQ(segments.size(), 2u);
    for (const Segment& s : segments) {
        EXPECT_DOUBLE_EQ(s.x0, s.x1);          // vertical lines
        EXPECT_DOUBLE_EQ(std::min(s.y0, s.y1), 0.0);
        EXPECT_DOUBLE_EQ(std::max(s.y0, s.y1), 2.0);
    }
    EXPECT_DOUBLE_EQ(segments[0].x0, 0.5);
    EXPECT_DOUBLE_EQ(segments[1].x0, 1.5);
}

TEST(Isolines, DiagonalCrossing)
{
    const Eigen::ArrayXd x = nodes({0, 1});
    const Eigen::ArrayXd y = nodes({0, 1});
    Field T(2, 2);
    T << 0, 1, 1, 2; // level 0.5 cuts off the bottom-left corner at (0.5, 0) and (0, 0.5)
    std::vector<Segment> segments;
    isolines(x, y, T, {0.5}, segments);
    ASSERT_EQ(segments.size(), 1u);
    const Segment& s = segments[0];
    EXPECT_DOUBLE_EQ(s.x0, 0.5);
    EXPECT_DOUBLE_EQ(s.y0, 0.0);
    EXPECT_DOUBLE_EQ(s.x1, 0.0);
    EXPECT_DOUBLE_EQ(s.y1, 0.5);
}

TEST(Isolines, SaddleCellsFollowTheCornerMean)
{
    const Eigen::ArrayXd x = nodes({0, 1});
    const Eigen::ArrayXd y = nodes({0, 1});
    auto pairs = [&](double bl, double br, double tl, double tr) {
        Field T(2, 2);
        T << bl, br, tl, tr;
        std::vector<Segment> segments;
        isolines(x, y, T, {1}, segments);
        return segments;
    };
    auto cuts_corner = [](const Segment& s, double cx, double cy) {
        // Both ends lie on the two edges that meet at the corner (cx, cy).
        return (s.x0 == cx || s.y0 == cy) && (s.x1 == cx || s.y1 == cy) && !(s.x0 == s.x1 && s.y0 == s.y1);
    };
    {
        // High corners bottom-left and top-right, mean above the level: the low corners are cut off.
        const auto s = pairs(2, 0, 0, 2.5);
        ASSERT_EQ(s.size(), 2u);
        EXPECT_TRUE(cuts_corner(s[0], 1, 0)); // bottom-right
        EXPECT_TRUE(cuts_corner(s[1], 0, 1)); // top-left
    }
    {
        // Same corners, mean below the level: the high corners are cut off.
        const auto s = pairs(1.5, 0, 0, 1.5);
        ASSERT_EQ(s.size(), 2u);
        EXPECT_TRUE(cuts_corner(s[0], 0, 0));
        EXPECT_TRUE(cuts_corner(s[1], 1, 1));
    }
    {
        // High corners bottom-right and top-left, mean above: the low corners bottom-left and top-right go.
        const auto s = pairs(0, 2, 2.5, 0);
        ASSERT_EQ(s.size(), 2u);
        EXPECT_TRUE(cuts_corner(s[0], 0, 0));
        EXPECT_TRUE(cuts_corner(s[1], 1, 1));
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
    ASSERT_EQ(segments.size(), 1u); // only level 1 in the left cell
    EXPECT_DOUBLE_EQ(segments[0].x0, 0.5);
}
