/*
 * Turns node coordinates and field values into QCustomPlot figures and exports them as PNG.
 * Drawing in ContourCanvas starts at _new_figure, which empties the plot, and ends with replot;
 * the layout pass this triggers leads to _fit_layout, which places axes, title and colour bar by
 * hand. plot_field keeps its own copies of x, y and T, because the raster callback and the
 * crosshair read them long after the call. Pointer positions run from _pointer_moved through
 * _on_move to the registered callback. CenterTempCanvas instead keeps its one axis rect and
 * replaces only the curve.
 */
#include "gui/canvases.hpp"

#include "core/errors.hpp"
#include "core/numfmt.hpp"
#include "gui/error_report.hpp"
#include "gui/fitted_ticker.hpp"
#include "gui/plottables.hpp"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovelin::gui {

namespace {

using core::format_fixed;
using core::with_decimal_comma;

// The figures are laid out at 100 dots per inch: sizes given in points become pixels here.
constexpr double pixels_per_point = 100.0 / 72.0;

// 72 points give 100 pixels; the result stays fractional, and callers round it where Qt wants an
// int.
double pixels(double points) { return points * pixels_per_point; }

QFont figure_font(double points, bool bold = false)
{
    QFont font;
    // A pixel size ties the text to the 100 dpi layout whatever the screen's own density: 10
    // points are 13.9, so 14 pixels.
    font.setPixelSize(int(std::lround(pixels(points))));
    font.setBold(bold);
    return font;
}

QColor with_opacity(QColor colour, double opacity)
{
    // Replaces the alpha rather than scaling it, so a colour hidden with 0 can be shown again
    // later.
    colour.setAlphaF(float(opacity));
    return colour;
}

QPen figure_pen(const QColor& colour, double width_points, double opacity = 1.0, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(with_opacity(colour, opacity), pixels(width_points), style);
    // Qt's default square cap would lengthen each stroke by half its width at both ends; flat ends
    // stop at the coordinate.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

constexpr double default_font_points = 10;

// A box with outward ticks and labels on the bottom and left sides, no grid.
void style_axes(QCPAxisRect* ax)
{
    for (QCPAxis* axis : ax->axes()) {
        axis->setVisible(true);
        axis->setBasePen(figure_pen(Qt::black, 0.8));
        axis->setTickPen(figure_pen(Qt::black, 0.8));
        // Nothing inwards, 5 pixels outwards: 3.5 points are 4.86 pixels.
        axis->setTickLength(0, int(std::lround(pixels(3.5))));
        axis->setSubTicks(false);
        axis->setTickLabelFont(figure_font(default_font_points));
        // The labels are drawn as their text: no "beautiful powers" that turn "2e+186" into 2·10¹⁸⁶.
        axis->setNumberFormat(QStringLiteral("g"));
        axis->setLabelFont(figure_font(default_font_points));
        axis->grid()->setVisible(false);
        axis->grid()->setSubGridVisible(false);
    }
    // These two sides stay visible because their base lines close the box; only their ticks and
    // labels go.
    for (QCPAxis::AxisType side : {QCPAxis::atTop, QCPAxis::atRight}) {
        ax->axis(side)->setTicks(false);
        ax->axis(side)->setTickLabels(false);
    }
}

// Opposite sides must share a range: the colour bar shows its labels on the right axis while its
// raster is tied to the left one.
void set_ranges(QCPAxisRect* ax, QCPRange x, QCPRange y)
{
    ax->axis(QCPAxis::atBottom)->setRange(x);
    ax->axis(QCPAxis::atTop)->setRange(x);
    ax->axis(QCPAxis::atLeft)->setRange(y);
    ax->axis(QCPAxis::atRight)->setRange(y);
}

void set_axis_labels(QCPAxisRect* ax, const QString& x_label, const QString& y_label)
{
    ax->axis(QCPAxis::atBottom)->setLabel(x_label);
    ax->axis(QCPAxis::atLeft)->setLabel(y_label);
}

SegmentsPlottable* add_segments(QCPAxisRect* ax, std::vector<Segment> segments, const QPen& pen)
{
    // A plottable registers with the plot that owns its axes, which then owns it too, so nothing
    // here deletes it; clearPlottables does.
    auto* plottable = new SegmentsPlottable(ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft), std::move(segments));
    plottable->setPen(pen);
    return plottable;
}

// Vertical lines at x[0], x[step], ... over the full y span, then horizontal ones likewise.
std::vector<Segment> grid_segments(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y, Eigen::Index step)
{
    const double x0 = x[0], x1 = x[x.size() - 1];
    const double y0 = y[0], y1 = y[y.size() - 1];
    std::vector<Segment> segments;
    // Enough for both directions, since each draws at most size / step + 1 lines: 301 nodes at
    // step 2 give 151. It needs a step of at least 1 and non-empty arrays.
    segments.reserve(static_cast<std::size_t>(x.size() / step + y.size() / step + 2));
    for (Eigen::Index i = 0; i < x.size(); i += step)
        segments.push_back({x[i], y0, x[i], y1});
    for (Eigen::Index j = 0; j < y.size(); j += step)
        segments.push_back({x0, y[j], x1, y[j]});
    return segments;
}

// Widens a degenerate range the way the common plotting libraries do.
QCPRange nonsingular(double lo, double hi)
{
    // The test is relative, so it also catches ranges that differ only by rounding. A constant 20
    // becomes 19.98 to 20.02; zero has no magnitude to scale by and gets a fixed width instead.
    if (hi - lo <= std::max(std::abs(lo), std::abs(hi)) * 1e-15) {
        constexpr double expander = 0.001;
        if (lo == 0 && hi == 0)
            return {-expander, expander};
        return {lo - expander * std::abs(lo), hi + expander * std::abs(hi)};
    }
    return {lo, hi};
}

// Automatic limits of a curve: its finite data range with a margin of 5 % on each side.
QCPRange auto_limits(const Eigen::ArrayXd& values)
{
    const auto [lo, hi] = finite_range(values.data(), values.size());
    // finite_range returns its bounds crossed when it met no finite value, which is the case
    // caught here.
    if (lo > hi)
        return {0, 1};
    // Values from 0 to 100 give -5 to 105. A constant curve has a margin of 0 and relies on
    // nonsingular to get a width.
    const double margin = (hi - lo) * 0.05;
    return nonsingular(lo - margin, hi + margin);
}

// Renders the figure at `dpi`, cropped to the drawn content with 0.1 inch of white around it.
void save_figure(QCustomPlot& plot, const QString& path, int dpi)
{
    const double scale = dpi / 100.0;
    // Width and height 0 stand for the widget's current size, so the file shows the layout on
    // screen, enlarged by the scale: 1.5 at 150 dpi.
    const QImage full = plot.toPixmap(0, 0, scale).toImage().convertToFormat(QImage::Format_RGB32);
    int left = full.width(), top = full.height(), right = -1, bottom = -1;
    for (int r = 0; r < full.height(); ++r) {
        const auto* line = reinterpret_cast<const QRgb*>(full.constScanLine(r));
        // Any pixel that is not pure white counts as drawn; the mask drops the alpha byte, which
        // says nothing in this format.
        for (int c = 0; c < full.width(); ++c)
            if ((line[c] & 0xffffff) != 0xffffff) {
                left = std::min(left, c);
                right = std::max(right, c);
                top = std::min(top, r);
                bottom = std::max(bottom, r);
            }
    }
    // right is still -1 when every pixel was white; the whole figure is kept then. A QRect built
    // from two points includes both corner pixels.
    const QRect drawn = right < 0 ? full.rect() : QRect(QPoint(left, top), QPoint(right, bottom));
    const int pad = int(std::lround(0.1 * dpi));
    QImage image(drawn.size() + QSize(2 * pad, 2 * pad), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is changed further and saved.
        QPainter painter(&image);
        painter.drawImage(QPoint(pad, pad), full, drawn);
    }
    // PNG stores its density per metre, and an inch is 0.0254 m: 150 dpi become 5906.
    const int dots_per_metre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw core::FileSystemError(file.errorString().toStdString(), path.toStdString());
    // The flush makes a failed write of buffered bytes show up here; left to the file's destructor
    // it would go unnoticed.
    if (!image.save(&file, "PNG") || !file.flush())
        throw core::FileSystemError(file.errorString().toStdString(), path.toStdString());
}

// The spread of a field (largest minus smallest value): NaN when any value is NaN.
double spread(const Field& T)
{
    // Checked first because Eigen leaves the result of minCoeff and maxCoeff open when a NaN is
    // present.
    if (T.hasNaN())
        return std::numeric_limits<double>::quiet_NaN();
    return T.maxCoeff() - T.minCoeff();
}

// Rows of the plot layout's grid. The axes take column 0 of plot_row, and the colour bar, if there
// is one, column 1.
constexpr int title_row = 0;
constexpr int plot_row = 1;

} // namespace

void _comma(QCPAxisRect* ax, double y_unit)
{
    QCPAxis* x_axis = ax->axis(QCPAxis::atBottom);
    QCPAxis* y_axis = ax->axis(QCPAxis::atLeft);
    x_axis->setTicker(QSharedPointer<FittedTicker>::create(x_axis, COMMA));
    // Only the y axis gets a unit, because x coordinates are plotted as they are.
    y_axis->setTicker(QSharedPointer<FittedTicker>::create(y_axis, COMMA, y_unit));
}

QString field_title(double time_val)
{
    return text(with_decimal_comma("Vrijeme = " + format_fixed(time_val, 2) + " s"));
}

int mesh_step(Eigen::Index nx, Eigen::Index ny)
{
    // The divisions round down: 301 by 101 nodes give max(1, 2, 0) = 2, while 299 nodes still give
    // 1. The leading 1 keeps small meshes from a step of 0, on which grid_segments would divide by
    // zero.
    return int(std::max<Eigen::Index>({1, nx / ContourCanvas::MAX_MESH_LINES, ny / ContourCanvas::MAX_MESH_LINES}));
}

QString mesh_title(Eigen::Index nx, Eigen::Index ny, int step)
{
    auto integer = [](Eigen::Index n) { return format_fixed(double(n), 0); };
    const std::string note = step == 1 ? "" : "   (prikazana svaka " + integer(step) + ". linija)";
    return text("Računska mreža:  " + integer(nx) + "×" + integer(ny) + " = " + integer(nx * ny) + " čvorova" + note);
}

// ---------------------------------------------------------------------------------------------
// ContourCanvas

namespace {
const QString crosshair_layer = QStringLiteral("crosshair");
// The crosshair lines exist from plot_field on and are shown or hidden through their opacity
// alone.
constexpr double crosshair_shown = 0.85;
} // namespace

ContourCanvas::ContourCanvas(QWidget* parent) : QCustomPlot(parent)
{
    setBackground(Qt::white);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    plotLayout()->clear(); // no axes until the first drawing
    // The crosshair has a buffer of its own, so that moving it repaints nothing else.
    addLayer(crosshair_layer, layer(QStringLiteral("main")), limAbove);
    layer(crosshair_layer)->setMode(QCPLayer::lmBuffered);
    // Without tracking, Qt reports pointer moves only while a button is held down.
    setMouseTracking(true);
    connect(this, &QCustomPlot::mouseMove, this, &ContourCanvas::_pointer_moved);
    // Tick choice follows the axes' lengths, which are known only once a layout pass is done, so
    // ticks and placement are settled together at this point, just before drawing.
    connect(this, &QCustomPlot::afterLayout, this, [this] { settle_fitted_ticks(*this, [this] { _fit_layout(); }); });
}

void ContourCanvas::set_crosshair_callback(CrosshairCallback fn) { _callback = std::move(fn); }

QCPAxisRect* ContourCanvas::_new_figure()
{
    clearPlottables();
    clearItems();
    plotLayout()->clear();
    // Clearing the layout deleted both elements, so the raw pointers must not outlive it. _ax and
    // _T are left for the caller to set.
    _colour_bar = nullptr;
    _title = nullptr;
    auto* ax = new QCPAxisRect(this);
    plotLayout()->addElement(plot_row, 0, ax);
    style_axes(ax);
    return ax;
}

// x and y must ascend and hold at least two nodes each; T has one row per y node and one column
// per x node.
void ContourCanvas::plot_field(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y, const Field& T, double time_val,
                               bool show_mesh)
{
    QCPAxisRect* ax = _new_figure();
    _ax = ax;
    // The copies must be in place before any drawing, since both drawing methods read *_T and the
    // raster callback reads all three members.
    _T = T;
    _x = x;
    _y = y;

    // A flat field, one whose spread is no number, and one on whose range no level can be placed
    // (next to the largest doubles) are drawn as cells.
    std::vector<double> levels;
    // A NaN spread fails this comparison too, so a single NaN node sends the whole field to the
    // cell drawing.
    if (spread(T) > 0) {
        const auto [zmin, zmax] = finite_range(T.data(), T.size());
        levels = contour_levels(zmin, zmax, 20);
    }
    // One band needs two levels to bound it.
    if (levels.size() >= 2)
        _draw_filled_contours(x, y, levels);
    else
        _draw_field_cells(x, y);

    // Added after the field so that it lies on top, and with step 1, so every grid line is drawn
    // without the thinning of plot_mesh.
    if (show_mesh)
        add_segments(ax, grid_segments(x, y, 1), figure_pen(QColor(0x88, 0x88, 0x88), 0.25, 0.6));

    set_axis_labels(ax, QStringLiteral("x (m)"), QStringLiteral("y (m)"));
    _set_title(field_title(time_val));
    _comma(ax);

    // A straight-line item runs on through its two points, which therefore only fix position and
    // direction: (0, y) and (1, y) make a horizontal line. It starts with opacity 0 and stays
    // hidden until _on_move shows it.
    auto make_line = [&](double x_a, double y_a, double x_b, double y_b) {
        auto* line = new QCPItemStraightLine(this);
        line->setLayer(crosshair_layer);
        // Clipped to the field's axes, the endless lines cannot cross the title or the colour bar.
        line->setClipAxisRect(ax);
        for (QCPItemPosition* p : {line->point1, line->point2})
            p->setAxes(ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft));
        line->point1->setCoords(x_a, y_a);
        line->point2->setCoords(x_b, y_b);
        line->setPen(figure_pen(QColor(0xe0, 0x91, 0xc9), 0.7, 0, Qt::DashLine));
        return line;
    };
    // The plot owns the items; the QPointers turn null by themselves when clearItems deletes them.
    _hline = make_line(0, 0, 1, 0);
    _vline = make_line(0, 0, 0, 1);
    _crosshair_on = false;
    replot();
}

void ContourCanvas::_draw_filled_contours(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y,
                                          const std::vector<double>& levels)
{
    const std::vector<Argb> colours = band_colours(levels);
    const QCPRange x_range(x[0], x[x.size() - 1]);
    const QCPRange y_range(y[0], y[y.size() - 1]);
    set_ranges(_ax, x_range, y_range);

    // The callback holds levels and colours by value but reads _x, _y and *_T through this, so the
    // plottable must be gone before _T is emptied. The row stride is passed in pixels, hence
    // bytesPerLine() / 4.
    new RasterPlottable(_ax->axis(QCPAxis::atBottom), _ax->axis(QCPAxis::atLeft), x_range, y_range,
                        [this, levels, colours](QSize size) {
                            QImage image(size, QImage::Format_ARGB32);
                            fill_banded_raster(_x, _y, *_T, levels, colours, size.width(), size.height(),
                                               reinterpret_cast<Argb*>(image.bits()), image.bytesPerLine() / 4);
                            return image;
                        });
    std::vector<Segment> lines;
    // Traced on the same interpolant that fills the bands, so the lines run along the band edges.
    isolines(x, y, *_T, levels, lines);
    add_segments(_ax, std::move(lines), figure_pen(Qt::black, 0.3));
    _add_colour_bar(levels, colours);
}

void ContourCanvas::_draw_field_cells(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y)
{
    // One cell per node, centred on it; colours over the finite values, the rest transparent.
    const Field& T = *_T;
    const auto [lo, hi] = finite_range(T.data(), T.size());
    QImage cells(int(T.cols()), int(T.rows()), QImage::Format_ARGB32);
    for (Eigen::Index j = 0; j < T.rows(); ++j) {
        auto* line = reinterpret_cast<QRgb*>(cells.scanLine(int(T.rows() - 1 - j)));
        for (Eigen::Index i = 0; i < T.cols(); ++i) {
            const double v = T(j, i);
            // A flat field has hi equal to lo, where fraction would divide by zero; it takes the
            // lowest colour of the map instead.
            line[i] = !std::isfinite(v) ? 0 : jet(hi > lo ? fraction(v, lo, hi) : 0.0);
        }
    }
    const Eigen::Index nx = x.size(), ny = y.size();
    // The outer cells reach half a spacing past their nodes: nodes 0, 1, ..., 10 give -0.5 to
    // 10.5.
    const QCPRange x_range(x[0] - (x[1] - x[0]) / 2, x[nx - 1] + (x[nx - 1] - x[nx - 2]) / 2);
    const QCPRange y_range(y[0] - (y[1] - y[0]) / 2, y[ny - 1] + (y[ny - 1] - y[ny - 2]) / 2);
    set_ranges(_ax, x_range, y_range);
    new RasterPlottable(_ax->axis(QCPAxis::atBottom), _ax->axis(QCPAxis::atLeft), x_range, y_range,
                        [cells](QSize) { return cells; });
}

// Called for filled contours only, so _colour_bar stays null for cells and for the mesh, and its
// users test for that.
void ContourCanvas::_add_colour_bar(const std::vector<double>& levels, const std::vector<Argb>& colours)
{
    auto* bar = new QCPAxisRect(this);
    plotLayout()->addElement(plot_row, 1, bar);
    style_axes(bar);
    QCPAxis* values = bar->axis(QCPAxis::atRight);
    bar->axis(QCPAxis::atBottom)->setTicks(false);
    bar->axis(QCPAxis::atBottom)->setTickLabels(false);
    bar->axis(QCPAxis::atLeft)->setTicks(false);
    bar->axis(QCPAxis::atLeft)->setTickLabels(false);
    // style_axes switched the right side off, but here it is the one that carries the scale.
    values->setTicks(true);
    values->setTickLabels(true);
    values->setLabel(QStringLiteral("T (°C)"));

    const double unit = axis_unit(levels.front(), levels.back());
    values->setTicker(QSharedPointer<FittedTicker>::create(values, COMMA_2DEC, levels, unit));

    // Coordinates on the bar are temperatures divided by the unit; the ticker gets the same unit
    // so that its labels still stand for temperatures.
    const QCPRange value_range(levels.front() / unit, levels.back() / unit);
    set_ranges(bar, QCPRange(0, 1), value_range);
    // One row per band, the highest band on top; drawn unsmoothed, each row spans its band exactly.
    QImage bands(1, int(colours.size()), QImage::Format_ARGB32);
    for (std::size_t k = 0; k < colours.size(); ++k)
        bands.setPixel(0, int(colours.size() - 1 - k), colours[k]);
    new RasterPlottable(bar->axis(QCPAxis::atBottom), bar->axis(QCPAxis::atLeft), QCPRange(0, 1), value_range,
                        [bands](QSize) { return bands; });
    _colour_bar = bar;
}

void ContourCanvas::_set_title(const QString& title_text)
{
    _title = new QCPTextElement(this, title_text, figure_font(11, true));
    // The layout takes ownership, so the title is deleted with the next plotLayout()->clear().
    plotLayout()->addElement(title_row, 0, _title);
}

QString ContourCanvas::title() const { return _title ? _title->text() : QString(); }

void ContourCanvas::plot_mesh(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y)
{
    QCPAxisRect* ax = _new_figure();
    _ax = ax;
    // With no field stored, _on_move returns early and the mesh has no read-out.
    _T.reset();

    const Eigen::Index nx = x.size(), ny = y.size();
    const double dx = x[1] - x[0];
    const double dy = y[1] - y[0];
    const int step = mesh_step(nx, ny);
    add_segments(ax, grid_segments(x, y, step), figure_pen(QColor(0x5c, 0x6b, 0xc0), 0.6, 0.7));

    // 100 by 100 nodes still get their dots; 301 by 101 do not.
    if (nx * ny <= MAX_MESH_DOTS) {
        QVector<double> keys, values;
        keys.reserve(qsizetype(nx * ny));
        values.reserve(qsizetype(nx * ny));
        for (Eigen::Index j = 0; j < ny; ++j)
            for (Eigen::Index i = 0; i < nx; ++i) {
                keys.push_back(x[i]);
                values.push_back(y[j]);
            }
        auto* dots = new QCPGraph(ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft));
        dots->setData(keys, values);
        dots->setLineStyle(QCPGraph::lsNone);
        // Adaptive sampling may leave out points that lie close together, but here each dot is a
        // node.
        dots->setAdaptiveSampling(false);
        const QColor dot_colour = with_opacity(QColor(0x28, 0x35, 0x93), 0.8);
        dots->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, dot_colour, dot_colour, pixels(2)));
    }

    // Half a spacing of air around the mesh. The lower limits take the first node to lie at 0: a
    // spacing of 0.1 up to 3 gives -0.05 to 3.05.
    set_ranges(ax, QCPRange(-0.5 * dx, x[nx - 1] + 0.5 * dx), QCPRange(-0.5 * dy, y[ny - 1] + 0.5 * dy));
    set_axis_labels(ax, QStringLiteral("x (m)"), QStringLiteral("y (m)"));
    _set_title(mesh_title(nx, ny, step));
    _comma(ax);
    replot();
}

void ContourCanvas::clear_plot()
{
    // Plottables go first: a raster's callback dereferences _T, which is emptied further down.
    clearPlottables();
    clearItems();
    plotLayout()->clear();
    _colour_bar = nullptr;
    _title = nullptr;
    _T.reset();
    // A null _ax makes _fit_layout and _on_move do nothing until the next drawing.
    _ax = nullptr;
    replot();
}

void ContourCanvas::save_png(const QString& path, int dpi) { save_figure(*this, path, dpi); }

void ContourCanvas::_on_move(const PointerEvent& event)
{
    // Over the colour bar the event carries the bar's coordinates, which are no place in the
    // field.
    if (!event.inaxes || !_T || event.inaxes != _ax)
        return;
    const double x = event.xdata;
    const double y = event.ydata;
    const Eigen::ArrayXd& xa = _x;
    const Eigen::ArrayXd& ya = _y;
    const Eigen::Index nx = xa.size(), ny = ya.size();
    // Cell drawings show half a cell beyond the outer nodes, where nothing can be interpolated;
    // the crosshair then stays where it was.
    if (x < xa[0] || x > xa[nx - 1] || y < ya[0] || y > ya[ny - 1])
        return;

    // Index of the cell's left node. With nodes 0, 1, 2, 3, x = 2 gives 2 - 1 = 1, so fx is 1; x =
    // 0 gives -1, which the clamp lifts to 0. The upper bound nx - 2 keeps ix + 1 a valid node.
    const auto ix = std::clamp<Eigen::Index>(std::lower_bound(xa.data(), xa.data() + nx, x) - xa.data() - 1, 0, nx - 2);
    const auto iy = std::clamp<Eigen::Index>(std::lower_bound(ya.data(), ya.data() + ny, y) - ya.data() - 1, 0, ny - 2);
    const double fx = (x - xa[ix]) / (xa[ix + 1] - xa[ix]);
    const double fy = (y - ya[iy]) / (ya[iy + 1] - ya[iy]);
    const Field& T = *_T;
    // Bilinear: the four weights sum to 1. The raster interpolates on four triangles per cell
    // instead, so inside a cell the two can differ slightly, while they agree at the corners. A
    // NaN corner makes the read-out NaN.
    const double T_val = T(iy, ix) * (1 - fx) * (1 - fy) + T(iy, ix + 1) * fx * (1 - fy) +
                         T(iy + 1, ix) * (1 - fx) * fy + T(iy + 1, ix + 1) * fx * fy;

    // Both lines are created and deleted together, so one test covers them.
    if (_hline) {
        _hline->point1->setCoords(0, y);
        _hline->point2->setCoords(1, y);
        _vline->point1->setCoords(x, 0);
        _vline->point2->setCoords(x, 1);
        for (QCPItemStraightLine* line : {_hline.data(), _vline.data()}) {
            QPen pen = line->pen();
            pen.setColor(with_opacity(pen.color(), crosshair_shown));
            line->setPen(pen);
        }
        _crosshair_on = true;
        layer(crosshair_layer)->replot();
    }
    if (_callback)
        _callback(x, y, T_val);
}

void ContourCanvas::_on_leave()
{
    // The flag can still be true after a new figure has deleted the lines, so the pointer is
    // tested as well.
    if (!_crosshair_on || !_hline)
        return;
    for (QCPItemStraightLine* line : {_hline.data(), _vline.data()}) {
        QPen pen = line->pen();
        pen.setColor(with_opacity(pen.color(), 0));
        line->setPen(pen);
    }
    _crosshair_on = false;
    layer(crosshair_layer)->replot();
}

void ContourCanvas::_pointer_moved(QMouseEvent* event)
{
    const QPointF pos = event->position();
    QCPAxisRect* inaxes = nullptr;
    // Both pointers are reset whenever their axes are deleted. rect() excludes the margins, so the
    // tick labels do not count as inside.
    for (QCPAxisRect* candidate : {_ax, _colour_bar})
        if (candidate && QRectF(candidate->rect()).contains(pos))
            inaxes = candidate;
    // Also hides the crosshair when the pointer goes straight from the field to the colour bar. If
    // a redraw deleted the last axes, the QPointer is null and there is nothing to leave.
    if (_pointer_axes && _pointer_axes != inaxes)
        _on_leave();
    _pointer_axes = inaxes;
    PointerEvent pointer{inaxes};
    if (inaxes) {
        pointer.xdata = inaxes->axis(QCPAxis::atBottom)->pixelToCoord(pos.x());
        pointer.ydata = inaxes->axis(QCPAxis::atLeft)->pixelToCoord(pos.y());
    }
    // Called from Qt's event dispatch, which an exception must not unwind.
    try {
        _on_move(pointer);
    } catch (...) {
        report_current_exception("The crosshair read-out failed");
    }
}

void ContourCanvas::leaveEvent(QEvent* event)
{
    // No further move event arrives once the pointer is outside the widget, so the crosshair has
    // to be hidden here.
    if (_pointer_axes) {
        _pointer_axes = nullptr;
        _on_leave();
    }
    QCustomPlot::leaveEvent(event);
}

// Equal aspect by shrinking the box (the data limits stay): the axes, their title above and the
// colour bar beside them are centred in the figure with the tight-layout padding around.
void ContourCanvas::_fit_layout()
{
    if (!_ax)
        return;
    // 1.5 times the default font size: 21 pixels.
    const int pad = int(std::lround(1.5 * pixels(default_font_points)));
    const QRect region = viewport().adjusted(pad, pad, -pad, -pad);
    const QMargins m = _ax->margins();
    // The call goes through the base class but is virtual, so the height is still the text
    // element's own.
    const int title_h = _title ? static_cast<QCPLayoutElement*>(_title)->minimumOuterSizeHint().height() : 0;
    const double aspect = _ax->axis(QCPAxis::atBottom)->range().size() / _ax->axis(QCPAxis::atLeft)->range().size();

    constexpr double bar_length = 0.85;
    constexpr double bar_aspect = 20;
    const QMargins bm = _colour_bar ? _colour_bar->margins() : QMargins();
    const int gap = _colour_bar ? int(std::lround(0.05 * region.width())) : 0;
    // The bar is 0.85 of the axes' height long and 20 times as long as wide, so it takes 0.0425 of
    // that height in width.
    const double bar_width_per_height = _colour_bar ? bar_length / bar_aspect : 0;
    const int bar_extra = _colour_bar ? gap + bm.left() + bm.right() : 0;

    const double free_w = region.width() - m.left() - m.right() - bar_extra;
    const double free_h = region.height() - title_h - m.top() - m.bottom();
    // The largest height that fits both ways. With 1000 by 500 pixels free, an aspect of 3 and a
    // bar, it is min(500, 1000 / 3.0425) = 328.7: the axes become 986 wide and the bar 14,
    // together 1000. The floor of 1 keeps the sizes positive in a tiny window.
    const double h = std::max(1.0, std::min(free_h, free_w / (aspect + bar_width_per_height)));
    const int inner_h = int(std::lround(h));
    const int inner_w = std::max(1, int(std::lround(aspect * h)));
    const int bar_w = std::max(1, int(std::lround(bar_width_per_height * h)));

    const int block_w = m.left() + inner_w + m.right() + (_colour_bar ? bar_extra + bar_w : 0);
    const int block_h = title_h + m.top() + inner_h + m.bottom();
    const int left = region.left() + (region.width() - block_w) / 2;
    const int top = region.top() + (region.height() - block_h) / 2;

    // The title is centred over the axes and may be wider than they are.
    if (_title)
        _title->setOuterRect(QRect(left + m.left() + inner_w / 2 - region.width() / 2, top, region.width(), title_h));
    // Outer rects include the margins. They overwrite what the grid layout assigned, which is why
    // this has to run after each layout pass.
    _ax->setOuterRect(QRect(left, top + title_h, m.left() + inner_w + m.right(), m.top() + inner_h + m.bottom()));
    if (_colour_bar) {
        const int bar_h = int(std::lround(bar_length * inner_h));
        const int bar_x = left + m.left() + inner_w + m.right() + gap + bm.left();
        const int bar_y = top + title_h + m.top() + (inner_h - bar_h) / 2;
        _colour_bar->setOuterRect(
            QRect(bar_x - bm.left(), bar_y - bm.top(), bm.left() + bar_w + bm.right(), bm.top() + bar_h + bm.bottom()));
    }
}

// ---------------------------------------------------------------------------------------------
// CenterTempCanvas

CenterTempCanvas::CenterTempCanvas(QWidget* parent) : QCustomPlot(parent)
{
    setBackground(Qt::white);
    style_axes(axisRect());
    _title = new QCPTextElement(this, QString(), figure_font(10));
    // The default axis rect sits in row 0; the new row pushes it down and leaves the place above
    // it for the title.
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, _title);
    // The constrained layout's padding around what is drawn.
    const int pad = int(std::lround(pixels(4)));
    plotLayout()->setMargins(QMargins(pad, pad, pad, pad));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // No placement function is passed: the grid layout's own positions are kept and only the ticks
    // are settled.
    connect(this, &QCustomPlot::afterLayout, this, [this] { settle_fitted_ticks(*this); });
}

void CenterTempCanvas::plot(const Eigen::ArrayXd& t, const Eigen::ArrayXd& Tc)
{
    QCPAxisRect* ax = axisRect();
    clearPlottables();
    if (t.size() != Tc.size())
        throw core::ValueError("x and y must have same first dimension, but have shapes (" +
                               format_fixed(double(t.size()), 0) + ",) and (" + format_fixed(double(Tc.size()), 0) +
                               ",)");
    double Tc_unit = 1;
    if (t.size() > 0) {
        const auto [lo, hi] = finite_range(Tc.data(), Tc.size());
        Tc_unit = axis_unit(lo, hi);
        // The curve and its limits use temperatures divided by the unit, and _comma receives the
        // same unit below; all three must agree for the labels to be right.
        const Eigen::ArrayXd Tc_coordinates = Tc / Tc_unit;
        QCPGraph* curve = addGraph(ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft));
        curve->setData(QVector<double>(t.begin(), t.end()),
                       QVector<double>(Tc_coordinates.begin(), Tc_coordinates.end()));
        curve->setPen(figure_pen(Qt::red, 1.5));
        set_ranges(ax, auto_limits(t), auto_limits(Tc_coordinates));
    } else {
        set_ranges(ax, QCPRange(0, 1), QCPRange(0, 1));
    }
    set_axis_labels(ax, QStringLiteral("t (s)"), QStringLiteral("T_centar (°C)"));
    _title->setText(QStringLiteral("Temperatura u centru ploče"));
    // style_axes hid the grid, so it is switched on again at each drawing.
    for (QCPAxis* axis : {ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft)}) {
        axis->grid()->setVisible(true);
        axis->grid()->setPen(figure_pen(QColor(0xb0, 0xb0, 0xb0), 0.8, 0.3));
        // Without a pen of its own, the line at zero is drawn like the other grid lines.
        axis->grid()->setZeroLinePen(Qt::NoPen);
    }
    _comma(ax, Tc_unit);
    replot();
}

void CenterTempCanvas::save_png(const QString& path, int dpi) { save_figure(*this, path, dpi); }

QString CenterTempCanvas::title() const { return _title->text(); }

} // namespace tovelin::gui
