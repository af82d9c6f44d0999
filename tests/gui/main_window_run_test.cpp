/*
 * Drives a main window through simulation runs and checks what the user sees at each stage: status
 * text, progress bar, Start and Stop buttons, cursor, boxes and plot titles. Some tests start a
 * real worker and turn the event loop until the window has reacted; the tests on HandedReports
 * call the window's report handlers directly, with a worker that is not started. Expectations set
 * right after a start or stop call come before the next event loop turn, so their place between
 * the calls matters.
 */
#include "main_window_fixture.hpp"

#include "gui/canvases.hpp"
#include "gui/worker.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace tovelin::gui::testing {
namespace {

QString status(const MainWindow& mw)
{
    return mw.labelStatus->text();
}

// Takes the form as constructed, so the numbers follow from its defaults: steps of 0.01 s up to 50
// s make the 5000 steps expected below.
TEST_F(MainWindowTest, DefaultRunGoesToTheEndAndDrawsTheResult)
{
    ASSERT_TRUE(run_to_end());
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(mw->progressBar->value(), 100);
    EXPECT_TRUE(status(*mw).startsWith(QStringLiteral("Završeno (max|∂T/∂t| = "))) << status(*mw).toStdString();
    EXPECT_TRUE(status(*mw).endsWith(QStringLiteral(" °C  |  t = 50,00 s"))) << status(*mw).toStdString();
    EXPECT_TRUE(mw->btnStart->isEnabled());
    EXPECT_FALSE(mw->btnStop->isEnabled());
    // The box is checked at construction; the run clears it, since the contour canvas now shows
    // the temperature field instead of the mesh.
    EXPECT_FALSE(mw->chkShowMesh->isChecked());
    // After the run the shown result is the final result.
    const auto* final_result = static_cast<const core::FinalResult*>(mw->result.get());
    EXPECT_EQ(final_result->step, 5000);
    EXPECT_EQ(final_result->stopped, false);
    EXPECT_EQ(mw->canvas_contour->title(), field_title(50.0));
    ASSERT_EQ(mw->canvas_center->graphCount(), 1);
    EXPECT_EQ(mw->canvas_center->graph(0)->dataCount(), final_result->history_t.size());
}

// The total time of 100000 s keeps the run from reaching its own end before the stop is requested.
TEST_F(MainWindowTest, StopEndsTheRunWithTheStoppedText)
{
    set("editTotalTime", QStringLiteral("100000"));
    mw->start_simulation();
    ASSERT_TRUE(mw->_is_running());
    EXPECT_EQ(status(*mw), "Simulacija u toku...");
    EXPECT_FALSE(mw->btnStart->isEnabled());
    // Waits for a first progress report to replace the start text, so the stop hits a run that is
    // already reporting.
    ASSERT_TRUE(process_until([&] { return status(*mw).startsWith(QStringLiteral("t = ")); }));
    EXPECT_TRUE(status(*mw).contains(QStringLiteral(" s  |  T_centar = "))) << status(*mw).toStdString();

    mw->stop_simulation();
    // Checked without turning the event loop: the interim text is set by the stop call itself, and
    // the final one follows once the worker has ended.
    EXPECT_EQ(status(*mw), "Zaustavljanje...");
    EXPECT_FALSE(mw->btnStop->isEnabled());
    ASSERT_TRUE(process_until([&] { return mw->btnStart->isEnabled(); }));
    EXPECT_TRUE(status(*mw).startsWith(QStringLiteral("Zaustavljeno.  |  T_centar = "))) << status(*mw).toStdString();
    EXPECT_LT(mw->progressBar->value(), 100);
    EXPECT_FALSE(mw->_is_running());
}

TEST_F(MainWindowTest, EditingTheTotalTimeDuringARunLeavesItsProgressAlone)
{
    const double run_end = 20.0;
    set("editTotalTime", QStringLiteral("20"));
    mw->start_simulation();
    ASSERT_TRUE(mw->_is_running());
    // Connected after the window's own handler, so each report is seen as the bar shows it. The field
    // is edited between two reports: far shorter than the run after the first, longer after the fourth.
    struct Shown {
        core::StepReport info;
        int bar;
    };
    std::vector<Shown> shown;
    // The worker exists only after the start, so the connection cannot be made earlier. With the
    // window as context object, the lambda runs in the window's thread, where touching widgets is
    // allowed.
    QObject::connect(mw->worker.get(), &SimulationWorker::progress, mw.get(), [&](const core::StepReport& info) {
        shown.push_back({info, mw->progressBar->value()});
        if (shown.size() == 1)
            set("editTotalTime", QStringLiteral("1"));
        if (shown.size() == 4)
            set("editTotalTime", QStringLiteral("200"));
    });
    ASSERT_TRUE(process_until([&] { return !mw->_is_running() && mw->btnStart->isEnabled(); }));
    // The edit to 200 is made in the fourth report, so at least a fifth is needed to show the bar
    // after it.
    ASSERT_GT(shown.size(), 4u) << "no report came after the second edit";

    for (const Shown& s : shown) {
        SCOPED_TRACE("t = " + std::to_string(s.info.time));
        // The percentage is cut, not rounded, and relates to the 20 s the run began with. At t =
        // 10 s the bar reads 50; a field value of 1 would give 100, and 200 would give 5.
        EXPECT_EQ(s.bar, static_cast<int>(std::min(100.0, std::trunc(100.0 * s.info.time / run_end))));
        if (!s.info.finished) {
            EXPECT_LT(s.bar, 100);
        }
    }
    EXPECT_TRUE(shown.back().info.finished);
    EXPECT_EQ(mw->progressBar->value(), 100);
    EXPECT_TRUE(status(*mw).endsWith(QStringLiteral(" °C  |  t = 20,00 s"))) << status(*mw).toStdString();
}

TEST_F(MainWindowTest, StartDuringARunDoesNothing)
{
    set("editTotalTime", QStringLiteral("100000"));
    mw->start_simulation();
    ASSERT_TRUE(mw->_is_running());
    // Kept to compare identity: a second start that replaced the worker would leave another
    // pointer in the window.
    SimulationWorker* first = mw->worker.get();
    set("editInitT", QString());  // would be reported if the input were checked
    mw->start_simulation();
    EXPECT_EQ(mw->worker.get(), first);
    EXPECT_TRUE(dialogs->shown.empty());
    // Ends the long run here, as it would not reach its end within the test.
    mw->shutdown();
}

// Explicit scheme, alpha 1.25 m²/s, 0.25 m steps on a 1 m plate: Fo = 0.6 at dt = 0.015 s.
class UnstableExplicit : public MainWindowTest {
protected:
    // Both directions count: Fo = 1.25 · 0.015 · (1/0.25² + 1/0.25²) = 0.01875 · 32 = 0.6. The
    // limit of 0.5 is met at dt = 0.5 / (1.25 · 32) = 0.0125 s, the value the question names.
    void SetUp() override
    {
        // Must come first: it creates the window that the following calls write to.
        MainWindowTest::SetUp();
        use_unit_plate("1.25", "0.25");
        set("editDt", QStringLiteral("0.015"));
        set("editTotalTime", QStringLiteral("1000"));
        mw->comboMethod->setCurrentIndex(0);
    }
};

// The question precedes any change to the window, so after a No the mesh is still shown, there is
// neither worker nor result, and the status text is the old one.
TEST_F(UnstableExplicit, QuestionWithNoStartsNothing)
{
    dialogs->answer = QMessageBox::No;
    const QString before = status(*mw);
    mw->start_simulation();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, "question");
    EXPECT_EQ(dialogs->shown[0].title, "Upozorenje");
    EXPECT_EQ(dialogs->shown[0].text.toStdString(),
              "Fourierov broj Fo = 0.6000 > 0,5.\nEksplicitna šema će biti nestabilna (najveći stabilan dt = "
              "0.0125 s).\nNastaviti?");
    EXPECT_TRUE(mw->chkShowMesh->isChecked());
    EXPECT_EQ(mw->result, nullptr);
    EXPECT_EQ(mw->worker, nullptr);
    EXPECT_EQ(status(*mw), before);
}

TEST_F(UnstableExplicit, DivergingRunKeepsTheLastSnapshotDrawn)
{
    set("editDt", QStringLiteral("0.05"));  // Fo = 2: diverges within a few hundred steps
    // The scripted answer is Yes by default, so the stability question is passed and the run goes
    // on until it diverges.
    ASSERT_TRUE(run_to_end());
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(status(*mw), "Simulacija divergirala (NaN/overflow). Smanjite dt ili izaberite implicitnu metodu.");
    EXPECT_LT(mw->progressBar->value(), 100);
    // After the run the shown result is the final result.
    const auto* final_result = static_cast<const core::FinalResult*>(mw->result.get());
    EXPECT_TRUE(final_result->info.diverged);
    EXPECT_NE(mw->canvas_contour->title(), field_title(final_result->time)) << "the diverged field is not drawn";
    EXPECT_TRUE(mw->canvas_contour->title().startsWith(QStringLiteral("Vrijeme = ")));
}

// Notes the application's cursor whenever Start is enabled or disabled: Start is disabled once the
// state is built, before the worker runs.
class CursorAtStart : public QObject {
public:
    // As an event filter on the button, it sees the change inside the setEnabled call, while the
    // cursor of that moment is still set.
    explicit CursorAtStart(QPushButton* start) { start->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            shapes.push_back(cursor ? cursor->shape() : Qt::CustomCursor);
        }
        // Returning false passes the event on, so the button still handles it as usual.
        return false;
    }
    std::vector<Qt::CursorShape> shapes;  // Qt::CustomCursor: none set
};

TEST_F(UnstableExplicit, WaitCursorFromTheAnsweredQuestionUntilTheWorkerRuns)
{
    dialogs->answer = QMessageBox::Yes;
    const CursorAtStart witness(mw->btnStart);
    mw->start_simulation();
    ASSERT_TRUE(mw->_is_running());
    ASSERT_EQ(dialogs->shown.size(), 1u);
    // The box has to appear under the normal cursor: the wait cursor is set only after the answer.
    EXPECT_FALSE(dialogs->shown[0].under_override_cursor);
    // Exactly one entry: Start has changed its enabled state once, and the wait cursor was set at
    // that moment.
    EXPECT_EQ(witness.shapes, std::vector<Qt::CursorShape>{Qt::WaitCursor});
    EXPECT_FALSE(override_cursor_set());
    mw->shutdown();
}

TEST_F(MainWindowTest, WaitCursorIsRestoredBeforeTheBoxOfAFailedStart)
{
    // Passes every check, yet k / (2·dx) rounds to 0 on the insulated sides: the theta system is singular.
    set("editK", QStringLiteral("5e-324"));  // disabled with the table's material: never checked
    for (const char* name : {"editXdim", "editYdim"})
        set(name, QStringLiteral("2"));
    // With dx = 1 the divisor 2·dx is 2, and half of the smallest positive double is a tie that
    // rounds to even, that is to 0.
    for (const char* name : {"editDx", "editDy"})
        set(name, QStringLiteral("1"));
    // Index 1 makes a side insulated. All four are switched, so no fixed wall temperature is left
    // to determine the solution.
    for (const SideWidgets& row : BC_WIDGETS)
        mw->form.get<QComboBox>(QString::fromLatin1(row.combo))->setCurrentIndex(1);
    const QString before = status(*mw);
    std::ostringstream log;
    // The log is captured to keep the expected error out of the test output. The old buffer must
    // be put back before the local stream is destroyed, or std::cerr would write to a dead buffer.
    auto* const previous = std::cerr.rdbuf(log.rdbuf());
    mw->btnStart->click();
    std::cerr.rdbuf(previous);

    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, "warning");
    EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("singularna"))) << dialogs->shown[0].text.toStdString();
    EXPECT_FALSE(dialogs->shown[0].under_override_cursor);
    EXPECT_FALSE(override_cursor_set());
    EXPECT_FALSE(mw->_is_running());
    EXPECT_TRUE(mw->btnStart->isEnabled());
    EXPECT_EQ(status(*mw), before);
}

TEST_F(MainWindowTest, ClosingDuringARunWaitsForTheWorker)
{
    set("editTotalTime", QStringLiteral("100000"));
    mw->show();
    mw->start_simulation();
    ASSERT_TRUE(mw->_is_running());
    mw->window->close();
    // No events are processed after close(), so the worker must have ended before that call
    // returned.
    EXPECT_FALSE(mw->_is_running());
    EXPECT_TRUE(mw->worker->stop_requested());
    EXPECT_FALSE(mw->window->isVisible());
}

TEST_F(MainWindowTest, WorkerThatEndsWithoutItsResultLeavesTheWindowReady)
{
    int reads = 0;
    // Returns a constant 0 until the fifth read, then throws inside the running worker, so the run
    // breaks off without delivering a final result.
    const auto failing_clock = [&reads]() -> double {
        if (++reads == 5)  // the second chunk's start
            throw std::runtime_error("clock lost");
        return 0.0;
    };
    // Calling _start_worker directly lets the test pass in its own clock but skips
    // start_simulation, so the buttons are put into their running state by hand.
    mw->btnStart->setEnabled(false);
    mw->btnStop->setEnabled(true);
    mw->_start_worker(std::make_unique<SimulationWorker>(core::init_state(mw->collect_params()), failing_clock));
    ASSERT_TRUE(process_until([&] { return mw->btnStart->isEnabled(); }));
    EXPECT_FALSE(mw->btnStop->isEnabled());
    EXPECT_FALSE(mw->_is_running());
    EXPECT_EQ(status(*mw), "Simulacija prekinuta zbog greške u proračunu (vidi Tovelin_greske.log).");

    // A new run starts and ends normally afterwards.
    set("editTotalTime", QStringLiteral("1"));
    ASSERT_TRUE(run_to_end());
    EXPECT_TRUE(status(*mw).startsWith(QStringLiteral("Završeno"))) << status(*mw).toStdString();
}

// A worker that is never started stands for a run of 8 s whose reports the tests hand in themselves.
class HandedReports : public MainWindowTest {
protected:
    // The total time is set before the state is built from the form. _start_worker is not called,
    // so the run's end time has to be filled in here as well.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        set("editTotalTime", QStringLiteral("8"));
        mw->worker = std::make_unique<SimulationWorker>(core::init_state(mw->collect_params()));
        mw->_run_t_end = 8.0;  // as _start_worker takes it from the state
    }
    // Builds a final result at 12.5 s. The report's own centre temperature is 0.0 while the last
    // history entry is 20.456, so a text showing 20,46 must have taken it from the history.
    core::FinalResult final_result(double rate, bool stopped, bool converged, bool diverged) const
    {
        core::SolverState state = core::init_state(mw->collect_params());
        core::FinalResult r{core::snapshot(state), {12.5, 1250, rate, 0.0, true, converged, diverged}, stopped};
        r.time = 12.5;
        r.history_Tc[r.history_Tc.size() - 1] = 20.456;
        return r;
    }
};

TEST_F(HandedReports, ProgressTextAndPercentage)
{
    // 100 · 2 / 8 = 25 percent.
    mw->on_progress({2.0, 200, 0.000123, 20.456, false, false, false});
    EXPECT_EQ(mw->progressBar->value(), 25);
    EXPECT_EQ(status(*mw).toStdString(), "t = 2,00 s  |  T_centar = 20,46 °C  |  max|∂T/∂t| = 1,23e-04 K/s");

    // The run's own 8 s count, whatever the field reads by now.
    for (const QString& total : {QString(), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("80")}) {
        set("editTotalTime", total);
        // 100 · 3 / 8 = 37.5 is cut to 37. Were the field used, 2 would give a full bar, 80 would
        // give 3, and an empty or zero field would have no usable quotient.
        mw->on_progress({3.0, 300, 0.5, 20.0, false, false, false});
        EXPECT_EQ(mw->progressBar->value(), 37) << "field " << total.toStdString();
    }

    mw->on_progress({9.0, 900, 0.5, 20.0, true, false, false});  // a last step past the end: capped at 100
    EXPECT_EQ(mw->progressBar->value(), 100);

    // A report after a stop request is ignored: 4 s of 8 s would move the bar to 50, yet it stays
    // at 40 and the text remains that of the 9 s report.
    mw->progressBar->setValue(40);
    mw->worker->request_stop();
    mw->on_progress({4.0, 400, 0.5, 21.0, false, false, false});
    EXPECT_EQ(mw->progressBar->value(), 40);
    EXPECT_TRUE(status(*mw).startsWith(QStringLiteral("t = 9,00 s")));
}

TEST_F(HandedReports, OutcomeTexts)
{
    struct Case {
        bool stopped, converged, diverged;
        const char* text;
        int bar;
    };
    // The flags have a precedence: divergence wins over a stop, and a stop wins over a steady
    // state. The bar is filled for the two outcomes that are neither stopped nor diverged.
    const Case cases[] = {
        {false, false, false, "Završeno (max|∂T/∂t| = 1,2e-04 K/s).  |  T_centar = 20,46 °C  |  t = 12,50 s", 100},
        {false, true, false, "Stacionarno stanje.  |  T_centar = 20,46 °C  |  t = 12,50 s", 100},
        {true, true, false, "Zaustavljeno.  |  T_centar = 20,46 °C  |  t = 12,50 s", 7},
        {true, false, true, "Simulacija divergirala (NaN/overflow). Smanjite dt ili izaberite implicitnu metodu.", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 7 is neither empty nor full, so a bar left alone can be told from one that was reset or
        // filled.
        mw->progressBar->setValue(7);
        mw->on_completed(final_result(0.000123, c.stopped, c.converged, c.diverged));
        EXPECT_EQ(status(*mw).toStdString(), c.text);
        EXPECT_EQ(mw->progressBar->value(), c.bar);
        EXPECT_TRUE(mw->btnStart->isEnabled());
        EXPECT_FALSE(mw->btnStop->isEnabled());
    }
}

TEST_F(MainWindowTest, CrosshairText)
{
    // Coordinates are shown with five decimals and the temperature with two, rounded and with a
    // decimal comma.
    mw->_update_crosshair(0.0125, 0.5, 20.456);
    EXPECT_EQ(mw->labelCrosshair->text().toStdString(), "  x = 0,01250 m   y = 0,50000 m   T = 20,46 °C");
}

} // namespace
} // namespace tovelin::gui::testing
