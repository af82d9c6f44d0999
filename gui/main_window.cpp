// MainWindow: construction, signal wiring, close and shutdown.

#include "gui/main_window.hpp"

#include "core/errors.hpp"
#include "core/version.hpp"
#include "gui/about_dialog.hpp"
#include "gui/canvases.hpp"
#include "gui/error_report.hpp"
#include "gui/validators.hpp"
#include "gui/worker.hpp"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <iostream>

namespace tovelin::gui {

QStringList widget_names()
{
    QStringList names;
    for (const std::string_view name : WIDGET_NAMES)
        names << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    return names;
}

// The steps depend on their order: children are bound before they are looked up, canvases and the
// timer exist before signals are connected, and the handlers that set the initial state run last.
// An error anywhere leaves the constructor, so no half-built window remains.
MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs)
    : QObject(nullptr), _dialogs(std::move(dialogs))
{
    window.reset(load_ui(QStringLiteral("mainwindow.ui")));
    window->setWindowTitle(QString::fromUtf8(core::version::app_name.data(), core::version::app_name.size())
                           + QStringLiteral(" v.")
                           + QString::fromUtf8(core::version::version.data(), core::version::version.size()));

    bind_children(form, window.get(), widget_names());
    // The returned pointers are dropped here, because the bounded fields are fetched by name
    // through `field` whenever they are needed.
    for (const FieldLimit& row : FIELD_LIMITS)
        form.require<QLineEdit>(QString::fromLatin1(row.name));
    editConvergence = form.require<QLineEdit>(QStringLiteral("editConvergence"));
    editAlpha = form.require<QLineEdit>(QStringLiteral("editAlpha"));
    comboMethod = form.require<QComboBox>(QStringLiteral("comboMethod"));
    comboMaterial = form.require<QComboBox>(QStringLiteral("comboMaterial"));
    for (const SideWidgets& row : BC_WIDGETS)
        form.require<QComboBox>(QString::fromLatin1(row.combo));
    labelFoInfo = form.require<QLabel>(QStringLiteral("labelFoInfo"));
    labelStatus = form.require<QLabel>(QStringLiteral("labelStatus"));
    labelCrosshair = form.require<QLabel>(QStringLiteral("labelCrosshair"));
    chkShowMesh = form.require<QCheckBox>(QStringLiteral("chkShowMesh"));
    progressBar = form.require<QProgressBar>(QStringLiteral("progressBar"));
    btnStart = form.require<QPushButton>(QStringLiteral("btnStart"));
    btnStop = form.require<QPushButton>(QStringLiteral("btnStop"));
    btnExport = form.require<QPushButton>(QStringLiteral("btnExport"));
    layoutContour = form.require<QLayout>(QStringLiteral("layoutContour"));
    layoutCenter = form.require<QLayout>(QStringLiteral("layoutCenter"));
    actionExport = form.require<QAction>(QStringLiteral("actionExport"));
    actionIzlaz = form.require<QAction>(QStringLiteral("actionIzlaz"));
    actionOProgramu = form.require<QAction>(QStringLiteral("actionOProgramu"));

    // Both canvases get the window as their Qt parent, which deletes them with the form; the
    // members are plain observers.
    canvas_contour = new ContourCanvas(window.get());
    layoutContour->addWidget(canvas_contour);
    canvas_center = new CenterTempCanvas(window.get());
    layoutCenter->addWidget(canvas_center);
    canvas_contour->set_crosshair_callback(
        [this](double x, double y, double T_val) { _guarded([&] { _update_crosshair(x, y, T_val); }); });

    for (const FieldLimit& row : FIELD_LIMITS) {
        QLineEdit* edit = field(row.name);
        edit->setValidator(new DecimalValidator(row.lower, row.upper, row.decimals, window.get()));
        // The lambda keeps the pointer itself, not the loop's row; it points to a string literal
        // in the table and so stays valid for the whole run of the program.
        const char* name = row.name;
        connect(edit, &QLineEdit::editingFinished, this, [this, name] { _guarded([&] { _mark_field(name); }); });
    }
    // This field has no row in FIELD_LIMITS, so the loop above does not give it a validator.
    editConvergence->setValidator(new DecimalValidator(1e-12, 1000.0, 12, window.get(), true));

    _param_timer = new QTimer(this);
    // Each start of a running single-shot timer begins the wait anew, so a burst of typing leads
    // to one _on_params_changed, 250 ms after the last change.
    _param_timer->setSingleShot(true);
    _param_timer->setInterval(250);
    connect(_param_timer, &QTimer::timeout, this, [this] { _guarded([&] { _on_params_changed(); }); });

    _connect_signals();
    window->installEventFilter(this);
    labelFoInfo->installEventFilter(this);

    // The handlers are called by hand because no signal has announced the form's initial values.
    // Boundary types and material come first, as they enable or disable fields, and _mark_field
    // treats a disabled field as free of errors.
    for (const SideWidgets& row : BC_WIDGETS)
        _on_bc_type_changed(row.side);
    update_material();
    _reserve_stability_height();
    for (const FieldLimit& row : FIELD_LIMITS)
        _mark_field(row.name);
    canvas_center->plot(core::Vector(), core::Vector());
    // `toggled` fires only if the form had the box unchecked, so the explicit refresh below draws
    // the preview in either case.
    chkShowMesh->setChecked(true);
    _refresh_mesh_preview();
}

MainWindow::~MainWindow()
{
    // A thread object must not be destroyed while its thread runs.
    shutdown();
    // The form is torn down after the bindings: its last events and signals (a focused field's
    // editingFinished as the window hides) must reach none of the handlers.
    window->removeEventFilter(this);
    labelFoInfo->removeEventFilter(this);
    // The null signal and slot act as wildcards: every connection from this object to the
    // MainWindow goes, while those to other receivers, such as the timer, stay.
    for (const QString& name : form.names())
        disconnect(form.object(name), nullptr, this, nullptr);
}

void MainWindow::_connect_signals()
{
    // Turns a method without parameters into a guarded slot. Qt accepts a functor that takes fewer
    // arguments than the signal carries, so a checked flag, text or index is simply dropped. The
    // inner lambda copies `this` and the method pointer and can outlive `slot`.
    const auto slot = [this](void (MainWindow::*method)()) {
        return [this, method] { _guarded([&] { (this->*method)(); }); };
    };
    connect(btnStart, &QPushButton::clicked, this, slot(&MainWindow::start_simulation));
    connect(btnStop, &QPushButton::clicked, this, slot(&MainWindow::stop_simulation));
    connect(btnExport, &QPushButton::clicked, this, slot(&MainWindow::export_results));
    connect(actionExport, &QAction::triggered, this, slot(&MainWindow::export_results));
    // Closing the window sends it a Close event, so this path also reaches shutdown through
    // eventFilter.
    connect(actionIzlaz, &QAction::triggered, window.get(), &QWidget::close);
    connect(actionOProgramu, &QAction::triggered, this, [this] { _guarded([&] { show_about(window.get()); }); });
    connect(comboMaterial, &QComboBox::currentTextChanged, this, slot(&MainWindow::update_material));
    connect(comboMethod, &QComboBox::currentIndexChanged, this, slot(&MainWindow::_update_fourier));
    connect(chkShowMesh, &QCheckBox::toggled, this,
            [this](bool checked) { _guarded([&] { _on_mesh_toggle(checked); }); });
    // Material edits update the read-outs at once; the geometry and time step edits below go
    // through the timer, because they may also redraw the mesh.
    for (const char* name : {"editRho", "editCp", "editK"})
        connect(field(name), &QLineEdit::textChanged, this, slot(&MainWindow::_update_alpha));
    for (const char* name : {"editXdim", "editYdim", "editDx", "editDy", "editDt"})
        connect(field(name), &QLineEdit::textChanged, _param_timer, qOverload<>(&QTimer::start));
    for (const SideWidgets& row : BC_WIDGETS) {
        const std::string_view side = row.side;
        connect(form.get<QComboBox>(QString::fromLatin1(row.combo)), &QComboBox::currentIndexChanged, this,
                [this, side] { _guarded([&] { _on_bc_type_changed(side); }); });
    }
}

QLineEdit* MainWindow::field(const char* name) const
{
    return form.get<QLineEdit>(QString::fromLatin1(name));
}

void MainWindow::show()
{
    window->show();
}

// Runs before the watched object handles the event, so a run has ended by the time the window
// closes. Returning false lets each event continue. Reserving the label's height may resize it
// again, but at an unchanged width the measured minimum is the same, so this does not repeat
// endlessly.
bool MainWindow::eventFilter(QObject* obj, QEvent* event)
{
    if (obj == window.get() && event->type() == QEvent::Close)
        _guarded([&] { shutdown(); });
    if (obj == labelFoInfo && event->type() == QEvent::Resize)
        _guarded([&] { _reserve_stability_height(); });
    return false;
}

// Also false before the first run, when there is no worker yet.
bool MainWindow::_is_running() const
{
    return worker && worker->isRunning();
}

void MainWindow::shutdown()
{
    if (!_is_running())
        return;
    // The request only asks the worker to stop; wait then blocks the calling thread until the
    // thread has ended. A second call, such as the destructor's after a close, finds nothing
    // running and returns.
    worker->request_stop();
    worker->wait();
}

void MainWindow::_report_handler_error(std::exception_ptr error) noexcept
{
    // These defaults remain when the thrown object is not a std::exception, which has no message
    // to read.
    std::string kind = "unknown error";
    std::string message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        kind = error_kind(e);
        message = e.what();
    } catch (...) {
    }
    // Logging comes before the dialog, so the error is recorded even if showing it fails. A second
    // try block is needed because an exception leaving this noexcept method would end the program.
    try {
        std::cerr << kind << ": " << message << std::endl;
        _dialogs->warning(window.get(), QStringLiteral("Greška"),
                          QStringLiteral("Došlo je do neočekivane greške:\n") + QString::fromStdString(message));
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

} // namespace tovelin::gui
