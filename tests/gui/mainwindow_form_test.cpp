// The main form against the contract the window binds to: names, kinds, combo-box items, defaults.
#include "gui/main_window.hpp"
#include "gui/ui_loader.hpp"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace tovelin::gui;

namespace {

// Filled before main() runs and shared by the tests below; it holds plain strings, no widgets.
const QStringList NAMES = widget_names();

class MainForm : public ::testing::Test {
protected:
    // Loads the form anew for each test, so a test may add widgets without affecting the next one,
    // then looks up each name below the loaded window.
    void SetUp() override
    {
        window.reset(load_ui("mainwindow.ui"));
        bind_children(bound, window.get(), NAMES);
    }
    QString text(const char* name) const { return bound.get<QLineEdit>(name)->text(); }

    // Owns the whole form: deleting the window deletes its children, the bound objects among them.
    std::unique_ptr<QWidget> window;
    // Refers to objects that the window owns, so it is of use only while `window` lives.
    FormBindings bound;
};

// Keeps the order of the box, since the window picks entries by index and not by text.
QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

TEST_F(MainForm, HoldsAllFortyThreeObjectsOfTheirKinds)
{
    ASSERT_EQ(NAMES.size(), 43);
    // Compares the lists in order too, so a name that was skipped or bound out of turn shows up
    // here.
    EXPECT_EQ(bound.names(), NAMES);
    for (const QString& name : NAMES) {
        const QObject* object = bound.object(name);
        // The kind follows from the prefix of the name; a name that matches none of the prefixes
        // has to be an action. A new kind of widget needs its own branch here.
        const char* kind = name.startsWith("edit")       ? "QLineEdit"
                           : name.startsWith("combo")    ? "QComboBox"
                           : name.startsWith("label")    ? "QLabel"
                           : name.startsWith("chk")      ? "QCheckBox"
                           : name.startsWith("progress") ? "QProgressBar"
                           : name.startsWith("btn")      ? "QPushButton"
                           : name.startsWith("layout")   ? "QLayout"
                                                         : "QAction";
        // inherits() also accepts derived classes, so a QVBoxLayout passes as a QLayout.
        EXPECT_TRUE(object->inherits(kind)) << name.toStdString() << " is no " << kind;
    }
}

TEST_F(MainForm, ComboBoxesListTheContractsItemsInOrder)
{
    const QStringList methods = items(bound.get<QComboBox>("comboMethod"));
    ASSERT_EQ(methods.size(), 3);
    EXPECT_EQ(methods[1], QString::fromUtf8("Crank–Nicolson"));
    // The default is the middle entry; the run tests choose index 0 to get the explicit scheme, so
    // a new order would change what they test.
    EXPECT_EQ(bound.get<QComboBox>("comboMethod")->currentIndex(), 1);

    const QStringList kinds = items(bound.get<QComboBox>("comboTopBC"));
    // The position carries the meaning: 0 is a fixed temperature, 1 insulation, 2 convection. The
    // other three sides are compared with this list, so all four must agree.
    EXPECT_EQ(kinds, QStringList({"Temperatura", "Izolovano", "Konvekcija"}));
    for (const char* side : {"comboBotBC", "comboLeftBC", "comboRightBC"}) {
        EXPECT_EQ(items(bound.get<QComboBox>(side)), kinds) << side;
        EXPECT_EQ(bound.get<QComboBox>(side)->currentIndex(), 0) << side;
    }

    EXPECT_EQ(items(bound.get<QComboBox>("comboMaterial")),
              QStringList({"Bakar (Cu)", QString::fromUtf8("Čelik"), "Vazduh", "Voda", "Cigla (puna)", "Beton",
                           "Mineralna vuna", "EPS (stiropor)", "Slobodan izbor"}));
    EXPECT_EQ(bound.get<QComboBox>("comboMaterial")->currentText(), "Bakar (Cu)");
}

TEST_F(MainForm, StartsWithTheSolversDefaults)
{
    // Compared as text and not as numbers, so "1e-05" and "0.00001" would differ. The alpha shown
    // belongs to the three values before it: 401 / (8960 · 385) ≈ 1.162e-04.
    const struct {
        const char* name;
        const char* text;
    } fields[] = {
        {"editXdim", "0.5"},   {"editYdim", "0.5"},      {"editDx", "0.01"},       {"editDy", "0.01"},
        {"editInitT", "10"},   {"editDt", "0.01"},       {"editTotalTime", "50"},  {"editConvergence", "1e-05"},
        {"editRho", "8960"},   {"editCp", "385"},        {"editK", "401"},         {"editAlpha", "1.162e-04"},
        {"editTopT", "0"},     {"editBotT", "50"},       {"editLeftT", "150"},     {"editRightT", "150"},
        {"editTopH", "10"},    {"editBotH", "10"},       {"editLeftH", "10"},      {"editRightH", "10"},
        {"editTopTf", "20"},   {"editBotTf", "20"},      {"editLeftTf", "20"},     {"editRightTf", "20"},
    };
    for (const auto& field : fields)
        EXPECT_EQ(text(field.name), field.text) << field.name;
    // Alpha follows from the conductivity, density and heat capacity, so it is shown but not typed
    // in.
    EXPECT_TRUE(bound.get<QLineEdit>("editAlpha")->isReadOnly());
}

TEST_F(MainForm, ProgressRunsFromZeroToHundredAndStopWaitsForARun)
{
    const auto* progress = bound.get<QProgressBar>("progressBar");
    EXPECT_EQ(progress->minimum(), 0);
    // The window sets the bar in percent, so its range has to be 0 to 100 for the value to be the
    // share of the run.
    EXPECT_EQ(progress->maximum(), 100);
    EXPECT_TRUE(bound.get<QPushButton>("btnStart")->isEnabled());
    EXPECT_FALSE(bound.get<QPushButton>("btnStop")->isEnabled());
    EXPECT_TRUE(bound.get<QCheckBox>("chkShowMesh")->isChecked());
}

TEST_F(MainForm, CanvasLayoutsTakeWidgetsAndActionsSitInTheMenus)
{
    for (const char* name : {"layoutContour", "layoutCenter"}) {
        auto* layout = bound.get<QLayout>(name);
        // The window is the parent and deletes the widget along with the form, so the test does
        // not delete it.
        auto* canvas = new QWidget(window.get());
        layout->addWidget(canvas);
        // The new widget must be the last item, which shows that the layout accepted it, whatever
        // the form had put there before.
        EXPECT_EQ(layout->indexOf(canvas), layout->count() - 1) << name;
    }
    // An action can exist in the form without being placed anywhere; its list of associated
    // objects is then empty and the user could not reach it.
    for (const char* name : {"actionExport", "actionIzlaz", "actionOProgramu"})
        EXPECT_FALSE(bound.get<QAction>(name)->associatedObjects().isEmpty()) << name;
}
