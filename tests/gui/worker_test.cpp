#include "gui/worker.hpp"

#include "core/solver.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace tovelin::core;
using tovelin::gui::SimulationWorker;

namespace {

// An explicit run on a 6 x 6 grid that lasts exactly `steps` steps: far from steady state throughout.
SolverState state_of(long long steps)
{
    Record params = default_params();
    params["method"] = "explicit";
    params["dx"] = 0.1;
    params["dy"] = 0.1;
    params["dt"] = 0.001;
    params["t_end"] = static_cast<double>(steps) * 0.001;
    return init_state(params);
}

// Clocks run in the worker thread only.
SimulationWorker::Clock ticking_clock(double tick)
{
    auto now = std::make_shared<double>(-tick);
    return [now, tick] { return *now += tick; };
}

SimulationWorker::Clock frozen_clock()
{
    return [] { return 0.0; };
}

void wait_until(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

bool same(double a, double b)
{
    return std::isnan(a) ? std::isnan(b) : a == b;
}

void expect_same_report(const StepReport& actual, const StepReport& expected)
{
    EXPECT_TRUE(same(actual.time, expected.time)) << actual.time << " vs " << expected.time;
    EXPECT_EQ(actual.step, expected.step);
    EXPECT_TRUE(same(actual.rate, expected.rate)) << actual.rate << " vs " << expected.rate;
    EXPECT_TRUE(same(actual.T_center, expected.T_center)) << actual.T_center << " vs " << expected.T_center;
    EXPECT_EQ(actual.finished, expected.finished);
    EXPECT_EQ(actual.converged, expected.converged);
    EXPECT_EQ(actual.diverged, expected.diverged);
}

struct Signal {
    char kind; // 'p'rogress, 's'napshot, 'c'ompleted
    long long step;
    bool operator==(const Signal&) const = default;
};

// What the GUI thread received, in the order it arrived.
struct Received {
    std::vector<Signal> order;
    std::vector<StepReport> progress;
    std::vector<Snapshot> snapshots;
    std::optional<FinalResult> completed;
    bool all_in_gui_thread = true;
};

// Starts the worker and runs the GUI thread's event loop until the thread has ended.
// `on_snapshot` plays the window's part after drawing; without it no snapshot is ever consumed.
Received run_worker(SimulationWorker& worker, const std::function<void()>& on_snapshot = {})
{
    Received got;
    QObject receiver; // lives in the GUI thread, so every emission is queued to it
    const auto note = [&got](char kind, long long step) {
        got.order.push_back({kind, step});
        got.all_in_gui_thread = got.all_in_gui_thread && QThread::currentThread() == qApp->thread();
    };
    QObject::connect(&worker, &SimulationWorker::progress, &receiver, [&](const StepReport& report) {
        note('p', report.step);
        got.progress.push_back(report);
    }, Qt::QueuedConnection);
    QObject::connect(&worker, &SimulationWorker::snapshot_ready, &receiver, [&](const Snapshot& result) {
        note('s', result.step);
        got.snapshots.push_back(result);
        if (on_snapshot)
            on_snapshot();
    }, Qt::QueuedConnection);
    QObject::connect(&worker, &SimulationWorker::completed, &receiver, [&](const FinalResult& result) {
        note('c', result.step);
        got.completed = result;
    }, Qt::QueuedConnection);

    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    worker.start();
    loop.exec();
    worker.wait();
    return got;
}

std::vector<long long> chunk_sizes(const std::vector<StepReport>& reports)
{
    std::vector<long long> sizes;
    long long before = 0;
    for (const auto& report : reports) {
        sizes.push_back(report.step - before);
        before = report.step;
    }
    return sizes;
}

} // namespace

TEST(SimulationWorker, StopBeforeTheFirstPassRunsNoStep)
{
    SolverState state = state_of(100);
    const Snapshot initial = snapshot(state);
    SimulationWorker worker(std::move(state), ticking_clock(1.0));
    worker.request_stop();
    const Received got = run_worker(worker);

    EXPECT_TRUE(worker.stop_requested());
    EXPECT_TRUE(got.progress.empty());
    EXPECT_TRUE(got.snapshots.empty());
    ASSERT_TRUE(got.completed);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    expect_same_report(got.completed->info, StepReport{0.0, 0, nan, nan, false, false, false});
    EXPECT_EQ(got.completed->stopped, std::optional<bool>(true));
    EXPECT_EQ(got.completed->step, 0);
    EXPECT_TRUE((got.completed->T == initial.T).all());
    EXPECT_EQ(got.completed->history_t.size(), 1);
}

TEST(SimulationWorker, RunEndingInTheFirstChunkSendsOneProgressAndNoSnapshot)
{
    // Every clock reading is a second later, so a snapshot would be due if the finished pass offered one.
    SimulationWorker worker(state_of(7), ticking_clock(1.0));
    const Received got = run_worker(worker);

    ASSERT_EQ(got.progress.size(), 1u);
    EXPECT_TRUE(got.progress[0].finished);
    EXPECT_EQ(got.progress[0].step, 7);
    EXPECT_TRUE(got.snapshots.empty());
    ASSERT_TRUE(got.completed);
    EXPECT_EQ(got.completed->stopped, std::optional<bool>(false));
    EXPECT_EQ(got.completed->step, 7);
    expect_same_report(got.completed->info, got.progress[0]);
}

TEST(SimulationWorker, FastChunksDoubleUpToTheLargestChunk)
{
    // A frozen clock makes every chunk count as 1e-4 s; the run is 10 + 20 + ... + 10240 + 2 * 20000 steps.
    SimulationWorker worker(state_of(60470), frozen_clock());
    const Received got = run_worker(worker);

    const std::vector<long long> expected{10, 20, 40, 80, 160, 320, 640, 1280, 2560, 5120, 10240, 20000, 20000};
    EXPECT_EQ(chunk_sizes(got.progress), expected);
    EXPECT_TRUE(got.snapshots.empty()); // no time passed at all
    ASSERT_TRUE(got.completed);
    EXPECT_TRUE(got.completed->info.finished);
    expect_same_report(got.completed->info, got.progress.back());
}

TEST(SimulationWorker, SlowChunksShrinkToOneStepAndAPendingSnapshotBlocksTheNext)
{
    // Every chunk takes a second, so a snapshot is due at every pass; none is ever consumed.
    SimulationWorker worker(state_of(15), ticking_clock(1.0));
    const Received got = run_worker(worker);

    EXPECT_EQ(chunk_sizes(got.progress), (std::vector<long long>{10, 1, 1, 1, 1, 1}));
    ASSERT_EQ(got.snapshots.size(), 1u);
    EXPECT_EQ(got.snapshots[0].step, 10);
    ASSERT_TRUE(got.completed);
    EXPECT_EQ(got.completed->step, 15);
}

TEST(SimulationWorker, SnapshotNeedsMoreThanTheIntervalSinceThePreviousEmission)
{
    // The clock's readings in the order the worker takes them: the start, then per pass the chunk's
    // start and end and, while no snapshot is pending, the interval test and after an emission one more.
    const std::vector<double> readings{
        0.0,                   // start
        0.0, 0.0, 0.25,        // pass 1: exactly the interval since the start, no snapshot
        0.25, 0.25, 0.3,       // pass 2: more than the interval, snapshot ...
        0.5,                   //         ... and its time, read after the emission
        0.5, 0.5, 0.75,        // pass 3: exactly the interval since that emission, no snapshot
        0.75, 0.75, 0.8, 1.0,  // pass 4: snapshot
        1.0, 1.0,              // pass 5: finishes, no interval test
    };
    std::size_t reads = 0;
    std::atomic<bool> drawing{false};
    // Each reading waits while the GUI thread still draws a snapshot, so the consume lands in a known pass.
    const auto clock = [&] {
        wait_until([&] { return !drawing.load(); });
        const double now = readings[std::min(reads, readings.size() - 1)];
        ++reads;
        return now;
    };
    SimulationWorker worker(state_of(310), clock);
    QObject::connect(&worker, &SimulationWorker::snapshot_ready, &worker, [&] { drawing = true; },
                     Qt::DirectConnection);
    const Received got = run_worker(worker, [&] {
        worker.snapshot_consumed();
        drawing = false;
    });

    EXPECT_EQ(reads, readings.size());
    EXPECT_EQ(chunk_sizes(got.progress), (std::vector<long long>{10, 20, 40, 80, 160}));
    ASSERT_EQ(got.snapshots.size(), 2u);
    EXPECT_EQ(got.snapshots[0].step, 30);
    EXPECT_EQ(got.snapshots[1].step, 150);
    ASSERT_TRUE(got.completed);
    EXPECT_EQ(got.completed->stopped, std::optional<bool>(false));
}

TEST(SimulationWorker, StopDuringAChunkTakesEffectAfterIt)
{
    const struct {
        long long steps;
        bool finishes; // the stopped chunk is also the run's last
    } cases[] = {{1000, false}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        std::atomic<bool> in_chunk{false};
        std::atomic<bool> go_on{false};
        int reads = 0;
        const auto clock = [&] {
            if (++reads == 2) { // the first chunk's start
                in_chunk = true;
                wait_until([&] { return go_on.load(); });
            }
            return 0.0;
        };
        SimulationWorker worker(state_of(c.steps), clock);
        // Runs in the GUI thread once its event loop turns, while the worker waits inside its first chunk.
        QTimer::singleShot(0, [&] {
            wait_until([&] { return in_chunk.load(); });
            worker.request_stop();
            go_on = true;
        });
        const Received got = run_worker(worker);

        ASSERT_EQ(got.progress.size(), 1u);
        EXPECT_EQ(got.progress[0].step, c.finishes ? 5 : 10);
        EXPECT_EQ(got.progress[0].finished, c.finishes);
        ASSERT_TRUE(got.completed);
        EXPECT_EQ(got.completed->stopped, std::optional<bool>(true));
        expect_same_report(got.completed->info, got.progress[0]);
    }
}

TEST(SimulationWorker, SignalsArriveInTheGuiThreadInEmissionOrder)
{
    SimulationWorker worker(state_of(40), ticking_clock(1.0));
    std::vector<Signal> emitted; // written by the worker thread, read after wait()
    QObject::connect(&worker, &SimulationWorker::progress, &worker,
                     [&](const StepReport& report) { emitted.push_back({'p', report.step}); }, Qt::DirectConnection);
    QObject::connect(&worker, &SimulationWorker::snapshot_ready, &worker,
                     [&](const Snapshot& result) { emitted.push_back({'s', result.step}); }, Qt::DirectConnection);
    QObject::connect(&worker, &SimulationWorker::completed, &worker,
                     [&](const FinalResult& result) { emitted.push_back({'c', result.step}); },
                     Qt::DirectConnection);
    const Received got = run_worker(worker, [&] { worker.snapshot_consumed(); });

    EXPECT_TRUE(got.all_in_gui_thread);
    EXPECT_EQ(got.order, emitted);
    ASSERT_FALSE(got.order.empty());
    EXPECT_EQ(got.order.back(), (Signal{'c', 40}));
    EXPECT_FALSE(got.snapshots.empty());
}

TEST(SimulationWorker, AnErrorEndsTheThreadWithoutCompletedAndIsReported)
{
    int reads = 0;
    const auto clock = [&] {
        if (++reads == 5) // the second chunk's start
            throw std::runtime_error("clock lost");
        return 0.0;
    };
    SimulationWorker worker(state_of(1000), clock);
    std::ostringstream log;
    auto* const previous = std::cerr.rdbuf(log.rdbuf());
    const Received got = run_worker(worker);
    std::cerr.rdbuf(previous);

    EXPECT_TRUE(worker.isFinished());
    EXPECT_EQ(got.progress.size(), 1u); // what went out before the error still arrives
    EXPECT_FALSE(got.completed);
    EXPECT_NE(log.str().find("std::runtime_error: clock lost"), std::string::npos) << log.str();
}

TEST(SimulationWorker, HoldsNoSolverStateOnceItsThreadHasEnded)
{
    const auto expect_released = [](const SolverState& state) {
        EXPECT_EQ(state.T.size(), 0);
        EXPECT_EQ(state.x.size(), 0);
        EXPECT_FALSE(state._lu);
        EXPECT_FALSE(state.B_);
        EXPECT_FALSE(state._bc_rhs);
        EXPECT_FALSE(state.params);
        EXPECT_TRUE(state.history_t.empty());
    };
    Record params = default_params();
    params["t_end"] = 0.05;
    SimulationWorker finished(init_state(params), frozen_clock());
    ASSERT_TRUE(finished.state()._lu);
    const Received got = run_worker(finished);
    ASSERT_TRUE(got.completed);
    expect_released(finished.state());
    // The final result is whole without it.
    EXPECT_EQ(got.completed->T.rows(), 51);
    EXPECT_EQ(got.completed->step, 5);
    ASSERT_TRUE(got.completed->params);
    EXPECT_EQ((*got.completed->params)["t_end"], 0.05);

    int reads = 0;
    SimulationWorker failed(init_state(params), [&reads]() -> double {
        if (++reads == 3)
            throw std::runtime_error("clock lost");
        return 0.0;
    });
    std::ostringstream log;
    auto* const previous = std::cerr.rdbuf(log.rdbuf());
    EXPECT_FALSE(run_worker(failed).completed);
    std::cerr.rdbuf(previous);
    expect_released(failed.state());
}
