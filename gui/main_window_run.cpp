// MainWindow: one run's life cycle, from Start through the worker's reports to its outcome.

#include "gui/main_window.hpp"

#include "core/numfmt.hpp"
#include "gui/canvases.hpp"
#include "gui/worker.hpp"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovelin::gui {

namespace {

// A number of a status text: fixed or exponent form, with the decimal comma.
std::string comma_fixed(double value, int decimals)
{
    return core::with_decimal_comma(core::format_fixed(value, decimals));
}

std::string comma_exponent(double value, int decimals)
{
    return core::with_decimal_comma(core::format_exponent(value, decimals));
}

// The application's wait cursor for as long as it lives, restored on every way out, errors included.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would call restore a second time for one set and could take away a cursor that
    // someone else put up.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The line break goes in front of every entry but the first, so "a" and "b" give "• a\n• b" with
// no trailing break, and an empty list gives an empty text.
QString bullet_list(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "• " : "\n• ") + line;
    return QString::fromStdString(text);
}

} // namespace

void MainWindow::start_simulation()
{
    if (_is_running())
        return;
    const std::vector<std::string> errors = _validate_inputs();
    if (!errors.empty()) {
        _dialogs->warning(window.get(), QStringLiteral("Neispravan unos"),
                          QStringLiteral("Simulacija nije pokrenuta. Ispravite sljedeće:\n\n") + bullet_list(errors));
        return;
    }

    const core::Record params = collect_params();
    const core::StabilityReport s = core::stability(params);
    // An unstable step is a warning, not an error: only the answer No ends the start here.
    if (!s.stable) {
        const std::string text = "Fourierov broj Fo = " + core::format_fixed(s.Fo, 4)
                                 + " > 0,5.\nEksplicitna šema će biti nestabilna (najveći stabilan dt = "
                                 + core::format_general(s.dt_max_explicit, 4) + " s).\nNastaviti?";
        if (_dialogs->question(window.get(), QStringLiteral("Upozorenje"), QString::fromStdString(text))
            == QMessageBox::No)
            return;
    }

    // Building the state (the theta system's factorisation) blocks the window for seconds on a large
    // grid. Until the worker runs, or an error leaves here before any box shows it, the cursor says so.
    const WaitCursor busy;
    {
        // Unchecking would otherwise emit the box's signals and run whatever is connected to them.
        // The inner scope lifts the block at once, so later clicks work as usual.
        const QSignalBlocker blocker(chkShowMesh);
        chkShowMesh->setChecked(false);
    }
    // If this throws, the buttons have not been switched yet and Start stays usable.
    core::SolverState state = core::init_state(params);
    // The starting field is copied out for display before the state is moved into the worker
    // below; after that move the local state must not be read.
    result = std::make_shared<const core::Snapshot>(core::snapshot(state));
    _plot_result();
    progressBar->setValue(0);
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    labelStatus->setText(QStringLiteral("Simulacija u toku..."));

    _start_worker(std::make_unique<SimulationWorker>(std::move(state)));
}

void MainWindow::_start_worker(std::unique_ptr<SimulationWorker> run_worker)
{
    // Read before the thread starts: from then on only the worker touches its state.
    _run_t_end = run_worker->state().params->at("t_end").get<double>();
    // This gives up the previous worker. A QThread must not be destroyed while its thread runs, so
    // no run may be active when this is called.
    worker = std::move(run_worker);
    // The number identifies this run in the finished handler, which captures it by value.
    const unsigned run = ++_run;
    _run_completed = false;
    // All connections are made before the thread starts, so no early report is lost. With the
    // window as context object, signals emitted in the worker's thread are queued and handled in
    // the window's thread.
    connect(worker.get(), &SimulationWorker::progress, this,
            [this](const core::StepReport& info) { _guarded([&] { on_progress(info); }); });
    connect(worker.get(), &SimulationWorker::snapshot_ready, this,
            [this](const core::Snapshot& snapshot) { _guarded([&] { on_snapshot(snapshot); }); });
    connect(worker.get(), &SimulationWorker::completed, this,
            [this](const core::FinalResult& final_result) { _guarded([&] { on_completed(final_result); }); });
    connect(worker.get(), &QThread::finished, this, [this, run] { _guarded([&] { _on_worker_finished(run); }); });
    worker->start();
}

void MainWindow::stop_simulation()
{
    if (!_is_running())
        return;
    // This only asks. Start stays disabled until the end of the run is reported, through
    // on_completed or _on_worker_finished.
    worker->request_stop();
    btnStop->setEnabled(false);
    labelStatus->setText(QStringLiteral("Zaustavljanje..."));
}

void MainWindow::on_progress(const core::StepReport& info)
{
    // Reports already queued when the stop was requested still arrive; they must not overwrite the
    // stopping message.
    if (!worker || worker->stop_requested())
        return;
    // A value that is no percentage leaves the bar as it is.
    const double percent = std::trunc((100.0 * info.time) / _run_t_end);
    // Time 2.5 of 10 gives 25, and 99.9 percent is cut to 99. A zero end time gives NaN or
    // infinity, which has no valid conversion to int; clamping keeps the cast in range as well.
    if (std::isfinite(percent))
        progressBar->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
    labelStatus->setText(QString::fromStdString("t = " + comma_fixed(info.time, 2) + " s  |  T_centar = "
                                                + comma_fixed(info.T_center, 2) + " °C  |  max|∂T/∂t| = "
                                                + comma_exponent(info.rate, 2) + " K/s"));
}

void MainWindow::on_snapshot(const core::Snapshot& snapshot)
{
    // A new object replaces the old one, so anyone still holding the previous pointer keeps
    // unchanged data.
    result = std::make_shared<const core::Snapshot>(snapshot);
    _plot_result();
    // The acknowledgement comes after the plotting, so it also covers the time spent drawing.
    if (worker)
        worker->snapshot_consumed();
}

void MainWindow::on_completed(const core::FinalResult& final_result)
{
    result = std::make_shared<const core::FinalResult>(final_result);
    // Set before the thread's finished signal is handled, so that _on_worker_finished leaves this
    // outcome alone.
    _run_completed = true;
    // The result can arrive while the thread is still winding down. Waiting here means Start is
    // enabled only once the thread has ended.
    worker->wait();
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);

    const core::StepReport& info = final_result.info;
    // A missing flag counts as not stopped.
    const bool stopped = final_result.stopped.value_or(false);
    const auto& history = final_result.history_Tc;
    // An empty history yields NaN for the text instead of an index before the first element.
    const double last_Tc = history.size() > 0 ? history[history.size() - 1] : std::numeric_limits<double>::quiet_NaN();
    const std::string tail = "  |  T_centar = " + comma_fixed(last_Tc, 2) + " °C  |  t = "
                             + comma_fixed(final_result.time, 2) + " s";
    std::string outcome;
    // The order decides when several flags are set: divergence outranks a stop, and a stop
    // outranks convergence. The divergence text leaves out the temperature and time.
    if (info.diverged)
        outcome = "Simulacija divergirala (NaN/overflow). Smanjite dt ili izaberite implicitnu metodu.";
    else if (stopped)
        outcome = "Zaustavljeno." + tail;
    else if (info.converged)
        outcome = "Stacionarno stanje." + tail;
    else
        outcome = "Završeno (max|∂T/∂t| = " + comma_exponent(info.rate, 1) + " K/s)." + tail;

    // A run that reaches steady state at 40 percent of its end time still fills the bar; a stopped
    // or diverged one leaves it where it was.
    if (!stopped && !info.diverged)
        progressBar->setValue(100);
    labelStatus->setText(QString::fromStdString(outcome));
    // After divergence the last plot stays on screen, although result already holds the final
    // data.
    if (!info.diverged)
        _plot_result();
}

void MainWindow::_on_worker_finished(unsigned run)
{
    // The signal comes at the end of every thread. If run 3 reports late, after run 4 has begun, 3
    // differs from 4 and the new run's buttons and status stay untouched.
    if (run != _run || _run_completed)
        return;
    // The worker's thread ended inside the solver; its error went to the error log.
    _run_completed = true;
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
    labelStatus->setText(QStringLiteral("Simulacija prekinuta zbog greške u proračunu (vidi Tovelin_greske.log)."));
}

void MainWindow::_update_crosshair(double x, double y, double T_val)
{
    // Five decimals of a metre resolve a hundredth of a millimetre: 0.0125 is shown as 0,01250.
    labelCrosshair->setText(QString::fromStdString("  x = " + comma_fixed(x, 5) + " m   y = " + comma_fixed(y, 5)
                                                   + " m   T = " + comma_fixed(T_val, 2) + " °C"));
}

} // namespace tovelin::gui
