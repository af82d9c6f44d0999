#include "gui/validators.hpp"

#include <QLocale>

namespace tovelin::gui {

DecimalValidator::DecimalValidator(double bottom, double top, int decimals, QObject* parent, bool scientific)
    : QDoubleValidator(bottom, top, decimals, parent)
{
    setLocale(QLocale::c());
    // Always explicit: under standard notation a number with an exponent is refused.
    setNotation(scientific ? ScientificNotation : StandardNotation);
}

QValidator::State DecimalValidator::validate(QString& text, int& pos) const
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return QDoubleValidator::validate(text, pos);
}

void DecimalValidator::fixup(QString& text) const
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    QDoubleValidator::fixup(text);
}

} // namespace tovelin::gui
