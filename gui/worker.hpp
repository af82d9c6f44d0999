#pragma once
// One simulation run in a background thread: self-timing chunks of steps, progress after every chunk,
// throttled snapshots under a consume hand-shake, one final result.

#include "core/solver.hpp"

#include <QMetaType>
#include <QThread>

#include <atomic>
#include <functional>

Q_DECLARE_METATYPE(tovelin::core::StepReport)
Q_DECLARE_METATYPE(tovelin::core::Snapshot)
Q_DECLARE_METATYPE(tovelin::core::FinalResult)

namespace tovelin::gui {

// Wall-clock time that one chunk of steps should take.
inline constexpr double TARGET_CHUNK_SECONDS = 0.05;
// Wall-clock time that must have passed, strictly more, between two snapshots.
inline constexpr double SNAPSHOT_INTERVAL = 0.25;

class SimulationWorker : public QThread {
    Q_OBJECT

public:
    // A monotonic clock in seconds; replaceable so that tests control time.
    using Clock = std::function<double()>;

    explicit SimulationWorker(core::SolverState&& state, QObject* parent = nullptr);
    SimulationWorker(core::SolverState&& state, Clock clock, QObject* parent = nullptr);

    bool stop_requested() const;
    void request_stop();
    void snapshot_consumed();
    // The run's solver state; read it only while the thread does not run. Empty once the thread
    // body has ended: released just before `completed` (the final result is an independent copy),
    // or after the error that ended the thread body.
    const core::SolverState& state() const;

signals:
    void progress(tovelin::core::StepReport report);
    void snapshot_ready(tovelin::core::Snapshot result);
    void completed(tovelin::core::FinalResult result);

protected:
    void run() override;

private:
    void run_simulation();

    core::SolverState _state;
    Clock _clock;
    std::atomic<bool> _stop_requested{false};
    std::atomic<bool> _snapshot_pending{false};
};

} // namespace tovelin::gui
