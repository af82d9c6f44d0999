#include "gui/fitted_ticker.hpp"

#include "gui/contouring.hpp"
#include "gui/round_values.hpp"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace tovelin::gui {

namespace {

int axis_length(const QCPAxis& axis)
{
    const QRect rect = axis.axisRect()->rect();
    return axis.orientation() == Qt::Horizontal ? rect.width() : rect.height();
}

// The values inside the range, allowing for the rounding of values computed at its ends.
std::vector<double> inside(const std::vector<double>& values, const QCPRange& range)
{
    const double slack = 1e-10 * range.size();
    std::vector<double> kept;
    for (const double v : values)
        if (v >= range.lower - slack && v <= range.upper + slack)
            kept.push_back(v);
    return kept;
}

double spacing(const std::vector<double>& values) { return values.size() > 1 ? values[1] - values[0] : 0.0; }

bool ticks_fit_lengths(QCustomPlot& plot)
{
    for (QCPAxisRect* rect : plot.axisRects())
        for (QCPAxis* axis : rect->axes())
            if (const auto* ticker = dynamic_cast<const FittedTicker*>(axis->ticker().data()))
                if (axis->visible() && ticker->fitted_length() != axis_length(*axis))
                    return false;
    return true;
}

} // namespace

bool labels_fit(const std::vector<double>& positions, const std::vector<double>& extents, double gap)
{
    for (std::size_t i = 1; i < positions.size(); ++i)
        if (std::abs(positions[i] - positions[i - 1]) < 0.5 * (extents[i] + extents[i - 1]) + gap)
            return false;
    return true;
}

FittedTicker::FittedTicker(QCPAxis* axis, TickFormat format) : _axis(axis), _format(format) {}

FittedTicker::FittedTicker(QCPAxis* axis, TickFormat format, std::vector<double> levels)
    : _axis(axis), _format(format), _levels(std::move(levels))
{
}

void FittedTicker::generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& ticks,
                            QVector<double>* subTicks, QVector<QString>* tickLabels)
{
    if (subTicks)
        subTicks->clear();
    if (!_axis)
        return;
    const int length = axis_length(*_axis);
    const QFont font = _axis->tickLabelFont();
    // Every layout pass asks again; the answer changes only with the range, the length or the font.
    if (_fitted_length != length || _fitted_range != range || _fitted_font != font) {
        _fitted_length = length;
        _fitted_range = range;
        _fitted_font = font;
        choose(range, font);
    }
    ticks = _ticks;
    if (tickLabels)
        *tickLabels = _labels;
}

void FittedTicker::choose(const QCPRange& range, const QFont& font)
{
    const bool horizontal = _axis->orientation() == Qt::Horizontal;
    const QFontMetrics metrics(font);
    const double em = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    auto fits = [&](const std::vector<double>& values, const QStringList& labels) {
        std::vector<double> positions, extents;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            positions.push_back(_axis->coordToPixel(values[static_cast<std::size_t>(i)]));
            const QRect bounds = metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, labels[i]);
            extents.push_back(horizontal ? bounds.width() : bounds.height());
        }
        return labels_fit(positions, extents, 0.5 * em);
    };

    // The candidates, densest first; the last one is the sparsest that still shows two values.
    std::function<std::vector<double>(int)> candidate;
    int count = 0;
    if (!_levels.empty()) {
        const std::size_t first_step = colour_bar_step(_levels.size());
        count = int(_levels.size()) - int(first_step);
        candidate = [&, first_step](int k) { return inside(colour_bar_ticks(_levels, first_step + std::size_t(k)), range); };
    } else {
        // As many steps as the axis has room for: three font sizes per label across, two up.
        const int room = int(std::floor(_fitted_length / (em * (horizontal ? 3 : 2))));
        const auto [lo, hi] = nonsingular_range(range.lower, range.upper);
        const int most_bins = std::clamp(room, 1, 9);
        count = most_bins;
        candidate = [=, this](int k) { return inside(round_values(lo, hi, most_bins - k, 2, TICK_MANTISSAS), range); };
    }
    std::vector<double> values;
    for (int k = 0; k < count; ++k) {
        values = candidate(k);
        if (values.size() < 2)
            continue;
        QStringList labels = tick_labels(_format, values, spacing(values));
        if (fits(values, labels)) {
            _ticks = QVector<double>(values.begin(), values.end());
            _labels = std::move(labels);
            return;
        }
    }
    // Not even two labels have room: the one of the sparsest nearest the middle.
    _ticks.clear();
    _labels.clear();
    if (values.empty())
        return;
    const double middle = range.center();
    const double nearest = *std::min_element(values.begin(), values.end(), [middle](double a, double b) {
        return std::abs(a - middle) < std::abs(b - middle);
    });
    _ticks = {nearest};
    _labels = tick_labels(_format, {nearest}, spacing(values));
}

void settle_fitted_ticks(QCustomPlot& plot, const std::function<void()>& place)
{
    if (place)
        place();
    QCPLayoutGrid* layout = plot.plotLayout();
    for (int pass = 0; pass < 4 && !ticks_fit_lengths(plot); ++pass) {
        layout->update(QCPLayoutElement::upPreparation);
        layout->update(QCPLayoutElement::upMargins);
        layout->update(QCPLayoutElement::upLayout);
        if (place)
            place();
    }
    // Should the margins not settle, the ticks still follow the lengths that are drawn.
    if (!ticks_fit_lengths(plot))
        layout->update(QCPLayoutElement::upPreparation);
}

} // namespace tovelin::gui
