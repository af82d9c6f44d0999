#pragma once
// Axis ticks chosen from the axis's length and the size of their labels, as the automatic locators
// of the common plotting libraries do, and then checked: no two labels of one axis overlap or touch.

#include "gui/tick_labels.hpp"

#include <qcustomplot.h>

#include <QPointer>

#include <functional>
#include <vector>

namespace tovelin::gui {

// Whether labels centred at `positions` (pixels, in axis order) and `extents` long along the axis
// keep at least `gap` pixels between neighbours.
bool labels_fit(const std::vector<double>& positions, const std::vector<double>& extents, double gap);

// The data units that one coordinate of an axis over data from lo to hi stands for: 1 wherever
// QCustomPlot takes the range as it is (it refuses bounds beyond 1e250 and spans below 1e-280), else
// the power of two, exact both ways, that brings the largest magnitude to [1, 2).
double axis_unit(double lo, double hi);

// Ticks and labels are chosen in data units; the axis's coordinates are data / `unit`.
class FittedTicker : public QCPAxisTicker {
public:
    // Round values, 1, 2, 2.5 or 5 times a power of ten apart.
    FittedTicker(QCPAxis* axis, TickFormat format, double unit = 1);
    // Every n-th of the contour levels, n as small as the labels allow.
    FittedTicker(QCPAxis* axis, TickFormat format, std::vector<double> levels, double unit = 1);

    double unit() const { return _unit; }
    // The axis length in pixels that the current ticks were chosen for; -1 before the first choice.
    int fitted_length() const { return _fitted_length; }
    // While set, a new choice is never denser than the current one.
    void set_only_sparser(bool only_sparser) { _only_sparser = only_sparser; }

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override;

private:
    void choose(const QCPRange& range, const QFont& font);

    QPointer<QCPAxis> _axis;
    TickFormat _format;
    std::vector<double> _levels; // empty for round values
    double _unit;
    // What the ticks were chosen for, and the choice.
    int _fitted_length = -1;
    QCPRange _fitted_range;
    QFont _fitted_font;
    QVector<double> _ticks;
    QVector<QString> _labels;
    int _sparseness = 0;
    bool _only_sparser = false;
};

// Lays `plot` out again until every axis with a FittedTicker has its ticks chosen for its final
// length: labels change the margins and the margins the lengths. `place` is the plot's own placement
// after its layout grid, if any. Connected to QCustomPlot::afterLayout.
void settle_fitted_ticks(QCustomPlot& plot, const std::function<void()>& place = {});

} // namespace tovelin::gui
