#include "main_window_fixture.hpp"

#include "gui/canvases.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <iostream>
#include <sstream>

namespace tovelin::gui::testing {
namespace {

TEST_F(MainWindowTest, ConstructionBringsTheFormIntoItsInitialState)
{
    EXPECT_EQ(mw->window->windowTitle(), "Tovelin v.1.1.0");
    EXPECT_TRUE(mw->chkShowMesh->isChecked());
    EXPECT_TRUE(mw->canvas_contour->title().startsWith(QStringLiteral("Računska mreža:  51×51")))
        << mw->canvas_contour->title().toStdString();
    EXPECT_EQ(mw->editAlpha->text(), "1.162e-04");
    // Copper, Crank–Nicolson, dt 0.01 s on 0.01 m steps.
    EXPECT_EQ(mw->labelFoInfo->text().toStdString(), "Stabilnost: Fo = 0,02325 — bezuslovno stabilno");
    EXPECT_EQ(mw->labelFoInfo->property("state").toString(), "ok");
    EXPECT_FALSE(mw->_param_timer->isActive());
    EXPECT_EQ(mw->worker, nullptr);
    EXPECT_EQ(mw->result, nullptr);
    EXPECT_FALSE(mw->_last_output.has_value());
    for (const FieldLimit& row : FIELD_LIMITS)
        EXPECT_EQ(edit(row.name)->property("state").toString(), "ok") << row.name;
    EXPECT_FALSE(mw->editConvergence->property("state").isValid());
    // Fixed temperatures on all four sides: only the wall temperatures are enabled.
    for (const SideWidgets& side : BC_WIDGETS) {
        EXPECT_TRUE(edit(side.T)->isEnabled()) << side.T;
        EXPECT_FALSE(edit(side.h)->isEnabled()) << side.h;
        EXPECT_FALSE(edit(side.T_inf)->isEnabled()) << side.T_inf;
    }
}

TEST_F(MainWindowTest, ClosingWithoutARunClosesAtOnce)
{
    mw->show();
    EXPECT_TRUE(mw->window->isVisible());
    mw->actionIzlaz->trigger();
    EXPECT_FALSE(mw->window->isVisible());
}

TEST_F(MainWindowTest, DestroyingTheShownWindowWithAFocusedFieldIsSafe)
{
    // As when the event loop is ended while the window is still open: the focused field reports
    // editingFinished while the window is torn down.
    mw->show();
    mw->window->activateWindow();
    edit("editInitT")->setFocus();
    ASSERT_TRUE(process_until([&] { return QApplication::focusWidget() == edit("editInitT"); }, 5000));
    int finished = 0;
    QObject::connect(edit("editInitT"), &QLineEdit::editingFinished, [&] { ++finished; });
    mw.reset();
    EXPECT_EQ(finished, 1);
}

TEST_F(MainWindowTest, ErrorInAHandlerIsLoggedAndShownAndTheWindowGoesOn)
{
    // A result whose histories differ in length cannot be drawn: the centre canvas refuses it.
    auto broken = std::make_shared<core::Snapshot>(core::snapshot(core::init_state(mw->collect_params())));
    broken->history_t = core::Vector::Zero(3);
    mw->result = broken;
    std::ostringstream log;
    auto* const previous = std::cerr.rdbuf(log.rdbuf());
    mw->chkShowMesh->setChecked(false);  // draws the result
    std::cerr.rdbuf(previous);

    EXPECT_EQ(log.str().rfind("ValueError: x and y must have same first dimension", 0), 0u) << log.str();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, "warning");
    EXPECT_EQ(dialogs->shown[0].title, "Greška");
    EXPECT_TRUE(dialogs->shown[0].text.startsWith("Došlo je do neočekivane greške:\nx and y must have"));
    mw->chkShowMesh->setChecked(true);
    EXPECT_TRUE(mw->canvas_contour->title().startsWith(QStringLiteral("Računska mreža:")));
}

} // namespace
} // namespace tovelin::gui::testing
