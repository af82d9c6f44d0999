#include "gui/worker.hpp"

#include "gui/error_report.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace tovelin::gui {

namespace {

constexpr long long first_chunk = 10;
constexpr long long smallest_chunk = 1;
constexpr long long largest_chunk = 20000;
constexpr double largest_growth = 2.0;
constexpr double shortest_chunk_seconds = 1e-4;

double steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Scales the chunk towards TARGET_CHUNK_SECONDS: at most doubled, never outside 1..20000.
long long next_chunk(long long chunk, double elapsed)
{
    const double factor = std::min(largest_growth, TARGET_CHUNK_SECONDS / elapsed);
    const double scaled = std::trunc(static_cast<double>(chunk) * factor);
    return std::max(smallest_chunk, static_cast<long long>(std::min(static_cast<double>(largest_chunk), scaled)));
}

void register_signal_types()
{
    static const bool registered = [] {
        qRegisterMetaType<core::StepReport>();
        qRegisterMetaType<core::Snapshot>();
        qRegisterMetaType<core::FinalResult>();
        return true;
    }();
    (void)registered;
}

} // namespace

SimulationWorker::SimulationWorker(core::SolverState&& state, QObject* parent)
    : SimulationWorker(std::move(state), steady_seconds, parent)
{
}

SimulationWorker::SimulationWorker(core::SolverState&& state, Clock clock, QObject* parent)
    : QThread(parent), _state(std::move(state)), _clock(std::move(clock))
{
    register_signal_types();
}

bool SimulationWorker::stop_requested() const
{
    return _stop_requested.load();
}

void SimulationWorker::request_stop()
{
    _stop_requested.store(true);
}

void SimulationWorker::snapshot_consumed()
{
    _snapshot_pending.store(false);
}

const core::SolverState& SimulationWorker::state() const
{
    return _state;
}

void SimulationWorker::run()
{
    // An error ends the run without `completed`; caught here only so that it cannot std::terminate the process.
    try {
        run_simulation();
    } catch (...) {
        report_current_exception("The simulation thread ended by an error");
        _state = core::SolverState(); // the run is over all the same
    }
}

void SimulationWorker::run_simulation()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    core::StepReport report{_state.time, _state.step, nan, nan, false, false, false};
    long long chunk = first_chunk;
    double last_snapshot = _clock();

    while (!_stop_requested.load()) {
        const double t0 = _clock();
        report = core::advance(_state, chunk);
        const double elapsed = std::max(_clock() - t0, shortest_chunk_seconds);
        chunk = next_chunk(chunk, elapsed);
        emit progress(report);
        if (report.finished)
            break;
        if (!_snapshot_pending.load() && _clock() - last_snapshot > SNAPSHOT_INTERVAL) {
            _snapshot_pending.store(true);
            emit snapshot_ready(core::snapshot(_state));
            last_snapshot = _clock();
        }
    }

    core::FinalResult result{core::snapshot(_state), report, std::nullopt};
    result.stopped = _stop_requested.load();
    // The result is an independent copy, so the field and the factors go now, in this thread: the
    // window keeps this worker until the next run and waits for its thread right after `completed`.
    _state = core::SolverState();
    emit completed(result);
}

} // namespace tovelin::gui
