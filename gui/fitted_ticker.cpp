#include "gui/fitted_ticker.hpp"

#include "gui/contouring.hpp"
#include "gui/round_values.hpp"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovelin::gui {

namespace {

int axis_length(const QCPAxis& axis)
{
    const QRect rect = axis.axisRect()->rect();
    return axis.orientation() == Qt::Horizontal ? rect.width() : rect.height();
}

// The values whose coordinates lie inside the range, allowing for the rounding of values computed at its ends.
std::vector<double> inside(const std::vector<double>& values, const QCPRange& range, double unit)
{
    const double slack = 1e-10 * range.size();
    std::vector<double> kept;
    for (const double v : values)
        if (v / unit >= range.lower - slack && v / unit <= range.upper + slack)
            kept.push_back(v);
    return kept;
}

// The distance between neighbouring values in coordinates of `unit` data units: next to the largest
// doubles their distance in data units overflows.
double spacing(const std::vector<double>& values, double unit)
{
    return values.size() > 1 ? values[1] / unit - values[0] / unit : 0.0;
}

template <class Visit>
void for_each_fitted_ticker(QCustomPlot& plot, Visit&& visit)
{
    for (QCPAxisRect* rect : plot.axisRects())
        for (QCPAxis* axis : rect->axes())
            if (auto* ticker = dynamic_cast<FittedTicker*>(axis->ticker().data()); ticker && axis->visible())
                visit(*axis, *ticker);
}

bool ticks_fit_lengths(QCustomPlot& plot)
{
    bool fit = true;
    for_each_fitted_ticker(plot, [&](const QCPAxis& axis, const FittedTicker& ticker) {
        fit = fit && ticker.fitted_length() == axis_length(axis);
    });
    return fit;
}

void set_only_sparser(QCustomPlot& plot, bool only_sparser)
{
    for_each_fitted_ticker(plot, [&](const QCPAxis&, FittedTicker& ticker) { ticker.set_only_sparser(only_sparser); });
}

} // namespace

double axis_unit(double lo, double hi)
{
    const double largest = std::max(std::abs(lo), std::abs(hi));
    if (!std::isfinite(largest) || largest == 0 || (largest >= 1e-200 && largest <= 1e200))
        return 1;
    int exponent = 0;
    std::frexp(largest, &exponent);
    return std::ldexp(1.0, exponent - 1);
}

bool labels_fit(const std::vector<double>& positions, const std::vector<double>& extents, double gap)
{
    // Centred labels each reach half their extent towards the neighbour: extents of 40 and 30 with
    // a gap of 6 need centres 41 pixels apart. The absolute value makes the test work for vertical
    // axes too, whose pixels fall as values rise.
    for (std::size_t i = 1; i < positions.size(); ++i)
        if (std::abs(positions[i] - positions[i - 1]) < 0.5 * (extents[i] + extents[i - 1]) + gap)
            return false;
    return true;
}

FittedTicker::FittedTicker(QCPAxis* axis, TickFormat format, double unit) : _axis(axis), _format(format), _unit(unit) {}

FittedTicker::FittedTicker(QCPAxis* axis, TickFormat format, std::vector<double> levels, double unit)
    : _axis(axis), _format(format), _levels(std::move(levels)), _unit(unit)
{
}

void FittedTicker::generate(const QCPRange& range, const QLocale&, QChar, int, QVector<double>& ticks,
                            QVector<double>* subTicks, QVector<QString>* tickLabels)
{
    if (subTicks)
        subTicks->clear();
    // The QPointer becomes null once the axis is destroyed; the caller's ticks and labels are then
    // left as they were.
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
            positions.push_back(_axis->coordToPixel(values[static_cast<std::size_t>(i)] / _unit));
            const QRect bounds = metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, labels[i]);
            extents.push_back(horizontal ? bounds.width() : bounds.height());
        }
        return labels_fit(positions, extents, 0.5 * em);
    };

    // The candidates, densest first, each with how sparse it is (comparable across axis lengths);
    // the last one is the sparsest that still shows two values.
    std::function<std::vector<double>(int)> candidate;
    std::function<int(int)> sparseness;
    int count = 0;
    if (!_levels.empty()) {
        const std::size_t first_step = colour_bar_step(_levels.size());
        count = int(_levels.size()) - int(first_step);
        candidate = [&, first_step](int k) {
            return inside(colour_bar_ticks(_levels, first_step + std::size_t(k)), range, _unit);
        };
        sparseness = [first_step](int k) { return int(first_step) + k; }; // the step between labelled levels
    } else {
        // As many steps as the axis has room for: three font sizes per label across, two up.
        const int room = int(std::floor(_fitted_length / (em * (horizontal ? 3 : 2))));
        auto data = [this](double coordinate) {
            constexpr double largest = std::numeric_limits<double>::max();
            return std::clamp(coordinate * _unit, -largest, largest);
        };
        const auto [lo, hi] = nonsingular_range(data(range.lower), data(range.upper));
        const int most_bins = std::clamp(room, 1, 9);
        count = most_bins;
        candidate = [=, this](int k) {
            return inside(round_values(lo, hi, most_bins - k, 2, TICK_MANTISSAS), range, _unit);
        };
        sparseness = [most_bins](int k) { return k - most_bins; }; // fewer steps, sparser
    }
    auto coordinates = [this](const std::vector<double>& values) {
        QVector<double> ticks;
        for (const double v : values)
            ticks.push_back(v / _unit);
        return ticks;
    };
    for (int k = 0; k < count; ++k) {
        if (_only_sparser && sparseness(k) < _sparseness)
            continue;
        const std::vector<double> values = candidate(k);
        if (values.size() < 2)
            continue;
        QStringList labels = tick_labels(_format, values, spacing(values, _unit), _unit);
        if (fits(values, labels)) {
            _ticks = coordinates(values);
            _labels = std::move(labels);
            _sparseness = sparseness(k);
            return;
        }
    }
    // Not even two labels have room: the one of the sparsest nearest the middle.
    _sparseness = std::numeric_limits<int>::max();
    _ticks.clear();
    _labels.clear();
    const std::vector<double> values = count > 0 ? candidate(count - 1) : std::vector<double>{};
    if (values.empty())
        return;
    const double middle = range.center();
    const double nearest = *std::min_element(values.begin(), values.end(), [&](double a, double b) {
        return std::abs(a / _unit - middle) < std::abs(b / _unit - middle);
    });
    _ticks = coordinates({nearest});
    _labels = tick_labels(_format, {nearest}, spacing(values, _unit), _unit);
}

void settle_fitted_ticks(QCustomPlot& plot, const std::function<void()>& place)
{
    if (place)
        place();
    QCPLayoutGrid* layout = plot.plotLayout();
    auto lay_out_again = [&] {
        layout->update(QCPLayoutElement::upPreparation);
        layout->update(QCPLayoutElement::upMargins);
        layout->update(QCPLayoutElement::upLayout);
        if (place)
            place();
    };
    for (int pass = 0; pass < 4 && !ticks_fit_lengths(plot); ++pass)
        lay_out_again();
    // Labels that fit only at the length that fewer labels leave the axis swing the layout between
    // two states for good: from here the tickers only grow sparser, so that it comes to rest (and the
    // PNG, laid out from this state, keeps its ticks).
    if (!ticks_fit_lengths(plot)) {
        set_only_sparser(plot, true);
        for (int pass = 0; pass < 32 && !ticks_fit_lengths(plot); ++pass)
            lay_out_again();
        set_only_sparser(plot, false);
    }
    // Should the margins not settle, the ticks still follow the lengths that are drawn.
    if (!ticks_fit_lengths(plot))
        layout->update(QCPLayoutElement::upPreparation);
}

} // namespace tovelin::gui
