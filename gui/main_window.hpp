#pragma once
// The program's one window object: a plain QObject over the loaded form "mainwindow.ui". It checks
// the input with live read-outs, drives a run in a SimulationWorker, shows and exports the result.

#include "core/record.hpp"
#include "core/solver.hpp"
#include "gui/dialogs.hpp"
#include "gui/ui_loader.hpp"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QAction;
class QTimer;

namespace tovelin::gui {

class ContourCanvas;
class CenterTempCanvas;
class SimulationWorker;

// Item i of comboMethod is METHOD_KEYS[i]; item i of each side's box is BC_KEYS[i].
inline constexpr std::array<std::string_view, 3> METHOD_KEYS{"explicit", "crank_nicolson", "implicit"};
inline constexpr std::array<std::string_view, 3> BC_KEYS{"dirichlet", "insulated", "convection"};

// Above this Fourier number Crank–Nicolson damps oscillations slowly: shown as a warning.
inline constexpr double CN_FO_WARN = 1.0;

struct SideWidgets {
    std::string_view side;
    const char* combo;
    const char* T;
    const char* h;
    const char* T_inf;
};

inline constexpr std::array<SideWidgets, 4> BC_WIDGETS{{
    {"top", "comboTopBC", "editTopT", "editTopH", "editTopTf"},
    {"bottom", "comboBotBC", "editBotT", "editBotH", "editBotTf"},
    {"left", "comboLeftBC", "editLeftT", "editLeftH", "editLeftTf"},
    {"right", "comboRightBC", "editRightT", "editRightH", "editRightTf"},
}};

// A bounded numeric field: its validator's range and decimals, and its name in error messages.
struct FieldLimit {
    const char* name;
    double lower;
    double upper;
    int decimals;
    const char* label;
};

inline constexpr std::array<FieldLimit, 22> FIELD_LIMITS{{
    {"editInitT", -500, 5000, 1, "Početna temperatura T₀ (°C)"},
    {"editTopT", -500, 5000, 1, "Gornja granica — T (°C)"},
    {"editTopH", 0, 100000, 1, "Gornja granica — h [W/m²K]"},
    {"editTopTf", -500, 5000, 1, "Gornja granica — T_fluid (°C)"},
    {"editBotT", -500, 5000, 1, "Donja granica — T (°C)"},
    {"editBotH", 0, 100000, 1, "Donja granica — h [W/m²K]"},
    {"editBotTf", -500, 5000, 1, "Donja granica — T_fluid (°C)"},
    {"editLeftT", -500, 5000, 1, "Lijeva granica — T (°C)"},
    {"editLeftH", 0, 100000, 1, "Lijeva granica — h [W/m²K]"},
    {"editLeftTf", -500, 5000, 1, "Lijeva granica — T_fluid (°C)"},
    {"editRightT", -500, 5000, 1, "Desna granica — T (°C)"},
    {"editRightH", 0, 100000, 1, "Desna granica — h [W/m²K]"},
    {"editRightTf", -500, 5000, 1, "Desna granica — T_fluid (°C)"},
    {"editXdim", 0.001, 100, 4, "Dimenzija x (m)"},
    {"editDx", 0.0001, 10, 4, "Korak mreže dx (m)"},
    {"editYdim", 0.001, 100, 4, "Dimenzija y (m)"},
    {"editDy", 0.0001, 10, 4, "Korak mreže dy (m)"},
    {"editDt", 0.0001, 100, 4, "Vremenski korak dt (s)"},
    {"editTotalTime", 0.1, 100000, 1, "Ukupno vrijeme t (s)"},
    {"editRho", 0.001, 30000, 4, "Gustina ρ (kg/m³)"},
    {"editCp", 1, 100000, 2, "Specifična toplota cₚ (J/kgK)"},
    {"editK", 0.0001, 5000, 5, "Toplotna provodljivost k (W/mK)"},
}};

// The form's objects that the window binds: the bounded fields first, in their order.
inline constexpr std::array<std::string_view, 43> WIDGET_NAMES{
    "editInitT",       "editTopT",       "editTopH",      "editTopTf",       "editBotT",      "editBotH",
    "editBotTf",       "editLeftT",      "editLeftH",     "editLeftTf",      "editRightT",    "editRightH",
    "editRightTf",     "editXdim",       "editDx",        "editYdim",        "editDy",        "editDt",
    "editTotalTime",   "editRho",        "editCp",        "editK",           "editConvergence", "editAlpha",
    "comboMethod",     "comboMaterial",  "comboTopBC",    "comboBotBC",      "comboLeftBC",   "comboRightBC",
    "labelFoInfo",     "labelStatus",    "labelCrosshair", "chkShowMesh",    "progressBar",   "btnStart",
    "btnStop",         "btnExport",      "layoutContour", "layoutCenter",    "actionExport",  "actionIzlaz",
    "actionOProgramu",
};

static_assert([] {
    for (std::size_t i = 0; i < FIELD_LIMITS.size(); ++i)
        if (WIDGET_NAMES[i] != FIELD_LIMITS[i].name)
            return false;
    return true;
}(), "the bounded fields lead WIDGET_NAMES, in their order");

// WIDGET_NAMES as Qt texts, in their order.
QStringList widget_names();

// Sets the dynamic property "state" ("ok", "bad", "warn") and repolishes, only when it changes.
void _set_state(QWidget* widget, const char* value);

// The number rule of the input fields: blanks trimmed, commas read as points, then a decimal
// number (sign, exponent, single underscores between digits, inf and nan allowed). None on failure.
std::optional<double> _parse_number(const QString& text);

// The field's number, or `fallback` when its text is no number.
double _num(const QLineEdit* widget, double fallback = 0.0);

class MainWindow : public QObject {
    Q_OBJECT
public:
    // Loads and binds the form and brings it into its initial state; every error passes on.
    explicit MainWindow(std::unique_ptr<Dialogs> dialogs = std::make_unique<Dialogs>());
    ~MainWindow() override;

    void show();
    bool eventFilter(QObject* obj, QEvent* event) override;
    bool _is_running() const;
    void shutdown();

    // Input side.
    std::optional<std::string> _field_error(const char* name) const;
    void _mark_field(const char* name);
    void _on_bc_type_changed(std::string_view side);
    void update_material();
    core::Record _material() const;
    void _update_alpha();
    core::Record collect_params() const;
    void _update_fourier();
    void _reserve_stability_height();
    void _on_params_changed();
    void _refresh_mesh_preview();
    void _plot_result();
    void _on_mesh_toggle(bool checked);
    std::vector<std::string> _validate_inputs();

    // Run side.
    void start_simulation();
    void stop_simulation();
    void on_progress(const core::StepReport& info);
    void on_snapshot(const core::Snapshot& snapshot);
    void on_completed(const core::FinalResult& final_result);
    void _update_crosshair(double x, double y, double T_val);
    // Makes `run_worker` the worker of a new run, takes the run's end time from its state, connects
    // its signals and starts it.
    void _start_worker(std::unique_ptr<SimulationWorker> run_worker);

    // Export.
    void export_results();

    // A bounded field (a name of FIELD_LIMITS) or editConvergence.
    QLineEdit* field(const char* name) const;

    std::unique_ptr<QWidget> window;
    FormBindings form;

    QLineEdit* editConvergence = nullptr;
    QLineEdit* editAlpha = nullptr;
    QComboBox* comboMethod = nullptr;
    QComboBox* comboMaterial = nullptr;
    QLabel* labelFoInfo = nullptr;
    QLabel* labelStatus = nullptr;
    QLabel* labelCrosshair = nullptr;
    QCheckBox* chkShowMesh = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnExport = nullptr;
    QLayout* layoutContour = nullptr;
    QLayout* layoutCenter = nullptr;
    QAction* actionExport = nullptr;
    QAction* actionIzlaz = nullptr;
    QAction* actionOProgramu = nullptr;

    ContourCanvas* canvas_contour = nullptr;
    CenterTempCanvas* canvas_center = nullptr;

    std::unique_ptr<SimulationWorker> worker;
    // The end time of the worker's run, from the parameter set its state was built from: the bar
    // follows it, whatever the total-time field reads while the run goes on. None before a run.
    double _run_t_end = std::numeric_limits<double>::quiet_NaN();
    // The snapshot or final result shown last; a FinalResult when the run has ended.
    std::shared_ptr<const core::Snapshot> result;
    std::optional<QString> _last_output;
    QTimer* _param_timer = nullptr;

private:
    void _connect_signals();
    // A worker thread that ended without its final result leaves the window ready for a new run.
    void _on_worker_finished(unsigned run);
    // Runs a handler so that no error crosses the event loop: it is logged and shown instead.
    template <class Handler>
    void _guarded(Handler&& handler) noexcept;
    void _report_handler_error(std::exception_ptr error) noexcept;

    std::unique_ptr<Dialogs> _dialogs;
    unsigned _run = 0;            // numbers the runs, so that a late signal of an old worker is ignored
    bool _run_completed = true;  // whether the current run's worker delivered its final result
};

template <class Handler>
void MainWindow::_guarded(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        _report_handler_error(std::current_exception());
    }
}

} // namespace tovelin::gui
