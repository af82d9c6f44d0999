// Drawing a temperature field on a 700 x 600 canvas: the full plot_field (filled contours,
// isolines, colour bar, repaint), its contouring parts alone, a pointer move, and the PNG export.
// Compare with anchors' ref_plot.py on the same machine.

#include "gui/canvases.hpp"
#include "gui/contouring.hpp"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

using namespace tovelin::gui;

namespace {

// T holds one row per y node and one column per x node, so T(j, i) is the value at (x[i], y[j])
// and its shape is ny x nx.
struct Plate {
    Eigen::ArrayXd x, y;
    Field T;
};

// The smooth field of the Python reference: nx x ny nodes over lx x ly.
Plate plate(Eigen::Index nx, Eigen::Index ny, double lx, double ly)
{
    Plate p{Eigen::ArrayXd::LinSpaced(nx, 0, lx), Eigen::ArrayXd::LinSpaced(ny, 0, ly), Field(ny, nx)};
    constexpr double pi = std::numbers::pi;
    for (Eigen::Index j = 0; j < ny; ++j)
        for (Eigen::Index i = 0; i < nx; ++i)
            p.T(j, i) = 75 + 50 * std::sin(2 * pi * p.x[i] / lx) * std::sin(pi * p.y[j] / ly) +
                        25 * std::cos(pi * p.x[i] / lx) * std::cos(2 * pi * p.y[j] / ly);
    return p;
}

// The benchmark argument selects a grid and is not a size: 51 gives 51 x 51 nodes over 0.5 x 0.5,
// and any other value, such as the registered 1000, gives 1000 x 500 nodes over 1.0 x 0.5.
Plate grid_for(const benchmark::State& state)
{
    return state.range(0) == 51 ? plate(51, 51, 0.5, 0.5) : plate(1000, 500, 1.0, 0.5);
}

void BM_PlotField(benchmark::State& state)
{
    const Plate p = grid_for(state);
    ContourCanvas canvas;
    canvas.resize(700, 600);
    canvas.show();
    for (auto _ : state) {
        canvas.plot_field(p.x, p.y, p.T, 1.0, false);
        QApplication::processEvents(); // the widget shows the new figure
    }
}
// Wall time is reported because CPU time, by default, covers only the benchmark's own thread and
// would miss work done on others.
BENCHMARK(BM_PlotField)->Arg(51)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Isolines(benchmark::State& state)
{
    const Plate p = grid_for(state);
    const std::vector<double> levels = contour_levels(p.T.minCoeff(), p.T.maxCoeff(), 20);
    std::vector<Segment> segments;
    for (auto _ : state) {
        isolines(p.x, p.y, p.T, levels, segments);
        benchmark::DoNotOptimize(segments.data());
    }
    // Read after the timed loop, so the counter describes the vector as the last call left it.
    state.counters["segments"] = double(segments.size());
}
BENCHMARK(BM_Isolines)->Arg(51)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_BandedRaster(benchmark::State& state)
{
    const Plate p = grid_for(state);
    const std::vector<double> levels = contour_levels(p.T.minCoeff(), p.T.maxCoeff(), 20);
    const std::vector<Argb> colours = band_colours(levels);
    // The buffer size, the width and height passed below and the row stride of 560 describe the
    // same image and must change together.
    std::vector<Argb> pixels(560 * 280);
    for (auto _ : state) {
        fill_banded_raster(p.x, p.y, p.T, levels, colours, 560, 280, pixels.data(), 560);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_BandedRaster)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PointerMove(benchmark::State& state)
{
    const Plate p = grid_for(state);
    ContourCanvas canvas;
    canvas.resize(700, 600);
    canvas.show();
    canvas.plot_field(p.x, p.y, p.T, 1.0, false);
    QApplication::processEvents();
    const QRectF box = canvas.axes()->rect();
    int k = 0;
    for (auto _ : state) {
        // The factor runs from 1 to 97 out of 99, so the pointer stays inside the axes and each
        // move lands on a new spot: k = 96 gives 97/99 of the width, k = 97 starts again at 1/99.
        const QPointF at(box.left() + (k % 97 + 1) * box.width() / 99, box.center().y());
        ++k;
        QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
        QApplication::processEvents(); // the deferred repaint
    }
}
BENCHMARK(BM_PointerMove)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SavePng(benchmark::State& state)
{
    const Plate p = grid_for(state);
    ContourCanvas canvas;
    canvas.resize(700, 600);
    canvas.plot_field(p.x, p.y, p.T, 1.0, false);
    // The directory must outlive the loop, since its destructor deletes it together with the
    // image; each iteration writes to the same path.
    QTemporaryDir dir;
    const QString path = dir.filePath("field.png");
    for (auto _ : state)
        canvas.save_png(path, 150);
}
BENCHMARK(BM_SavePng)->Arg(51)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is constructed, so it has to be set first. A value
    // already in the environment is kept, which allows a run on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a live QApplication, so it is created before the benchmarks run; it also
    // removes the Qt options from argv before the benchmark library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
