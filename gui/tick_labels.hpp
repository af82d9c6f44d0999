#pragma once
// Tick labels of the plots: a number format with a decimal comma and the true minus sign, and the
// labels of one axis, which must name their ticks and differ from their neighbours to read the data right.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tovelin::gui {

// "%g" with a number of significant digits, fixed-point with a number of decimals, or the exponent
// form with a number of mantissa decimals (trailing zeros dropped, zero as "0"); then every "."
// becomes "," and every "-" the true minus U+2212 (also in the exponent).
struct TickFormat {
    enum class Style { general, fixed, exponent };
    Style style;
    int digits;

    QString operator()(double value) const { return label(value, digits); }
    // The label with `digits` in place of the format's own.
    QString label(double value, int digits) const;
    // The label before the decimal comma and the true minus: what reads back as a number.
    std::string plain(double value, int digits) const;
    // The most digits that still tell doubles apart.
    int max_digits() const;
};

// The labels of an axis's ticks, ascending, in `format`. The ticks lie `step` × `unit` apart: `step` in
// the axis's coordinates of `unit` data units each, where no distance overflows. Where a label would
// not read back as its tick to a millionth of that distance, where two neighbours would read alike,
// or where a label would read as a signed zero, all of them get the fewest extra digits that mend it.
// A tick within 1e-9 of the distance from zero is a rounding residue of zero and is labelled as zero.
// Fixed-point labels take the exponent form where the largest tick magnitude lies outside 1e-4 up to
// below 1e9 (for a lone tick, its magnitude or the distance, whichever is larger): there they would
// run to hundreds of digits or read as rows of zeros.
QStringList tick_labels(const TickFormat& format, const std::vector<double>& ticks, double step, double unit = 1);

} // namespace tovelin::gui
