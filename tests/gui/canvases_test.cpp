#include "gui/canvases.hpp"

#include "core/errors.hpp"
#include "gui/plottables.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

using namespace tovelin::gui;

namespace {

// Picks out the plottables of one type in the order the plot holds them; the field test relies on
// that order to tell isolines from grid lines.
template <class Plottable>
std::vector<Plottable*> plottables_of(QCustomPlot& plot)
{
    std::vector<Plottable*> found;
    for (int i = 0; i < plot.plottableCount(); ++i)
        if (auto* p = qobject_cast<Plottable*>(plot.plottable(i)))
            found.push_back(p);
    return found;
}

// Grid lines of the mesh preview: the x positions of the vertical ones and the y of the horizontal ones.
struct GridLines {
    std::vector<double> vertical, horizontal;
};

// Sorts segments by whether both ends share the same x, compared exactly. This suits the mesh
// preview, where lines run parallel to the axes; isolines in the same plot would be mixed in.
GridLines grid_lines(QCustomPlot& plot)
{
    GridLines lines;
    for (SegmentsPlottable* p : plottables_of<SegmentsPlottable>(plot))
        for (const Segment& s : p->segments())
            (s.x0 == s.x1 ? lines.vertical : lines.horizontal).push_back(s.x0 == s.x1 ? s.x0 : s.y0);
    return lines;
}

// Both ends are included, so n nodes give n - 1 steps: spaced(51, 0.5) has a spacing of 0.01.
Eigen::ArrayXd spaced(Eigen::Index n, double length) { return Eigen::ArrayXd::LinSpaced(n, 0, length); }

} // namespace

TEST(TickFormats, DecimalCommaAndTrueMinus)
{
    struct Case {
        TickFormat format;
        double value;
        const char* label;
    };
    // The true minus replaces the hyphen in exponents as well as in front of the number, while a
    // plus in the exponent stays. COMMA drops trailing zeros and COMMA_2DEC keeps two decimals.
    // The value 0.125 is exact in binary, so it is a real tie and rounds to the even digit, 0,12.
    for (const Case& c : {Case{COMMA, 0.05, "0,05"}, Case{COMMA, -0.1, "−0,1"}, Case{COMMA, 2.0, "2"},
                          Case{COMMA, 1.5e6, "1,5e+06"}, Case{COMMA, 0.00001, "1e−05"}, Case{COMMA, 2.5e7, "2,5e+07"},
                          Case{COMMA, 0.5, "0,5"}, Case{COMMA, -5, "−5"}, Case{COMMA_2DEC, 25, "25,00"},
                          Case{COMMA_2DEC, -3.5, "−3,50"}, Case{COMMA_2DEC, 0.125, "0,12"}})
        EXPECT_EQ(c.format(c.value), QString::fromUtf8(c.label)) << c.value;
}

TEST(Titles, FieldTime)
{
    EXPECT_EQ(field_title(0), QString::fromUtf8("Vrijeme = 0,00 s"));
    EXPECT_EQ(field_title(12.5), QString::fromUtf8("Vrijeme = 12,50 s"));
    EXPECT_EQ(field_title(0.125), QString::fromUtf8("Vrijeme = 0,12 s")); // tie to even
}

TEST(Titles, MeshStepAndTitle)
{
    // These values agree with the larger node count divided by 150, rounded down and at least 1:
    // 5001 / 150 gives 33, 299 / 150 gives 1 and 300 / 150 gives 2. The last two calls sit on
    // either side of the first change and show that either direction can decide the step.
    EXPECT_EQ(mesh_step(51, 51), 1);
    EXPECT_EQ(mesh_step(301, 101), 2);
    EXPECT_EQ(mesh_step(5001, 5001), 33);
    EXPECT_EQ(mesh_step(299, 2), 1);
    EXPECT_EQ(mesh_step(2, 300), 2);
    EXPECT_EQ(mesh_title(51, 51, 1), QString::fromUtf8("Računska mreža:  51×51 = 2601 čvorova"));
    EXPECT_EQ(mesh_title(301, 101, 2),
              QString::fromUtf8("Računska mreža:  301×101 = 30401 čvorova   (prikazana svaka 2. linija)"));
    EXPECT_EQ(mesh_title(5001, 5001, 33),
              QString::fromUtf8("Računska mreža:  5001×5001 = 25010001 čvorova   (prikazana svaka 33. linija)"));
}

TEST(MeshPreview, LinesDotsAndLimits)
{
    ContourCanvas canvas;
    canvas.resize(700, 600);

    canvas.plot_mesh(spaced(51, 0.5), spaced(51, 0.5));
    GridLines lines = grid_lines(canvas);
    EXPECT_EQ(lines.vertical.size(), 51u);
    EXPECT_EQ(lines.horizontal.size(), 51u);
    ASSERT_EQ(plottables_of<QCPGraph>(canvas).size(), 1u);
    EXPECT_EQ(plottables_of<QCPGraph>(canvas)[0]->dataCount(), 2601);
    EXPECT_EQ(canvas.title(), mesh_title(51, 51, 1));
    // The margin is half a cell: the spacing is 0.01, so the axes run from -0.005 to 0.505.
    EXPECT_DOUBLE_EQ(canvas.axes()->axis(QCPAxis::atBottom)->range().lower, -0.005);
    EXPECT_DOUBLE_EQ(canvas.axes()->axis(QCPAxis::atLeft)->range().upper, 0.505);

    const Eigen::ArrayXd x301 = spaced(301, 0.6), y101 = spaced(101, 0.2);
    canvas.plot_mesh(x301, y101);
    lines = grid_lines(canvas);
    // With step 2 the drawn indices are 0, 2, ..., 300 in x and 0, 2, ..., 100 in y, hence 151 and
    // 51 lines. The same step applies to both directions although only x exceeds the limit.
    ASSERT_EQ(lines.vertical.size(), 151u);
    ASSERT_EQ(lines.horizontal.size(), 51u);
    EXPECT_EQ(lines.vertical.back(), x301[300]);
    EXPECT_EQ(lines.horizontal[1], y101[2]);
    EXPECT_TRUE(plottables_of<QCPGraph>(canvas).empty());
    EXPECT_EQ(canvas.title(), mesh_title(301, 101, 2));

    const Eigen::ArrayXd x5001 = spaced(5001, 1.0);
    canvas.plot_mesh(x5001, x5001);
    lines = grid_lines(canvas);
    // With step 33 the last index reached is 151 * 33 = 4983, so 152 lines are drawn and the
    // plate's far edge gets none.
    ASSERT_EQ(lines.vertical.size(), 152u);
    EXPECT_EQ(lines.vertical.back(), x5001[4983]); // the line at index 5000 is not drawn
    EXPECT_EQ(lines.horizontal.size(), 152u);

    canvas.plot_mesh(spaced(100, 1), spaced(100, 1));
    EXPECT_EQ(plottables_of<QCPGraph>(canvas).size(), 1u); // 10000 nodes still get dots
    canvas.plot_mesh(spaced(100, 1), spaced(101, 1));
    EXPECT_TRUE(plottables_of<QCPGraph>(canvas).empty()); // 10100 do not
}

// Fixture with a small, unevenly spaced grid and a field linear in x and y. Bilinear interpolation
// reproduces such a field exactly, so expected read-outs can be computed by hand. The callback
// records its calls in `calls`; tests clear that list after a preparatory move.
class Crosshair : public testing::Test {
protected:
    void SetUp() override
    {
        canvas.resize(700, 600);
        canvas.set_crosshair_callback([this](double px, double py, double T_val) { calls.push_back({px, py, T_val}); });
        x = Eigen::ArrayXd(3);
        x << 0, 1, 3;
        y = Eigen::ArrayXd(2);
        y << 0, 2;
        T = Field(2, 3);
        // Eigen fills row by row: the first three values belong to y = 0 and the next three to y =
        // 2.
        T << 0, 10, 30, 100, 110, 130; // T = 10 x + 50 y at the nodes
    }

    // Calls the handler directly, with coordinates already in axis units. The axes are looked up
    // on each call because axes() is null before the first plot and again after clear_plot.
    void move(double px, double py, QCPAxisRect* over = nullptr)
    {
        canvas._on_move({over ? over : canvas.axes(), px, py});
    }

    struct Call {
        double x, y, T_val;
    };
    ContourCanvas canvas;
    Eigen::ArrayXd x, y;
    Field T;
    std::vector<Call> calls;
};

TEST_F(Crosshair, NewCanvasIgnoresThePointer)
{
    // The event's null axes equal the canvas's own null axes here, so comparing the two pointers
    // alone would not turn this move away.
    canvas._on_move({nullptr, 0.5, 0.5});
    canvas._on_leave();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(canvas.axes(), nullptr);
}

TEST_F(Crosshair, InterpolatesOnNodeColumnsAndInside)
{
    canvas.plot_field(x, y, T, 1.0);
    EXPECT_FALSE(canvas.crosshair_on());
    struct Case {
        double x, y, T_val;
    };
    // The case (2, 1) lies halfway between the columns at 1 and 3 and halfway between the rows, so
    // its value is the mean of 10, 30, 110 and 130, which is 70. The other cases lie on node
    // columns or on the bottom row, where a wrong cell index would read past the grid or pick the
    // wrong neighbour.
    for (const Case& c : {Case{0, 1, 50}, Case{3, 0.5, 55}, Case{1, 2, 110}, Case{2, 1, 70}, Case{0.5, 0, 5}})
        move(c.x, c.y);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_DOUBLE_EQ(calls[0].T_val, 50);  // first column: ix 0, fx 0
    EXPECT_DOUBLE_EQ(calls[1].T_val, 55);  // last column: ix nx-2, fx 1
    EXPECT_DOUBLE_EQ(calls[2].T_val, 110); // interior column k: ix k-1, fx 1
    EXPECT_DOUBLE_EQ(calls[3].T_val, 70);  // inside the right cell: 20 + 50
    EXPECT_DOUBLE_EQ(calls[4].T_val, 5);
    EXPECT_DOUBLE_EQ(calls[4].x, 0.5);
    EXPECT_TRUE(canvas.crosshair_on());
    EXPECT_DOUBLE_EQ(canvas.hline()->point1->coords().y(), 0);
    EXPECT_DOUBLE_EQ(canvas.vline()->point1->coords().x(), 0.5);
    // The tolerance allows for the colour storing its alpha with limited precision.
    EXPECT_NEAR(canvas.hline()->pen().color().alphaF(), 0.85, 0.01);
}

TEST_F(Crosshair, OutsideTheNodesOrOverTheColourBarNothingChanges)
{
    canvas.plot_field(x, y, T, 1.0);
    // Puts the lines at a known place first, so the checks below can tell "unchanged" from "never
    // shown".
    move(1.5, 1);
    calls.clear();
    // One point just beyond each of the four sides of the node range, 0 to 3 in x and 0 to 2 in y.
    for (auto [px, py] : {std::pair{-0.01, 1.0}, {3.01, 1.0}, {1.0, -0.01}, {1.0, 2.01}})
        move(px, py);
    ASSERT_NE(canvas.colour_bar(), nullptr);
    move(0.5, 50, canvas.colour_bar());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(canvas.crosshair_on());
    EXPECT_DOUBLE_EQ(canvas.vline()->point1->coords().x(), 1.5); // kept its last position
}

TEST_F(Crosshair, LeavingHidesWithoutCallingBack)
{
    canvas.plot_field(x, y, T, 1.0);
    move(1, 1);
    calls.clear();
    canvas._on_leave();
    EXPECT_FALSE(canvas.crosshair_on());
    // Hiding turns the pens fully transparent; the line items themselves stay in the plot.
    EXPECT_EQ(canvas.hline()->pen().color().alpha(), 0);
    EXPECT_EQ(canvas.vline()->pen().color().alpha(), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Crosshair, MeshPreviewAndClearedCanvasIgnoreThePointer)
{
    canvas.plot_field(x, y, T, 1.0);
    // The preview must drop the field drawn before it. Otherwise the move to (1, 1), which lies
    // within the same nodes, would still report a temperature.
    canvas.plot_mesh(x, y);
    move(1, 1);
    canvas.clear_plot();
    EXPECT_EQ(canvas.axes(), nullptr);
    canvas._on_move({nullptr, 1, 1});
    canvas._on_leave();
    EXPECT_TRUE(calls.empty());
    // Plotting after a clear has to bring the crosshair back, with the callback that was set
    // earlier still in place.
    canvas.plot_field(x, y, T, 1.0);
    move(1, 1);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Crosshair, RealPointerMovesReachTheHandlers)
{
    canvas.plot_field(x, y, T, 1.0);
    QCPAxisRect* ax = canvas.axes();
    // The rectangle is read straight after plot_field, without a replot here, so the layout must
    // already be settled for this pixel to mean the middle of the field.
    const QPointF centre = QRectF(ax->rect()).center();
    QMouseEvent over_field(QEvent::MouseMove, centre, canvas.mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                           Qt::NoModifier);
    QApplication::sendEvent(&canvas, &over_field);
    ASSERT_EQ(calls.size(), 1u);
    // The middle of 0 to 3 and 0 to 2 is (1.5, 1); the tolerance covers rounding to whole pixels.
    // The temperature is then checked against the reported coordinates rather than the ideal ones,
    // which allows a much tighter bound.
    EXPECT_NEAR(calls[0].x, 1.5, 0.02);
    EXPECT_NEAR(calls[0].y, 1.0, 0.02);
    EXPECT_NEAR(calls[0].T_val, 10 * calls[0].x + 50 * calls[0].y, 1e-9);
    EXPECT_TRUE(canvas.crosshair_on());

    const QPointF on_bar = QRectF(canvas.colour_bar()->rect()).center();
    QMouseEvent over_bar(QEvent::MouseMove, on_bar, canvas.mapToGlobal(on_bar), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
    QApplication::sendEvent(&canvas, &over_bar);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(canvas.crosshair_on()); // leaving the field's axes hid it
}

TEST_F(Crosshair, AnErrorOfTheCallbackStopsAtTheWidgetAndIsReported)
{
    // Qt's event dispatch must not be unwound by an exception; the error goes to the error log.
    canvas.set_crosshair_callback([](double, double, double) { throw std::runtime_error("read-out lost"); });
    canvas.plot_field(x, y, T, 1.0);
    const QPointF centre = QRectF(canvas.axes()->rect()).center();
    QMouseEvent over_field(QEvent::MouseMove, centre, canvas.mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                           Qt::NoModifier);
    std::ostringstream log;
    // Redirects std::cerr to a local buffer. It must be restored before `log` goes out of scope,
    // and the check in between is an EXPECT, which doesn't leave the test early.
    auto* const previous = std::cerr.rdbuf(log.rdbuf());
    EXPECT_NO_THROW(QApplication::sendEvent(&canvas, &over_field));
    std::cerr.rdbuf(previous);
    EXPECT_NE(log.str().find("std::runtime_error: read-out lost"), std::string::npos) << log.str();
    EXPECT_TRUE(canvas.crosshair_on()); // the lines moved before the callback ran
}

TEST(FieldPlot, ContoursColourBarGridLinesAndTitle)
{
    ContourCanvas canvas;
    canvas.resize(700, 600);
    const Eigen::ArrayXd x = spaced(21, 0.5), y = spaced(11, 0.25);
    Field T(11, 21);
    for (Eigen::Index j = 0; j < 11; ++j)
        for (Eigen::Index i = 0; i < 21; ++i)
            T(j, i) = 20 + 80 * x[i] * y[j];
    canvas.plot_field(x, y, T, 12.5, true);
    EXPECT_EQ(canvas.title(), QString::fromUtf8("Vrijeme = 12,50 s"));
    ASSERT_NE(canvas.colour_bar(), nullptr);
    EXPECT_EQ(canvas.colour_bar()->axis(QCPAxis::atRight)->label(), QString::fromUtf8("T (°C)"));
    EXPECT_EQ(canvas.axes()->axis(QCPAxis::atBottom)->label(), QString("x (m)"));
    EXPECT_EQ(canvas.axes()->axis(QCPAxis::atLeft)->label(), QString("y (m)"));
    // Isolines plus one grid line per node each way.
    const auto segments = plottables_of<SegmentsPlottable>(canvas);
    // The isolines are added first and the grid lines second; the indices below depend on that
    // order.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1]->segments().size(), 21u + 11u);
    EXPECT_FALSE(segments[0]->segments().empty());

    // Equal aspect: one metre as long on both axes, also after a resize.
    for (QSize size : {QSize(700, 600), QSize(500, 700)}) {
        canvas.resize(size);
        // The layout follows a new size only on a replot, so the rectangles must be read after it.
        // The expected ratio of 2 is the plate's 0.5 m by 0.25 m.
        canvas.replot();
        const QRect box = canvas.axes()->rect();
        EXPECT_NEAR(double(box.width()) / box.height(), 2.0, 0.02) << size.width();
        EXPECT_NEAR(canvas.colour_bar()->rect().height(), 0.85 * box.height(), 1.0);
    }

    canvas.plot_field(x, y, T, 0, false);
    EXPECT_EQ(plottables_of<SegmentsPlottable>(canvas).size(), 1u); // isolines only
}

TEST(FieldPlot, FlatOrNaNFieldIsDrawnAsCells)
{
    ContourCanvas canvas;
    canvas.resize(700, 600);
    const Eigen::ArrayXd x = spaced(5, 0.4), y = spaced(3, 0.2);
    std::vector<double> values;
    canvas.set_crosshair_callback([&](double, double, double T_val) { values.push_back(T_val); });
    // A constant field has no spread to divide into levels, so the canvas falls back to coloured
    // cells, without isolines or colour bar.
    Field T = Field::Constant(3, 5, 20.0);
    canvas.plot_field(x, y, T, 0, true);
    EXPECT_EQ(canvas.colour_bar(), nullptr);
    EXPECT_EQ(plottables_of<SegmentsPlottable>(canvas).size(), 1u); // grid lines, no isolines
    // Each cell is centred on its node, so the outer cells reach half a spacing beyond the plate:
    // 0.1 / 2 = 0.05.
    EXPECT_DOUBLE_EQ(canvas.axes()->axis(QCPAxis::atBottom)->range().lower, -0.05); // half a cell beyond
    canvas._on_move({canvas.axes(), 0.33, 0.07});
    canvas._on_move({canvas.axes(), -0.03, 0.07}); // inside the axes, outside the nodes
    // Only the first move reports a value. The second is within the widened axes, but the read-out
    // stays limited to the node range starting at 0.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0], 20);

    // One NaN is enough to choose the cell drawing, even though the value 40 now gives the
    // remaining nodes a spread.
    T(1, 2) = std::numeric_limits<double>::quiet_NaN();
    T(0, 0) = 40;
    canvas.plot_field(x, y, T, 0, false);
    EXPECT_EQ(canvas.colour_bar(), nullptr);
    EXPECT_TRUE(plottables_of<SegmentsPlottable>(canvas).empty());
}

TEST(FieldPlot, FieldWithoutAFiniteValueIsDrawnAllTheSame)
{
    // A diverged field of infinities alone has an infinite spread but no finite range for the levels.
    ContourCanvas canvas;
    canvas.resize(700, 600);
    const Eigen::ArrayXd x = spaced(3, 0.2), y = spaced(2, 0.1);
    constexpr double inf = std::numeric_limits<double>::infinity();
    Field T(2, 3);
    T << inf, -inf, inf, -inf, inf, -inf;
    canvas.plot_field(x, y, T, 3.0, false);
    EXPECT_EQ(canvas.title(), QString::fromUtf8("Vrijeme = 3,00 s"));
    // Unlike the flat field, this one goes through the contour drawing: a segments plottable
    // exists, but it is empty because no cell has finite corners. Calling front() relies on the
    // plottable being there.
    EXPECT_TRUE(plottables_of<SegmentsPlottable>(canvas).front()->segments().empty());
}

TEST(FieldPlot, FieldNextToTheLargestDoublesIsDrawnWithoutACrash)
{
    // Finite values whose spread overflows: levels where they can be placed, else cells.
    ContourCanvas canvas;
    canvas.resize(700, 600);
    const Eigen::ArrayXd x = spaced(4, 0.3);
    constexpr double largest = std::numeric_limits<double>::max();
    for (const double high : {1e308, largest}) {
        SCOPED_TRACE(high);
        Field T(4, 4);
        for (Eigen::Index j = 0; j < 4; ++j)
            for (Eigen::Index i = 0; i < 4; ++i)
                T(j, i) = (i + j) % 2 ? high : -high;
        canvas.plot_field(x, x, T, 1, false);
        EXPECT_EQ(canvas.colour_bar() != nullptr, high < largest);
        // Both ends of the colour map show, deep blue and deep red.
        QImage image(canvas.size(), QImage::Format_RGB32);
        canvas.render(&image);
        bool blue = false, red = false;
        for (int r = 0; r < image.height(); ++r)
            for (int c = 0; c < image.width(); ++c) {
                const QColor colour = image.pixelColor(c, r);
                blue = blue || (colour.blue() > 100 && colour.red() + colour.green() < 20);
                red = red || (colour.red() > 100 && colour.blue() + colour.green() < 20);
            }
        EXPECT_TRUE(blue && red);
    }
}

TEST(CenterTemp, EmptyFrameThenCurves)
{
    CenterTempCanvas canvas;
    canvas.resize(700, 300);
    // Fetched once and used after each plot call, so plot() has to keep this axis rectangle rather
    // than build a new one.
    QCPAxisRect* ax = canvas.ax();
    canvas.plot({}, {});
    EXPECT_EQ(canvas.graphCount(), 0);
    EXPECT_EQ(ax->axis(QCPAxis::atBottom)->range(), QCPRange(0, 1));
    EXPECT_EQ(ax->axis(QCPAxis::atLeft)->range(), QCPRange(0, 1));
    EXPECT_EQ(ax->axis(QCPAxis::atBottom)->label(), QString("t (s)"));
    EXPECT_EQ(ax->axis(QCPAxis::atLeft)->label(), QString::fromUtf8("T_centar (°C)"));
    EXPECT_EQ(canvas.title(), QString::fromUtf8("Temperatura u centru ploče"));
    EXPECT_TRUE(ax->axis(QCPAxis::atBottom)->grid()->visible());
    EXPECT_NEAR(ax->axis(QCPAxis::atLeft)->grid()->pen().color().alphaF(), 0.3, 0.01);

    Eigen::ArrayXd t(1), Tc(1);
    t << 0;
    Tc << 20;
    // A single sample has no spread, so the limits must be widened around it to give a range of
    // non-zero size.
    canvas.plot(t, Tc); // one point: limits around it
    EXPECT_EQ(canvas.graphCount(), 1);
    EXPECT_TRUE(ax->axis(QCPAxis::atLeft)->range().contains(20));
    EXPECT_GT(ax->axis(QCPAxis::atLeft)->range().size(), 0);

    Eigen::ArrayXd t2(3), Tc2(3);
    t2 << 0, 1, 2;
    Tc2 << 0, -5, -10;
    canvas.plot(t2, Tc2);
    ASSERT_EQ(canvas.graphCount(), 1); // only the second curve
    EXPECT_EQ(canvas.graph(0)->dataCount(), 3);
    // The lower limit leaves a margin, so the curve's minimum of -10 doesn't lie on the frame.
    EXPECT_LT(ax->axis(QCPAxis::atLeft)->range().lower, -10);
    EXPECT_EQ(canvas.graph(0)->pen().color().rgb(), QColor(Qt::red).rgb());

    // Three times against one temperature: arrays of different length are refused.
    EXPECT_THROW(canvas.plot(t2, Tc), tovelin::core::ValueError);
}

TEST(SavePng, WritesAt150DpiAndReportsFailures)
{
    QTemporaryDir dir;
    ContourCanvas canvas;
    canvas.resize(700, 600);
    const Eigen::ArrayXd x = spaced(11, 0.5);
    Field T(11, 11);
    T.setRandom();
    canvas.plot_field(x, x, T, 1, false);
    const QString path = dir.filePath("field.png");
    canvas.save_png(path, 150);
    QImage image(path);
    ASSERT_FALSE(image.isNull());
    // PNG stores the resolution per metre: 150 / 0.0254 = 5905.5, rounded to 5906.
    EXPECT_EQ(image.dotsPerMeterX(), 5906);
    // Uncropped, the 700 pixel canvas would be 1050 wide at 150 dpi, a scale of 1.5, so anything
    // narrower shows that the margins were cut.
    EXPECT_LT(image.width(), int(700 * 1.5)); // cropped to what is drawn
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));

    CenterTempCanvas center;
    // The parent folders don't exist, and save_png is expected to fail rather than create them.
    // The error must carry the path as given along with the system's own message.
    const QString missing = dir.filePath("no/such/folder/centre.png");
    try {
        center.save_png(missing, 150);
        FAIL() << "no error";
    } catch (const tovelin::core::FileSystemError& e) {
        EXPECT_EQ(e.path, missing.toStdString());
        EXPECT_FALSE(e.system_message.empty());
    }
}

TEST(SegmentsPlottable, RangesSpanBothEndsOfEverySegment)
{
    QCustomPlot plot; // owns its plottables
    // Starts as true so that the false checked below can only come from the call with no segments.
    bool found = true;
    (new SegmentsPlottable(plot.xAxis, plot.yAxis, {}))->getKeyRange(found);
    EXPECT_FALSE(found);
    // The first segment runs from right to left and the second starts at the lowest y. The x
    // values 2, 1, 3, 4 give the key range 1 to 4, and the y values 5, 6, -1, 0 give -1 to 6.
    // Looking only at starting points would miss the 1, the 4 and the 6.
    auto* lines = new SegmentsPlottable(plot.xAxis, plot.yAxis, {{2, 5, 1, 6}, {3, -1, 4, 0}});
    EXPECT_EQ(lines->getKeyRange(found), QCPRange(1, 4));
    EXPECT_TRUE(found);
    EXPECT_EQ(lines->getValueRange(found), QCPRange(-1, 6));
}
