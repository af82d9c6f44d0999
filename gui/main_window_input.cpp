// MainWindow: reading and checking the input, and the live read-outs (diffusivity, stability, mesh).

#include "gui/main_window.hpp"

#include "core/errors.hpp"
#include "core/materials.hpp"
#include "core/numfmt.hpp"
#include "gui/canvases.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QVariant>

#include <algorithm>

namespace tovelin::gui {

namespace {

QString text_of(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The reference points into the constant table and stays valid; an unknown name throws instead of
// returning a default.
const FieldLimit& limit_of(std::string_view name)
{
    const auto row = std::find_if(FIELD_LIMITS.begin(), FIELD_LIMITS.end(),
                                  [name](const FieldLimit& limit) { return limit.name == name; });
    if (row == FIELD_LIMITS.end())
        throw core::LookupError("Nepoznato polje " + std::string(name));
    return *row;
}

const SideWidgets& side_widgets(std::string_view side)
{
    const auto row = std::find_if(BC_WIDGETS.begin(), BC_WIDGETS.end(),
                                  [side](const SideWidgets& widgets) { return widgets.side == side; });
    if (row == BC_WIDGETS.end())
        throw core::LookupError("Nepoznata strana " + std::string(side));
    return *row;
}

// The stability label: the head, the Fourier number and one of the tails, or the rejected text.
constexpr std::string_view stability_head = "Stabilnost: Fo = ";
// The tails are shared by the label and its height measurement: a new one must also join the list
// in _reserve_stability_height, or its text may need more height than was reserved.
constexpr const char* explicit_tail = "  (Fo ≤ 0,50)";
constexpr const char* slow_damping_tail =
    " — stabilno, ali CN pri Fo > 1 sporo prigušuje oscilacije (za stacionarno: implicitna)";
constexpr const char* stable_tail = " — bezuslovno stabilno";
constexpr const char* rejected_stability = "Stabilnost: Fo = ---  (provjerite ulazne podatke)";

// Only the explicit method can end in "bad", and it shows its limit either way. Crank–Nicolson at
// Fo = 1.0 is still "ok" and at 1.2 gives "warn", while the implicit method stays "ok" at both.
// `state` is set on every path.
const char* stability_tail(std::string_view method, const core::StabilityReport& report, const char*& state)
{
    if (method == "explicit") {
        state = report.stable ? "ok" : "bad";
        return explicit_tail;
    }
    if (method == "crank_nicolson" && report.Fo > CN_FO_WARN) {
        state = "warn";
        return slow_damping_tail;
    }
    state = "ok";
    return stable_tail;
}

} // namespace

void _set_state(QWidget* widget, const char* value)
{
    const QString state = QString::fromLatin1(value);
    const QVariant current = widget->property("state");
    // The first call goes through, because a property that was never set is invalid.
    if (current.isValid() && current.toString() == state)
        return;
    widget->setProperty("state", state);
    // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the widget is
    // unpolished and polished again to take on its new look.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

std::optional<double> _parse_number(const QString& text)
{
    // " 12,5 " becomes "12.5". Commas are not treated as thousands separators: "1.000,5" turns
    // into "1.000.5", which is no number.
    const std::string number = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
    if (number.empty())
        return std::nullopt;
    try {
        return core::to_double(core::Record(number));
    } catch (const core::ValueError&) {
        return std::nullopt;
    }
}

double _num(const QLineEdit* widget, double fallback)
{
    // Unreadable text turns silently into the fallback. That suits the live read-outs; the check
    // before a run goes through _field_error, which tells empty and unreadable text apart.
    return _parse_number(widget->text()).value_or(fallback);
}

std::optional<std::string> MainWindow::_field_error(const char* name) const
{
    const QLineEdit* edit = field(name);
    // A disabled field cannot be in error, whatever it holds, so leftovers in the inputs of an
    // unused boundary type do not block a run.
    if (!edit->isEnabled())
        return std::nullopt;
    const FieldLimit& row = limit_of(name);
    const std::string label = row.label;
    if (edit->text().trimmed().isEmpty())
        return label + ": polje je prazno";
    const std::optional<double> value = _parse_number(edit->text());
    if (!value)
        return label + ": „" + edit->text().toStdString() + "” nije broj";
    // Both limits are allowed. A nan, which _parse_number accepts, fails both comparisons and so
    // falls through to the range message.
    if (row.lower <= *value && *value <= row.upper)
        return std::nullopt;
    return label + ": " + core::format_general(*value) + " je izvan dozvoljenog opsega ["
           + core::format_general(row.lower) + ", " + core::format_general(row.upper) + "]";
}

void MainWindow::_mark_field(const char* name)
{
    limit_of(name); // a name that is no bounded field is the caller's error and passes on
    try {
        QLineEdit* edit = field(name);
        if (edit == nullptr)
            return; // a field that is no longer bound has no state left to show
        // A disabled field comes out as "ok", so switching it off also clears an earlier "bad".
        _set_state(edit, _field_error(name) ? "bad" : "ok");
    } catch (const core::RuntimeError&) {
        // The field keeps its state and nothing is reported.
    }
}

void MainWindow::_on_bc_type_changed(std::string_view side)
{
    const SideWidgets& row = side_widgets(side);
    // With nothing selected the index is -1, which becomes a huge unsigned value; `at` then throws
    // instead of reading outside the array.
    const std::string_view kind = BC_KEYS.at(form.get<QComboBox>(QString::fromLatin1(row.combo))->currentIndex());
    // A fixed temperature opens T, convection opens h and T_inf, and insulation none of the three.
    // Enabling precedes marking because the mark depends on it.
    field(row.T)->setEnabled(kind == "dirichlet");
    field(row.h)->setEnabled(kind == "convection");
    field(row.T_inf)->setEnabled(kind == "convection");
    for (const char* name : {row.T, row.h, row.T_inf})
        _mark_field(name);
}

void MainWindow::update_material()
{
    const QString name = comboMaterial->currentText();
    const bool free_choice = name == text_of(core::CUSTOM);
    const char* const material_fields[] = {"editRho", "editCp", "editK"};
    if (!free_choice) {
        const auto row = std::find_if(core::MATERIALS.begin(), core::MATERIALS.end(),
                                      [&](const core::MaterialRow& m) { return text_of(m.name) == name; });
        // A name missing from the table leaves the three values as they are, though the fields are
        // still locked below.
        if (row != core::MATERIALS.end()) {
            const double values[] = {row->rho, row->cp, row->k};
            for (int i = 0; i < 3; ++i) {
                QLineEdit* edit = field(material_fields[i]);
                // Without the blocker each setText would trigger _update_alpha with a mixture of
                // old and new properties; the single call at the end sees all three.
                const QSignalBlocker blocker(edit);
                edit->setText(QString::fromStdString(core::format_general(values[i])));
            }
        }
    }
    for (const char* edit_name : material_fields) {
        field(edit_name)->setEnabled(free_choice);
        _mark_field(edit_name);
    }
    _update_alpha();
}

core::Record MainWindow::_material() const
{
    core::Record material = core::Record::object();
    material["rho"] = _num(field("editRho"));
    material["cp"] = _num(field("editCp"));
    material["k"] = _num(field("editK"));
    return material;
}

void MainWindow::_update_alpha()
{
    try {
        const core::MaterialProps props = core::material_properties(_material());
        editAlpha->setText(QString::fromStdString(core::format_exponent(props.alpha, 3)));
    } catch (const core::ValueError&) {
        editAlpha->setText(QStringLiteral("---"));
    }
    // Done after success and failure alike, because the stability line depends on the material as
    // well; every material change thus updates both read-outs.
    _update_fourier();
}

core::Record MainWindow::collect_params() const
{
    core::Record params = core::Record::object();
    params["Lx"] = _num(field("editXdim"));
    params["Ly"] = _num(field("editYdim"));
    params["dx"] = _num(field("editDx"));
    params["dy"] = _num(field("editDy"));
    params["material"] = _material();
    params["T0"] = _num(field("editInitT"));
    params["method"] = std::string(METHOD_KEYS.at(comboMethod->currentIndex()));
    params["dt"] = _num(field("editDt"));
    params["t_end"] = _num(field("editTotalTime"));
    // The other numbers fall back to 0, this one to 1e-05, so unreadable text still yields a
    // usable tolerance here. _validate_inputs reads the field with a different fallback to catch
    // that case.
    params["steady_tol"] = _num(editConvergence, 1e-05);
    core::Record bc = core::Record::object();
    // All three numbers are passed for every side, including those in disabled fields; `kind` goes
    // along with them.
    for (const SideWidgets& row : BC_WIDGETS) {
        core::Record side = core::Record::object();
        side["kind"] = std::string(BC_KEYS.at(form.get<QComboBox>(QString::fromLatin1(row.combo))->currentIndex()));
        side["T"] = _num(field(row.T));
        side["h"] = _num(field(row.h));
        side["T_inf"] = _num(field(row.T_inf));
        bc[std::string(row.side)] = std::move(side);
    }
    params["bc"] = std::move(bc);
    return params;
}

void MainWindow::_update_fourier()
{
    // Half-typed input is normal here, so both errors just leave the report empty and lead to the
    // rejected text.
    std::optional<core::StabilityReport> report;
    try {
        report = core::stability(collect_params());
    } catch (const core::ValueError&) {
    } catch (const core::ZeroDivisionError&) {
    }
    if (!report) {
        labelFoInfo->setText(QString::fromUtf8(rejected_stability));
        _set_state(labelFoInfo, "bad");
        return;
    }
    // Five decimals and a comma: 0.25 is shown as 0,25000.
    const std::string fo = core::with_decimal_comma(core::format_fixed(report->Fo, 5));
    const std::string_view method = METHOD_KEYS.at(comboMethod->currentIndex());
    const char* state = "ok";
    const char* tail = stability_tail(method, *report, state);
    labelFoInfo->setText(QString::fromStdString(std::string(stability_head) + fo + tail));
    _set_state(labelFoInfo, state);
}

void MainWindow::_reserve_stability_height()
{
    // The label keeps the height of its longest text at its width, so that the form below it does
    // not move as the text changes; a Fourier number of five integer digits stands for the widest.
    // A twin of the label, styled alike, measures each text as the label itself would.
    QLabel twin;
    // The name is copied for style rules that select by it. The twin is never shown, so its style
    // has to be applied explicitly by ensurePolished before the first measurement.
    twin.setObjectName(labelFoInfo->objectName());
    twin.setFont(labelFoInfo->font());
    twin.setAlignment(labelFoInfo->alignment());
    twin.setWordWrap(true);
    twin.ensurePolished();
    int tallest = 0;
    auto measure = [&](const QString& text) {
        twin.setText(text);
        // With word wrap on, a narrower label needs more lines and so more height, which is why a
        // resize measures again.
        tallest = std::max(tallest, twin.heightForWidth(labelFoInfo->width()));
    };
    measure(QString::fromUtf8(rejected_stability));
    for (const char* tail : {explicit_tail, slow_damping_tail, stable_tail})
        measure(QString::fromUtf8(std::string(stability_head) + "99999,99999" + tail));
    labelFoInfo->setMinimumHeight(tallest);
}

void MainWindow::_on_params_changed()
{
    _update_fourier();
    // The preview and the temperature field share one canvas, so the mesh is left alone during a
    // run; the stability line follows the input regardless.
    if (chkShowMesh->isChecked() && !_is_running())
        _refresh_mesh_preview();
}

void MainWindow::_refresh_mesh_preview()
{
    const core::Record params = collect_params();
    const double Lx = params["Lx"].get<double>();
    const double Ly = params["Ly"].get<double>();
    const double dx = params["dx"].get<double>();
    const double dy = params["dy"].get<double>();
    // Unreadable fields arrive as 0, so this test has to precede the divisions below. On each
    // early return the canvas keeps its previous picture.
    if (std::min({Lx, Ly, dx, dy}) <= 0.0)
        return;
    // Keeps a tiny step from building a huge grid while the user is still typing: 1 m at 0.0001 m
    // would be 10000 steps and is skipped, 1 m at 0.001 m gives 1000 and is drawn.
    if (Lx / dx > 5000.0 || Ly / dy > 5000.0)
        return;
    const core::Grid g = core::grid(params);
    if (g.nx >= 2 && g.ny >= 2)
        canvas_contour->plot_mesh(g.x, g.y);
}

void MainWindow::_plot_result()
{
    if (!result)
        return;
    const core::Snapshot& r = *result;
    canvas_contour->plot_field(r.x, r.y, r.T, r.time, chkShowMesh->isChecked());
    canvas_center->plot(r.history_t, r.history_Tc);
}

void MainWindow::_on_mesh_toggle(bool checked)
{
    if (_is_running())
        return;
    // Checking the box replaces a shown field by the mesh of the current input; unchecking brings
    // back the last result, or an empty plot when there is none.
    if (checked)
        _refresh_mesh_preview();
    else if (result)
        _plot_result();
    else
        canvas_contour->clear_plot();
}

std::vector<std::string> MainWindow::_validate_inputs()
{
    std::vector<std::string> errors;
    for (const FieldLimit& row : FIELD_LIMITS) {
        if (std::optional<std::string> error = _field_error(row.name))
            errors.push_back(std::move(*error));
        // Marked in the same pass, so the highlighted fields match the collected messages.
        _mark_field(row.name);
    }
    // The fallback of -1 makes unreadable text fail the test. Negating the whole condition also
    // rejects nan, and both ends are excluded: 0 and 1000 are errors.
    const double tolerance = _num(editConvergence, -1.0);
    if (!(0.0 < tolerance && tolerance < 1000.0))
        errors.emplace_back("Stacionarnost: mora biti pozitivan broj manji od 1000 (K/s)");
    // The core's own check waits until the fields are clean, because collect_params would turn
    // unreadable text into 0 and add a misleading second message.
    if (errors.empty()) {
        try {
            core::validate_params(collect_params());
        } catch (const core::ValueError& e) {
            errors.emplace_back(e.what());
        }
    }
    return errors;
}

} // namespace tovelin::gui
