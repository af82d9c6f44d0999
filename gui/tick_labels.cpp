#include "gui/tick_labels.hpp"

#include "core/numfmt.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tovelin::gui {

namespace {

// "1.50e+188" → "1.5e+188", "2.00e+188" → "2e+188".
std::string without_trailing_zeros(std::string exponent_form)
{
    const std::size_t e = exponent_form.find('e');
    if (e == std::string::npos || exponent_form.find('.') > e)
        return exponent_form;
    std::size_t end = e;
    while (exponent_form[end - 1] == '0')
        --end;
    if (exponent_form[end - 1] == '.')
        --end;
    return exponent_form.erase(end, e - end);
}

// "-0", "-0.00": a minus before nothing but zeros.
bool reads_as_signed_zero(const std::string& plain)
{
    if (plain.empty() || plain.front() != '-')
        return false;
    for (const char c : plain) {
        if (c == 'e')
            break;
        if (c >= '1' && c <= '9')
            return false;
    }
    return true;
}

bool reads_back_as(const std::string& plain, double value, double tolerance)
{
    double read = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(plain.data(), plain.data() + plain.size(), read);
    return std::abs(read - value) <= tolerance;
}

bool in_fixed_range(double magnitude) { return magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e9); }

QString with_comma_and_minus(std::string plain)
{
    return QString::fromStdString(core::with_true_minus(core::with_decimal_comma(std::move(plain))));
}

} // namespace

std::string TickFormat::plain(double value, int label_digits) const
{
    switch (style) {
    case Style::general:
        return core::format_general(value, label_digits);
    case Style::fixed:
        return core::format_fixed(value, label_digits);
    case Style::exponent:
        return value == 0 ? std::string("0") : without_trailing_zeros(core::format_exponent(value, label_digits));
    }
    return {};
}

QString TickFormat::label(double value, int label_digits) const
{
    return with_comma_and_minus(plain(value, label_digits));
}

int TickFormat::max_digits() const
{
    // 17 significant digits tell any two doubles apart; fixed-point needs as many decimals below 1.
    switch (style) {
    case Style::general:
        return 17;
    case Style::fixed:
        return 20;
    case Style::exponent:
        return 16;
    }
    return 17;
}

QStringList tick_labels(const TickFormat& format, const std::vector<double>& ticks, double step, double unit)
{
    // Fractions of the distance are taken before the unit: the distance itself may overflow.
    const double residue = 1e-9 * std::abs(step) * unit;
    std::vector<double> values;
    values.reserve(ticks.size());
    double largest = 0;
    for (const double tick : ticks) {
        values.push_back(std::abs(tick) < residue || tick == 0 ? 0.0 : tick);
        largest = std::max(largest, std::abs(values.back()));
    }
    // A lone tick is judged with the spacing of the ticks it was picked from (infinite where it overflows).
    if (values.size() == 1)
        largest = std::max(largest, std::abs(step) * unit);
    const TickFormat form = format.style == TickFormat::Style::fixed && !in_fixed_range(largest)
                                ? TickFormat{TickFormat::Style::exponent, 0}
                                : format;
    // Without a spacing (step 0) there is nothing to read a label against: it reads as the format has it.
    const double tolerance = step != 0 ? 1e-6 * std::abs(step) * unit : std::numeric_limits<double>::infinity();

    std::vector<std::string> plain(values.size());
    for (int digits = form.digits;; ++digits) {
        bool readable = true;
        for (std::size_t i = 0; i < values.size(); ++i) {
            plain[i] = form.plain(values[i], digits);
            readable = readable && !reads_as_signed_zero(plain[i]) && reads_back_as(plain[i], ticks[i], tolerance)
                       && (i == 0 || plain[i] != plain[i - 1]);
        }
        if (readable || digits >= form.max_digits())
            break;
    }
    QStringList labels;
    labels.reserve(static_cast<qsizetype>(plain.size()));
    for (std::string& text : plain)
        labels << with_comma_and_minus(std::move(text));
    return labels;
}

} // namespace tovelin::gui
