/*
 * Checks that the tick labels of the contour plot, its colour bar and the centre-temperature plot
 * can be read and tell the truth. A test sizes and shows a canvas, plots made-up data on it and
 * hands its axes to the expect_ helpers. These read ticks and labels back from the QCPAxis and
 * judge them in pixels, for overlap, or in data units, for the value a label states. The helpers
 * see what the last layout left in the axis, so showing, resizing and plotting have to come before
 * them. Most tests reuse one canvas for many plots, so ticks left over from the previous plot
 * would show up too.
 */
#include "main_window_fixture.hpp"

#include "gui/canvases.hpp"
#include "gui/fitted_ticker.hpp"

#include <QApplication>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace tovelin::gui::testing {
namespace {

// Where an axis's tick labels lie along it, as QCustomPlot draws them: centred on their ticks, as
// long as the axis's tick-label font makes them.
struct Extent {
    // Pixels along the axis, with lo below hi on vertical axes too, although data values there
    // grow towards smaller pixel positions.
    double lo, hi;
};

// Rebuilds the label boxes from the axis's tick vector, label texts and font, since the axis hands
// out texts and not their boxes. The result is sorted by position, so that expect_readable only
// has to compare neighbours.
std::vector<Extent> label_extents(QCPAxis* axis)
{
    const QFontMetrics metrics(axis->tickLabelFont());
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    EXPECT_EQ(ticks.size(), labels.size());
    std::vector<Extent> extents;
    // A mismatch in the counts above is reported but does not stop the function, so the loop runs
    // to the shorter of the two and never reads past an end.
    for (qsizetype i = 0; i < std::min(ticks.size(), labels.size()); ++i) {
        // With TextDontClip the empty rectangle sets no limit, and the result is the natural size
        // of the text.
        const QRect bounds = metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, labels[i]);
        const double size = axis->orientation() == Qt::Horizontal ? bounds.width() : bounds.height();
        const double at = axis->coordToPixel(ticks[i]);
        extents.push_back({at - size / 2, at + size / 2});
    }
    // On a vertical axis coordToPixel gives falling pixels for rising ticks; sorting brings both
    // orientations into the same order.
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.lo < b.lo; });
    return extents;
}

// No two labels of the axis overlap or touch, and an axis with room for two labels four times over
// shows at least two.
void expect_readable(QCPAxis* axis, const std::string& what)
{
    SCOPED_TRACE(what);
    const std::vector<Extent> extents = label_extents(axis);
    // Once sorted, it is enough that each label starts after the one before it ends: then no two
    // labels further apart can meet either.
    for (std::size_t i = 1; i < extents.size(); ++i)
        EXPECT_GT(extents[i].lo, extents[i - 1].hi) << axis->tickVectorLabels().join(' ').toStdString();
    const QRect rect = axis->axisRect()->rect();
    const double length = axis->orientation() == Qt::Horizontal ? rect.width() : rect.height();
    // QFontInfo reports the pixel size in use, whereas QFont::pixelSize is -1 for a font that was
    // set in points.
    const double em = QFontInfo(axis->tickLabelFont()).pixelSize();
    // A lone label is accepted only on a short axis. With a label 30 pixels long and an em of 12,
    // the axis must be shorter than 4 * (30 + 12) = 168 pixels.
    if (extents.size() == 1) {
        EXPECT_LT(length, 4 * (extents[0].hi - extents[0].lo + em)) << "one label on a long axis";
    }
    // An axis of up to four ems may stay bare; a longer one needs at least one label.
    if (length > 4 * em) {
        EXPECT_FALSE(extents.empty()) << "no label at all";
    }
}

// Side lengths of the plate along x and y, in the axes' data units.
struct Plate {
    double lx, ly;
};

// Plates from 1:100 to 100:1 with a field that spreads along both sides.
const std::vector<Plate> plates = {{0.01, 1},  {0.1, 1}, {0.25, 1}, {0.5, 0.5}, {1, 0.25},
                                   {0.8, 0.1}, {1, 0.1}, {1, 0.01}, {100, 1},   {0.001, 0.1}};

// The field is a plane on 21 x 21 nodes, scaled by the side lengths, so it runs from -20 at the
// origin to -20 + 150 + 30 = 160 at the far corner for any plate. Only the plate's shape changes
// between cases, not the range of the colour bar.
void plot_plate(ContourCanvas& canvas, const Plate& plate)
{
    const Eigen::ArrayXd x = Eigen::ArrayXd::LinSpaced(21, 0, plate.lx), y = Eigen::ArrayXd::LinSpaced(21, 0, plate.ly);
    Field T(21, 21);
    for (Eigen::Index j = 0; j < 21; ++j)
        for (Eigen::Index i = 0; i < 21; ++i)
            T(j, i) = -20 + 150 * x[i] / plate.lx + 30 * y[j] / plate.ly;
    canvas.plot_field(x, y, T, 12.5, false);
}

// The ASSERT leaves only this helper, not the calling test, but it does keep the line after it
// from using a null colour bar.
void expect_contour_readable(ContourCanvas& canvas, const std::string& what)
{
    expect_readable(canvas.axes()->axis(QCPAxis::atBottom), what + ", x");
    expect_readable(canvas.axes()->axis(QCPAxis::atLeft), what + ", y");
    ASSERT_NE(canvas.colour_bar(), nullptr);
    expect_readable(canvas.colour_bar()->axis(QCPAxis::atRight), what + ", colour bar");
}

// One centre curve: t and Tc are parallel and must have the same length. The text in what only
// labels failures.
struct History {
    const char* what;
    std::vector<double> t, Tc;
};

// Besides ordinary curves these hold a spread of 0.00002 on top of 10, times up to 100000, and the
// two degenerate inputs, a single point and no points, where the data give the axes no range.
const std::vector<History> histories = {
    {"default run", {0, 10, 20, 30, 40, 50}, {10, 10.001, 10.2, 11, 13, 16.26}},
    {"first second of a large run", {0, 0.25, 0.5, 0.75, 1}, {10, 10.000001, 10.000004, 10.00001, 10.00002}},
    {"long and hot", {0, 25000, 50000, 100000}, {-5, 300, 900, 1234.5}},
    {"one point", {0}, {20}},
    {"empty", {}, {}},
};

void expect_centre_readable(CenterTempCanvas& canvas, const std::string& what)
{
    expect_readable(canvas.ax()->axis(QCPAxis::atBottom), what + ", t");
    expect_readable(canvas.ax()->axis(QCPAxis::atLeft), what + ", T");
}

// The Map is only a view of the vector; returning it as an ArrayXd copies the values, so the
// result does not depend on the vector's lifetime.
Eigen::ArrayXd array(const std::vector<double>& values)
{
    return Eigen::Map<const Eigen::ArrayXd>(values.data(), Eigen::Index(values.size()));
}

std::string size_text(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// What a label reads as, decimal comma and true minus taken back.
double read_label(QString label)
{
    bool ok = false;
    const double value = label.replace(u',', u'.').replace(QChar(0x2212), u'-').toDouble(&ok);
    // NaN makes every comparison false, so a label that is not a number fails the tolerance check
    // of the caller instead of passing as 0.
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// The data units that one coordinate of the axis stands for.
double unit_of(QCPAxis* axis)
{
    // An axis whose ticker is of another type gives a null pointer here, and its coordinates then
    // count as data units.
    const auto* ticker = dynamic_cast<const FittedTicker*>(axis->ticker().data());
    return ticker ? ticker->unit() : 1.0;
}

// The axis's ticks in data units.
std::vector<double> tick_values(QCPAxis* axis)
{
    const double unit = unit_of(axis);
    std::vector<double> values;
    for (const double tick : axis->tickVector())
        values.push_back(tick * unit);
    return values;
}

// Every label names its tick to a millionth of the tick spacing (a lone one to a millionth of the
// axis's largest magnitude), differs from its neighbours, reads as no signed zero, carries the decimal
// comma and the true minus, and is drawn as its text.
void expect_labels_name_their_ticks(QCPAxis* axis, const std::string& what)
{
    SCOPED_TRACE(what);
    const std::vector<double> ticks = tick_values(axis);
    const QVector<QString> labels = axis->tickVectorLabels();
    const std::string shown = labels.join(' ').toStdString();
    ASSERT_EQ(ticks.size(), std::size_t(labels.size()));
    EXPECT_FALSE(labels.isEmpty());
    EXPECT_FALSE(axis->numberFormat().contains(u'b')) << "beautiful powers redraw exponents";
    // In coordinates, where no distance overflows; the millionth is taken before the unit.
    const QVector<double> coordinates = axis->tickVector();
    // Infinity is the start value for the minimum over neighbouring distances; a lone tick has no
    // neighbour and takes its scale from the axis range instead.
    double spacing = coordinates.size() > 1 ? std::numeric_limits<double>::infinity()
                                            : std::max(std::abs(axis->range().lower), std::abs(axis->range().upper));
    for (qsizetype i = 1; i < coordinates.size(); ++i)
        spacing = std::min(spacing, std::abs(coordinates[i] - coordinates[i - 1]));
    // The product runs from left to right, so the small factor comes first: with a spacing of 2
    // and a unit of 1e308, 2 * 1e308 would overflow to infinity and let any finite label pass,
    // while 1e-6 * 2 * 1e308 is 2e302. For ticks 16 apart and a unit of 1 the tolerance is 1.6e-5.
    const double tolerance = 1e-6 * spacing * unit_of(axis);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString& label = labels[i];
        EXPECT_FALSE(label.contains(u'.') || label.contains(u'-')) << shown;
        EXPECT_LE(std::abs(read_label(label) - ticks[std::size_t(i)]), tolerance)
            << label.toStdString() << " for " << ticks[std::size_t(i)] << " in " << shown;
        EXPECT_FALSE(i > 0 && label == labels[i - 1]) << shown;
        EXPECT_FALSE(label.startsWith(QChar(0x2212)) && read_label(label) == 0) << shown;
    }
}

// Fixed-point with at least two decimals, all alike, while the largest tick magnitude is from 1e-4
// up to below 1e9; else the exponent form, zero as "0". Never more than 20 characters.
void expect_colour_bar_form(QCPAxis* bar, const std::string& what)
{
    SCOPED_TRACE(what);
    const std::vector<double> ticks = tick_values(bar);
    double largest = 0;
    for (const double tick : ticks)
        largest = std::max(largest, std::abs(tick));
    // If the ticks are all zero, largest is 0 and the exponent branch applies, which accepts the
    // plain "0".
    const bool fixed = largest >= 1e-4 && largest < 1e9;
    for (const QString& label : bar->tickVectorLabels()) {
        EXPECT_LE(label.size(), 20) << label.toStdString();
        if (ticks.size() < 2) // its form follows ticks that are not shown
            continue;
        if (fixed) {
            EXPECT_FALSE(label.contains(u'e')) << label.toStdString();
            // Size minus the comma's index counts the comma and the decimals: "16,00" gives 5 - 2
            // = 3 and "112,00" gives 6 - 3 = 3, so labels of different length still compare equal.
            // The 3 in the next check therefore means two decimals.
            EXPECT_EQ(label.size() - label.indexOf(u','), bar->tickVectorLabels().front().size()
                                                               - bar->tickVectorLabels().front().indexOf(u','));
            EXPECT_GE(label.size() - label.indexOf(u','), 3) << label.toStdString();
        } else {
            EXPECT_TRUE(label == "0" || label.contains(u'e')) << label.toStdString();
        }
    }
}

// Fields and centre curves over ranges where labels once rounded their ticks, ran to hundreds of
// digits, read as rows of zeros or crashed the window, and ordinary ones.
struct ValueRange {
    // lo and hi are the values the field reaches; checkerboard makes nodes alternate between them
    // instead of rising in a ramp.
    const char* what;
    double lo, hi;
    bool checkerboard = false;
};

const std::vector<ValueRange> value_ranges = {
    {"one side at 0,1", 0, 0.1},
    {"first snapshots with convection", -0.004, 0.004},
    {"20 to 20,001", 20, 20.001},
    {"centre early in a run", 10, 10.00002},
    {"a field of 1e200", 1e200, 3e200},
    {"-3e303 to 4e304", -3e303, 4e304},
    {"1e-21 to 2e-21", 1e-21, 2e-21},
    {"heated by convection from 0,1", 0, 3.2e-7},
    {"a field of 1e-20", 0, 1e-20},
    {"continued unstable explicit run", -2e186, 1e188},
    {"overflowing checkerboard", -1e308, 1e308, true},
    {"a spread of a millionth of 1e200", 1e200, 1.000001e200},
    {"a spread of a millionth of 9e8", 9e8, 900000900},
    {"a spread of a millionth of 2e-4", 2e-4, 2.000002e-4},
    {"default run", 0, 150},
    {"below zero", -35, 120},
};

// The PNG is laid out from the figure on screen: its axes keep their labels.
template <class Canvas>
void expect_png_keeps_labels(Canvas& canvas, const std::vector<QCPAxis*>& axes, const QString& path,
                             const std::string& what)
{
    // The texts are copied before the export, so the comparison afterwards is with what was on
    // screen.
    std::vector<QVector<QString>> shown;
    for (QCPAxis* axis : axes)
        shown.push_back(axis->tickVectorLabels());
    canvas.save_png(path, 150);
    for (std::size_t k = 0; k < axes.size(); ++k)
        EXPECT_EQ(axes[k]->tickVectorLabels().join(' ').toStdString(), shown[k].join(' ').toStdString())
            << what << ": the PNG's labels";
}

// Rows follow y and columns follow x. The ramp rises along both, from lo at node (0, 0) to hi at
// the opposite corner; 11 x 1 nodes give f = i / 10. It needs nx + ny above 2, or the divisor is
// zero.
Field field_over(const ValueRange& range, Eigen::Index nx, Eigen::Index ny)
{
    Field T(ny, nx);
    for (Eigen::Index j = 0; j < ny; ++j)
        for (Eigen::Index i = 0; i < nx; ++i) {
            const double f = range.checkerboard ? double((i + j) % 2) : double(i + j) / double(nx + ny - 2);
            // Weighting the two ends keeps each term finite. The form lo + f * (hi - lo) would
            // overflow for -1e308 to 1e308, whose difference of 2e308 exceeds the largest double.
            // It also meets lo and hi exactly at f = 0 and f = 1.
            T(j, i) = range.lo * (1 - f) + range.hi * f;
        }
    return T;
}

} // namespace

TEST(LabelsFit, NeighboursNeedHalfOfEachLabelAndTheGap)
{
    // Two half labels of 10 leave 30 - 20 = 10 between neighbours. In the next case the first pair
    // leaves only 9.
    EXPECT_TRUE(labels_fit({0, 30, 60}, {20, 20, 20}, 10));   // 10 apart, exactly the gap
    EXPECT_FALSE(labels_fit({0, 29, 60}, {20, 20, 20}, 10));
    // Labels of different size count half each: 40 - (20 + 5) = 15 just meets the gap, while a
    // second label of 20 leaves 40 - (20 + 10) = 10.
    EXPECT_TRUE(labels_fit({100, 60}, {40, 10}, 15));         // descending positions (a vertical axis)
    EXPECT_FALSE(labels_fit({100, 60}, {40, 20}, 15));
    // A single label has no neighbour to collide with, so its length does not matter.
    EXPECT_TRUE(labels_fit({5}, {1000}, 10));
}

// Runs the readability checks inside the real window, where the other widgets and the window's
// minimum size decide how much room the canvases get.
TEST_F(MainWindowTest, TickLabelsNeverOverlapInTheWindowFromItsMinimumSizeUp)
{
    mw->show();
    for (const QSize size : {mw->window->minimumSize(), QSize(1280, 800), QSize(1920, 1080)}) {
        mw->window->resize(size);
        // The new size has to reach the canvases through the event loop before anything is plotted
        // and measured.
        process_for(50);
        for (const Plate& plate : plates) {
            plot_plate(*mw->canvas_contour, plate);
            expect_contour_readable(*mw->canvas_contour, "window " + size_text(size) + ", plate " +
                                                             std::to_string(plate.lx) + " x " + std::to_string(plate.ly));
        }
        for (const History& h : histories) {
            mw->canvas_center->plot(array(h.t), array(h.Tc));
            expect_centre_readable(*mw->canvas_center, "window " + size_text(size) + ", " + h.what);
        }
    }
}

TEST(FittedTicks, CanvasesOfAnySizeAndTheirPngs)
{
    for (const QSize size : {QSize(220, 160), QSize(470, 380), QSize(900, 300), QSize(300, 900)}) {
        ContourCanvas contour;
        contour.resize(size);
        // Qt holds back the resize event of a hidden widget until it is shown, so the canvas is
        // shown before the first plot to be laid out at the size under test.
        contour.show();
        CenterTempCanvas centre;
        centre.resize(size);
        centre.show();
        for (const Plate& plate : plates) {
            plot_plate(contour, plate);
            expect_contour_readable(contour, "canvas " + size_text(size) + ", plate " + std::to_string(plate.lx) +
                                                 " x " + std::to_string(plate.ly));
        }
        for (const History& h : histories) {
            centre.plot(array(h.t), array(h.Tc));
            expect_centre_readable(centre, "canvas " + size_text(size) + ", " + h.what);
        }
    }

    // The PNG is the figure as laid out on screen, scaled: its ticks are the screen's.
    ContourCanvas contour;
    contour.resize(470, 380);
    contour.show();
    plot_plate(contour, {0.8, 0.1});
    QCPAxis* bar = contour.colour_bar()->axis(QCPAxis::atRight);
    const QVector<QString> shown = bar->tickVectorLabels();
    QTemporaryDir dir;
    contour.save_png(dir.filePath("field.png"), 150);
    EXPECT_EQ(bar->tickVectorLabels(), shown);
    expect_contour_readable(contour, "after the export");
}

// A field beyond ±9e307 on both sides on a wide plate has a short colour bar of one or two labels,
// whose levels lie farther apart than the largest double.
TEST(FittedTicks, ColourBarOfLevelsFartherApartThanTheLargestDoubleNamesItsTicks)
{
    // A 100:1 plate with 101 x 2 nodes: the cells are 1 x 1, and the two rows are enough for the
    // checkerboard to alternate in both directions.
    const Eigen::ArrayXd x = Eigen::ArrayXd::LinSpaced(101, 0, 100), y = Eigen::ArrayXd::LinSpaced(2, 0, 1);
    for (const QSize size : {QSize(792, 494), QSize(800, 160)}) {
        ContourCanvas contour;
        contour.resize(size);
        contour.show();
        // In both cases the spread, 2e308 or 1.8e308, is above the largest double of about
        // 1.797e308.
        for (const auto& [high, name] : {std::pair{1e308, "±1e308"}, std::pair{9e307, "±9e307"}}) {
            const std::string what = size_text(size) + ", " + name;
            contour.plot_field(x, y, field_over({"checkerboard", -high, high, true}, x.size(), y.size()), 12.5, false);
            ASSERT_NE(contour.colour_bar(), nullptr) << what;
            QCPAxis* bar = contour.colour_bar()->axis(QCPAxis::atRight);
            // Guards the premise of the test: with more labels the bar's ticks would lie closer
            // together and the case would no longer be the one meant.
            EXPECT_LE(bar->tickVector().size(), 2) << what << ": the bar is not short";
            expect_labels_name_their_ticks(bar, what);
            expect_colour_bar_form(bar, what);
        }
    }
}

TEST(FittedTicks, FollowTheAxisLengthAfterAResize)
{
    CenterTempCanvas centre;
    centre.resize(900, 400);
    centre.show();
    const Eigen::ArrayXd t = Eigen::ArrayXd::LinSpaced(11, 0, 100), Tc = Eigen::ArrayXd::LinSpaced(11, 10, 90);
    centre.plot(t, Tc);
    const qsizetype wide = centre.ax()->axis(QCPAxis::atBottom)->tickVector().size();
    centre.resize(250, 400);
    // Lets the pending resize be handled, so that the ticks read next belong to the narrow canvas.
    QApplication::processEvents();
    const qsizetype narrow = centre.ax()->axis(QCPAxis::atBottom)->tickVector().size();
    // Fewer ticks than before show that they were chosen anew for the shorter axis, and at least
    // two that it was not simply stripped of labels.
    EXPECT_GT(wide, narrow);
    EXPECT_GE(narrow, 2);
    expect_centre_readable(centre, "narrowed");
}

} // namespace tovelin::gui::testing

namespace tovelin::gui::testing {

// Combines the checks for each value range: labels match their ticks, the colour bar keeps its
// number form, nothing overlaps, and the PNG export leaves the labels as they were. The square
// plate and the flat one give the colour bar different lengths.
TEST_F(MainWindowTest, LabelsNameTheirTicksOnBothCanvasesForFieldsOfAnyFiniteRange)
{
    mw->show();
    ContourCanvas& contour = *mw->canvas_contour;
    CenterTempCanvas& centre = *mw->canvas_center;
    QTemporaryDir dir;
    for (const QSize size : {mw->window->minimumSize(), QSize(1280, 800)}) {
        mw->window->resize(size);
        process_for(50);
        for (const ValueRange& range : value_ranges) {
            for (const Plate& plate : {Plate{0.5, 0.5}, Plate{1, 0.1}}) {
                const std::string what = size_text(size) + ", " + range.what + ", plate " + std::to_string(plate.lx);
                // The longer side of the flat plate gets 21 nodes, 0.05 apart, the same spacing as
                // 11 nodes on the side of 0.5.
                const Eigen::Index nx = plate.lx > plate.ly ? 21 : 11;
                const Eigen::ArrayXd x = Eigen::ArrayXd::LinSpaced(nx, 0, plate.lx);
                const Eigen::ArrayXd y = Eigen::ArrayXd::LinSpaced(11, 0, plate.ly);
                contour.plot_field(x, y, field_over(range, nx, 11), 12.5, false);
                ASSERT_NE(contour.colour_bar(), nullptr) << what;
                QCPAxis* bar = contour.colour_bar()->axis(QCPAxis::atRight);
                const std::vector<QCPAxis*> axes{contour.axes()->axis(QCPAxis::atBottom),
                                                 contour.axes()->axis(QCPAxis::atLeft), bar};
                for (QCPAxis* axis : axes)
                    expect_labels_name_their_ticks(axis, what);
                expect_colour_bar_form(bar, what);
                expect_contour_readable(contour, what);
                // The plot together with its own labels keeps at least a third of the canvas
                // width, so long colour bar labels may not squeeze it away.
                EXPECT_GE(contour.axes()->outerRect().width() * 3, contour.width()) << what;
                expect_png_keeps_labels(contour, axes, dir.filePath("field.png"), what);
            }

            const std::string what = size_text(size) + ", centre, " + range.what;
            const Eigen::ArrayXd t = Eigen::ArrayXd::LinSpaced(11, 0, 50);
            // One row of 11 nodes serves as the curve; transposing turns it into the column that
            // matches t. For the checkerboard range the curve jumps between lo and hi at each
            // step.
            centre.plot(t, field_over(range, 11, 1).row(0).transpose());
            const std::vector<QCPAxis*> axes{centre.ax()->axis(QCPAxis::atBottom), centre.ax()->axis(QCPAxis::atLeft)};
            for (QCPAxis* axis : axes)
                expect_labels_name_their_ticks(axis, what);
            expect_centre_readable(centre, what);
            expect_png_keeps_labels(centre, axes, dir.filePath("centre.png"), what);
        }
    }
}

// Pins the exact texts after a complete run at a fixed window size. A change of font, margins or
// tick choice can alter them even while the readability checks still pass.
TEST_F(MainWindowTest, DefaultRunKeepsTheLabelsOfTheReadmePicture)
{
    mw->show();
    mw->window->resize(1280, 800);
    process_for(50);
    ASSERT_TRUE(run_to_end());
    // Gives the window time to draw what the finished run left before the labels are read.
    process_for(50);
    auto labels = [](QCPAxis* axis) { return axis->tickVectorLabels().join(' '); };
    EXPECT_EQ(labels(mw->canvas_contour->axes()->axis(QCPAxis::atBottom)), "0 0,1 0,2 0,3 0,4 0,5");
    EXPECT_EQ(labels(mw->canvas_contour->axes()->axis(QCPAxis::atLeft)), "0 0,1 0,2 0,3 0,4 0,5");
    // The colour bar pads its labels to two decimals throughout, while the plain axes write only
    // the decimals a tick needs, as in "10 12,5 15" below.
    EXPECT_EQ(labels(mw->canvas_contour->colour_bar()->axis(QCPAxis::atRight)),
              "0,00 16,00 32,00 48,00 64,00 80,00 96,00 112,00 128,00 144,00");
    EXPECT_EQ(labels(mw->canvas_center->ax()->axis(QCPAxis::atBottom)), "0 10 20 30 40 50");
    EXPECT_EQ(labels(mw->canvas_center->ax()->axis(QCPAxis::atLeft)), "10 12,5 15");
}

} // namespace tovelin::gui::testing
