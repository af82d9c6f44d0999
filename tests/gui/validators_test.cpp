/*
 * Checks that DecimalValidator reads a comma as a decimal point and otherwise keeps to C-locale
 * numbers. Text reaches it by key events, by an insert into a line edit, and by direct calls to
 * validate and fixup. The CommaLocale tests run under a comma-decimal default locale, which must
 * not leak into the validator's result.
 */
#include "gui/validators.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

using namespace tovelin::gui;

namespace {

// Types `keys` into `edit` one character at a time, as a user would.
void type_into(QLineEdit& edit, const QString& keys)
{
    // One event per character makes the validator judge every partial text, such as "12," on the
    // way to "12,5". sendEvent returns after delivery, so the text is up to date afterwards.
    for (const QChar key : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
        QApplication::sendEvent(&edit, &press);
    }
}

// A comma-decimal system locale for the length of one test.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default locale is process-wide, so it is kept here for TearDown to put back.
        _saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Montenegro));
        ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    }
    void TearDown() override { QLocale::setDefault(_saved); }

private:
    QLocale _saved;
};

} // namespace

TEST_F(CommaLocale, TypedCommaBecomesAPointWorthTheDecimalValue)
{
    const struct {
        const char* typed;
        const char* shown;
        double value;
    } cases[] = {{"12,5", "12.5", 12.5}, {"0,005", "0.005", 0.005}, {"0.25", "0.25", 0.25}};
    for (const auto& c : cases) {
        QLineEdit edit;
        edit.setValidator(new DecimalValidator(0.0, 100.0, 4, &edit));
        type_into(edit, c.typed);
        EXPECT_EQ(edit.text(), c.shown) << c.typed;
        EXPECT_DOUBLE_EQ(QLocale::c().toDouble(edit.text()), c.value) << c.typed;
        EXPECT_TRUE(edit.hasAcceptableInput()) << c.typed;
    }
}

TEST_F(CommaLocale, PastedCommaAndPointTogetherAreRefused)
{
    QLineEdit edit("7");
    edit.setValidator(new DecimalValidator(0.0, 1e6, 4, &edit));
    edit.selectAll();
    // With the comma turned into a point this has two points and is no number. The range is not
    // the reason, as 1234.5 lies below 1e6. A refused insert also leaves the selected text in
    // place.
    edit.insert("1,234.5");
    EXPECT_EQ(edit.text(), "7");
}

TEST(DecimalValidator, ExponentOnlyInScientificNotation)
{
    const DecimalValidator standard(0.0, 1000.0, 12);
    const DecimalValidator scientific(1e-12, 1000.0, 12, nullptr, true);
    EXPECT_EQ(standard.notation(), QDoubleValidator::StandardNotation);
    EXPECT_EQ(scientific.notation(), QDoubleValidator::ScientificNotation);

    const struct {
        const char* text;
        QValidator::State standard;
        QValidator::State scientific;
    } cases[] = {
        {"1e-5", QValidator::Invalid, QValidator::Acceptable},
        {"1,5e-3", QValidator::Invalid, QValidator::Acceptable},
        {"0,001", QValidator::Acceptable, QValidator::Acceptable},
        {"1,234.5", QValidator::Invalid, QValidator::Invalid},
    };
    for (const auto& c : cases) {
        // validate rewrites its argument, so each validator gets a fresh copy.
        QString a = c.text;
        QString b = c.text;
        int pos = 0;
        EXPECT_EQ(standard.validate(a, pos), c.standard) << c.text;
        EXPECT_EQ(scientific.validate(b, pos), c.scientific) << c.text;
        EXPECT_FALSE(a.contains(',')) << c.text;
    }
}

TEST(DecimalValidator, CLocaleBoundsAndDecimalsFromTheConstructor)
{
    QObject owner;
    auto* validator = new DecimalValidator(-500.0, 5000.0, 1, &owner);
    EXPECT_EQ(validator->parent(), &owner);
    EXPECT_EQ(validator->locale(), QLocale::c());
    EXPECT_EQ(validator->bottom(), -500.0);
    EXPECT_EQ(validator->top(), 5000.0);
    EXPECT_EQ(validator->decimals(), 1);

    // Within the bounds, but two decimals where one is allowed.
    QString too_fine = "1.25";
    int pos = 0;
    EXPECT_EQ(validator->validate(too_fine, pos), QValidator::Invalid);
}

TEST(DecimalValidator, FixupTurnsCommasIntoPoints)
{
    const DecimalValidator validator(0.0, 100.0, 4);
    QString text = "12,5";
    // Rewrites the text in place, without validate having run first.
    validator.fixup(text);
    EXPECT_EQ(text, "12.5");
}
