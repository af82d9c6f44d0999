#pragma once
// Number input that takes the point as its only decimal separator, whatever the system's regional
// settings, and turns a typed or pasted comma into a point before the check.

#include <QDoubleValidator>
#include <QObject>
#include <QString>

namespace tovelin::gui {

class DecimalValidator : public QDoubleValidator {
    Q_OBJECT
public:
    DecimalValidator(double bottom, double top, int decimals, QObject* parent = nullptr, bool scientific = false);

    State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};

} // namespace tovelin::gui
