/*
 * Turns the tick values of one axis into text, adding digits until neighbours read differently.
 * Residues near zero are flattened first, then the whole axis is relabelled with one digit more
 * per pass, so its labels share one precision. Fixed-style ticks 0, 0.2 and 0.4 with 0 decimals
 * all read "0"; the next pass gives "0,0", "0,2" and "0,4".
 */
#include "gui/tick_labels.hpp"

#include "core/numfmt.hpp"

#include <cmath>
#include <string>

namespace tovelin::gui {

namespace {

// "−0", "−0,00", "−0e+00": a minus before nothing but zeros.
bool reads_as_signed_zero(const QString& label)
{
    if (!label.startsWith(QChar(0x2212)))
        return false;
    for (const QChar c : label) {
        // Exponent digits are left out, since they cannot make a zero mantissa nonzero.
        if (c == u'e')
            break;
        if (c >= u'1' && c <= u'9')
            return false;
    }
    return true;
}

} // namespace

QString TickFormat::label(double value, int label_digits) const
{
    std::string plain = style == Style::general ? core::format_general(value, label_digits)
                                                : core::format_fixed(value, label_digits);
    return QString::fromStdString(core::with_true_minus(core::with_decimal_comma(std::move(plain))));
}

int TickFormat::max_digits() const
{
    // 17 significant digits tell any two doubles apart; fixed-point needs as many decimals below 1.
    return style == Style::general ? 17 : 20;
}

QStringList distinct_labels(const TickFormat& format, const std::vector<double>& ticks, double step)
{
    const double residue = 1e-9 * std::abs(step);
    std::vector<double> values;
    values.reserve(ticks.size());
    // The == 0 test also turns -0.0 into 0.0 when step, and so the residue bound, is 0.
    for (const double tick : ticks)
        values.push_back(std::abs(tick) < residue || tick == 0 ? 0.0 : tick);

    QStringList labels(static_cast<qsizetype>(values.size()));
    for (int digits = format.digits;; ++digits) {
        bool distinct = true;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            labels[i] = format.label(values[static_cast<std::size_t>(i)], digits);
            distinct = distinct && !reads_as_signed_zero(labels[i]) && (i == 0 || labels[i] != labels[i - 1]);
        }
        // At the digit limit the labels are returned even if some still match, as equal ticks do.
        if (distinct || digits >= format.max_digits())
            return labels;
    }
}

} // namespace tovelin::gui
