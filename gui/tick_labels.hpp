#pragma once
// Tick labels of the plots: a number format with a decimal comma and the true minus sign, and the
// labels of one axis, which must differ from their neighbours to read the data right.

#include <QString>
#include <QStringList>

#include <vector>

namespace tovelin::gui {

// "%g" with a number of significant digits, or fixed-point with a number of decimals; then every
// "." becomes "," and every "-" the true minus U+2212 (also in the exponent).
struct TickFormat {
    enum class Style { general, fixed };
    Style style;
    int digits;

    QString operator()(double value) const { return label(value, digits); }
    // The label with `digits` in place of the format's own.
    QString label(double value, int digits) const;
    // The most digits that still tell doubles apart.
    int max_digits() const;
};

// The labels of an axis's ticks, ascending, in `format`. Where two neighbours would read alike, or a
// label would read as a signed zero, all of them get the fewest extra digits that make them differ. A
// tick within 1e-9 of `step` (the distance between ticks) from zero is a rounding residue of zero and
// is labelled as zero.
QStringList distinct_labels(const TickFormat& format, const std::vector<double>& ticks, double step);

} // namespace tovelin::gui
