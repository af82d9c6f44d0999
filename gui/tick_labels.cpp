#include "gui/tick_labels.hpp"

#include "core/numfmt.hpp"

#include <cmath>
#include <string>

namespace tovelin::gui {

namespace {

std::string plain_label(TickFormat::Style style, double value, int digits)
{
    return style == TickFormat::Style::general ? core::format_general(value, digits)
                                               : core::format_fixed(value, digits);
}

// "-0", "-0.00", "-0e+00": a minus before nothing but zeros.
bool reads_as_signed_zero(const std::string& text)
{
    if (text.empty() || text.front() != '-')
        return false;
    for (const char c : text) {
        if (c == 'e')
            break;
        if (c >= '1' && c <= '9')
            return false;
    }
    return true;
}

QString shown(std::string plain) { return QString::fromStdString(core::with_true_minus(core::with_decimal_comma(std::move(plain)))); }

} // namespace

QString TickFormat::label(double value, int label_digits) const { return shown(plain_label(style, value, label_digits)); }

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
    for (const double tick : ticks)
        values.push_back(std::abs(tick) < residue || tick == 0 ? 0.0 : tick);

    std::vector<std::string> texts(values.size());
    for (int digits = format.digits;; ++digits) {
        bool distinct = true;
        for (std::size_t i = 0; i < values.size(); ++i) {
            texts[i] = plain_label(format.style, values[i], digits);
            distinct = distinct && !reads_as_signed_zero(texts[i]) && (i == 0 || texts[i] != texts[i - 1]);
        }
        if (distinct || digits >= format.max_digits())
            break;
    }
    QStringList labels;
    labels.reserve(static_cast<qsizetype>(texts.size()));
    for (std::string& text : texts)
        labels << shown(std::move(text));
    return labels;
}

} // namespace tovelin::gui
