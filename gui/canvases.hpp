#pragma once
// The two plot canvases of the main window: the temperature field as filled contours with a
// crosshair read-out (or the mesh preview), and the centre temperature over time.

#include "gui/contouring.hpp"
#include "gui/tick_labels.hpp"

#include <qcustomplot.h>

#include <Eigen/Dense>

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tovelin::gui {

// "%g" with six significant digits, decimal comma, true minus sign (also in the exponent).
inline constexpr TickFormat COMMA{TickFormat::Style::general, 6};
// Two decimals, decimal comma, true minus sign.
inline constexpr TickFormat COMMA_2DEC{TickFormat::Style::fixed, 2};

// Sets COMMA as the tick-label format of the x axis, then of the y axis, of `ax`; their ticks follow
// the axes' lengths. A y coordinate stands for `y_unit` data units (see axis_unit).
void _comma(QCPAxisRect* ax, double y_unit = 1);

// "Vrijeme = 12,50 s".
QString field_title(double time_val);
// The thinning step of the mesh preview's grid lines.
int mesh_step(Eigen::Index nx, Eigen::Index ny);
// "Računska mreža:  301×101 = 30401 čvorova   (prikazana svaka 2. linija)".
QString mesh_title(Eigen::Index nx, Eigen::Index ny, int step);

class ContourCanvas : public QCustomPlot {
    Q_OBJECT
public:
    static constexpr int MAX_MESH_LINES = 150;
    static constexpr int MAX_MESH_DOTS = 10000;

    using CrosshairCallback = std::function<void(double x, double y, double T_val)>;

    // A pointer position: the axes under it (none outside every axes) and its data coordinates there.
    struct PointerEvent {
        QCPAxisRect* inaxes = nullptr;
        double xdata = 0;
        double ydata = 0;
    };

    explicit ContourCanvas(QWidget* parent = nullptr);

    void set_crosshair_callback(CrosshairCallback fn);
    void plot_field(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y, const Field& T, double time_val,
                    bool show_mesh = false);
    void plot_mesh(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y);
    void clear_plot();

    // Saves the figure as shown, at `dpi` (the screen figure is 100 dpi), cropped to what is drawn.
    // Throws tovelin::core::FileSystemError when the file cannot be written.
    void save_png(const QString& path, int dpi = 150);

    // Pointer handlers; the widget's own mouse events feed them.
    void _on_move(const PointerEvent& event);
    void _on_leave();

    // What is shown, for the window and for tests.
    QCPAxisRect* axes() const { return _ax; }
    QCPAxisRect* colour_bar() const { return _colour_bar; }
    QString title() const;
    bool crosshair_on() const { return _crosshair_on; }
    QCPItemStraightLine* hline() const { return _hline; }
    QCPItemStraightLine* vline() const { return _vline; }

protected:
    void leaveEvent(QEvent* event) override;

private:
    QCPAxisRect* _new_figure();
    void _draw_field_cells(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y);
    void _draw_filled_contours(const Eigen::ArrayXd& x, const Eigen::ArrayXd& y, const std::vector<double>& levels);
    void _add_colour_bar(const std::vector<double>& levels, const std::vector<Argb>& colours);
    void _set_title(const QString& text);
    void _fit_layout();
    void _pointer_moved(QMouseEvent* event);

    QPointer<QCPItemStraightLine> _hline;
    QPointer<QCPItemStraightLine> _vline;
    bool _crosshair_on = false;
    std::optional<Field> _T;
    Eigen::ArrayXd _x;
    Eigen::ArrayXd _y;
    QCPAxisRect* _ax = nullptr;
    CrosshairCallback _callback;

    QCPAxisRect* _colour_bar = nullptr;
    QCPTextElement* _title = nullptr;
    QPointer<QCPAxisRect> _pointer_axes; // the axes the pointer was last over
};

class CenterTempCanvas : public QCustomPlot {
    Q_OBJECT
public:
    explicit CenterTempCanvas(QWidget* parent = nullptr);

    // The centre temperature Tc over the times t, or an empty 0..1 frame when t is empty.
    // Throws tovelin::core::ValueError when t and Tc differ in length.
    void plot(const Eigen::ArrayXd& t, const Eigen::ArrayXd& Tc);

    void save_png(const QString& path, int dpi = 150);

    QCPAxisRect* ax() const { return axisRect(); }
    QString title() const;

private:
    QCPTextElement* _title;
};

} // namespace tovelin::gui
