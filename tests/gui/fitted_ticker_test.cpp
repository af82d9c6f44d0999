/*
 * Measures the tick labels the two canvases draw and checks that neighbours stay clear of each
 * other, over many sizes and data ranges. label_extents turns an axis's current ticks into pixel
 * intervals, expect_readable judges those, and a helper for each canvas applies it to that
 * canvas's axes. The helpers read whatever ticks the axis holds at the moment, so a test has to
 * resize and plot before it calls them. The spacing rule behind the labels, labels_fit, is also
 * tested on bare numbers.
 */
#include "main_window_fixture.hpp"

#include "gui/canvases.hpp"
#include "gui/fitted_ticker.hpp"

#include <QApplication>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovelin::gui::testing {
namespace {

// Where an axis's tick labels lie along it, as QCustomPlot draws them: centred on their ticks, as
// long as the axis's tick-label font makes them.
struct Extent {
    double lo, hi;
};

std::vector<Extent> label_extents(QCPAxis* axis)
{
    const QFontMetrics metrics(axis->tickLabelFont());
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    // A mismatch is recorded but does not stop the function, so the loop below runs to the shorter
    // of the two lengths and cannot index past either.
    EXPECT_EQ(ticks.size(), labels.size());
    std::vector<Extent> extents;
    for (qsizetype i = 0; i < std::min(ticks.size(), labels.size()); ++i) {
        // With TextDontClip the empty rectangle does not limit the text, so the result is the
        // label's full size.
        const QRect bounds = metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, labels[i]);
        // Labels on a horizontal axis sit side by side and can collide by width; on a vertical
        // axis they are stacked and collide by height.
        const double size = axis->orientation() == Qt::Horizontal ? bounds.width() : bounds.height();
        const double at = axis->coordToPixel(ticks[i]);
        extents.push_back({at - size / 2, at + size / 2});
    }
    // Pixel y grows downwards, so rising values on a vertical axis give falling positions. Sorting
    // makes index neighbours real neighbours in either direction.
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.lo < b.lo; });
    return extents;
}

// No two labels of the axis overlap or touch, and an axis with room for two labels four times over
// shows at least two.
void expect_readable(QCPAxis* axis, const std::string& what)
{
    SCOPED_TRACE(what);
    const std::vector<Extent> extents = label_extents(axis);
    // Starting at 1 lets an axis with no label or one label through here; those two cases are
    // judged below.
    for (std::size_t i = 1; i < extents.size(); ++i)
        EXPECT_GT(extents[i].lo, extents[i - 1].hi) << axis->tickVectorLabels().join(' ').toStdString();
    const QRect rect = axis->axisRect()->rect();
    const double length = axis->orientation() == Qt::Horizontal ? rect.width() : rect.height();
    // QFontInfo gives the size in pixels even when the font was set in points, where
    // QFont::pixelSize would return -1.
    const double em = QFontInfo(axis->tickLabelFont()).pixelSize();
    // A lone label is accepted only on a short axis: with a 30 px label and a 12 px em the length
    // must stay below 4 * (30 + 12) = 168 px.
    if (extents.size() == 1) {
        EXPECT_LT(length, 4 * (extents[0].hi - extents[0].lo + em)) << "one label on a long axis";
    }
    if (length > 4 * em) {
        EXPECT_FALSE(extents.empty()) << "no label at all";
    }
}

struct Plate {
    double lx, ly;
};

// Plates from 1:100 to 100:1 with a field that spreads along both sides.
const std::vector<Plate> plates = {{0.01, 1},  {0.1, 1}, {0.25, 1}, {0.5, 0.5}, {1, 0.25},
                                   {0.8, 0.1}, {1, 0.1}, {1, 0.01}, {100, 1},   {0.001, 0.1}};

// Plots 21 x 21 nodes with a field that is linear in both directions, from -20 at the origin to
// -20 + 150 + 30 = 160 at the opposite corner. Rows of T follow y and columns follow x.
void plot_plate(ContourCanvas& canvas, const Plate& plate)
{
    const Eigen::ArrayXd x = Eigen::ArrayXd::LinSpaced(21, 0, plate.lx), y = Eigen::ArrayXd::LinSpaced(21, 0, plate.ly);
    Field T(21, 21);
    for (Eigen::Index j = 0; j < 21; ++j)
        for (Eigen::Index i = 0; i < 21; ++i)
            T(j, i) = -20 + 150 * x[i] / plate.lx + 30 * y[j] / plate.ly;
    canvas.plot_field(x, y, T, 12.5, false);
}

// Needs a plotted field. A missing colour bar ends only this helper, after x and y have been
// checked, and the caller goes on with its next case.
void expect_contour_readable(ContourCanvas& canvas, const std::string& what)
{
    expect_readable(canvas.axes()->axis(QCPAxis::atBottom), what + ", x");
    expect_readable(canvas.axes()->axis(QCPAxis::atLeft), what + ", y");
    ASSERT_NE(canvas.colour_bar(), nullptr);
    expect_readable(canvas.colour_bar()->axis(QCPAxis::atRight), what + ", colour bar");
}

struct History {
    const char* what;
    std::vector<double> t, Tc;
};

// The second history rises by only 0.00002 around 10, so its tick values differ far behind the
// decimal point. The last two have no spread at all from which an axis range could follow.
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

// The map only views the vector's memory; returning an ArrayXd copies the values, so the result
// outlives the vector.
Eigen::ArrayXd array(const std::vector<double>& values)
{
    return Eigen::Map<const Eigen::ArrayXd>(values.data(), Eigen::Index(values.size()));
}

std::string size_text(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

} // namespace

TEST(LabelsFit, NeighboursNeedHalfOfEachLabelAndTheGap)
{
    EXPECT_TRUE(labels_fit({0, 30, 60}, {20, 20, 20}, 10));   // 10 apart, exactly the gap
    EXPECT_FALSE(labels_fit({0, 29, 60}, {20, 20, 20}, 10));
    EXPECT_TRUE(labels_fit({100, 60}, {40, 10}, 15));         // descending positions (a vertical axis)
    // Half sizes plus the gap come to 20 + 10 + 15 = 45, more than the distance of 40; the pair
    // above needs 20 + 5 + 15 = 40 and just fits.
    EXPECT_FALSE(labels_fit({100, 60}, {40, 20}, 15));
    EXPECT_TRUE(labels_fit({5}, {1000}, 10));
}

TEST_F(MainWindowTest, TickLabelsNeverOverlapInTheWindowFromItsMinimumSizeUp)
{
    mw->show();
    for (const QSize size : {mw->window->minimumSize(), QSize(1280, 800), QSize(1920, 1080)}) {
        mw->window->resize(size);
        // The resize has to reach the canvases through the event loop before anything is plotted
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
        contour.show();
        CenterTempCanvas centre;
        centre.resize(size);
        centre.show();
        // The same canvas takes plate after plate, so ticks chosen for one shape must not linger
        // on the next.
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
    // Copied before the export, so that it can be compared with what the axis holds afterwards.
    const QVector<QString> shown = bar->tickVectorLabels();
    QTemporaryDir dir;
    contour.save_png(dir.filePath("field.png"), 150);
    EXPECT_EQ(bar->tickVectorLabels(), shown);
    expect_contour_readable(contour, "after the export");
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
    // Nothing is plotted again after the resize: handling the pending events alone has to bring
    // the ticks into line with the new length.
    QApplication::processEvents();
    const qsizetype narrow = centre.ax()->axis(QCPAxis::atBottom)->tickVector().size();
    EXPECT_GT(wide, narrow);
    // Fewer ticks are expected on the narrow axis, but dropping them all would also satisfy the
    // check above.
    EXPECT_GE(narrow, 2);
    expect_centre_readable(centre, "narrowed");
}

} // namespace tovelin::gui::testing
