/*
 * Follows text typed into the form to where it ends up: a parsed number, an error text, a mark on
 * the field, a read-out, a parameter record or a refusal to start. Marks are read from the "state"
 * property of a widget. The set helper changes text without emitting editingFinished, so tests
 * call _mark_field or _update_fourier themselves when they need the result at once. Only the burst
 * test waits for the timer that otherwise gathers edits.
 */
#include "main_window_fixture.hpp"

#include "core/errors.hpp"
#include "gui/paths.hpp"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>

#include <functional>
#include <optional>

namespace tovelin::gui::testing {
namespace {

// A widget that was never marked has no such property and gives an empty string.
QString state_of(const QWidget* widget)
{
    return widget->property("state").toString();
}

TEST(NumberRule, ReadsSignsExponentsGroupingAndSpecialWordsAfterTrimAndCommas)
{
    // The comma becomes a point after trimming, so " 2,5 " reads as 2.5 while "1,5,0" turns into
    // "1.5.0" and is refused. An underscore counts only between two digits. Overflow and underflow
    // are values, infinity and 0, and not errors.
    const std::vector<std::pair<QString, std::optional<double>>> cases = {
        {" 2,5 ", 2.5}, {"5.", 5.0},        {".5", 0.5},         {"-1e3", -1000.0}, {"+4", 4.0},
        {"1_000", 1000.0}, {"1e999", HUGE_VAL}, {"1e-999", 0.0}, {"", std::nullopt}, {"   ", std::nullopt},
        {"-", std::nullopt}, {".", std::nullopt}, {"1e", std::nullopt}, {"1,5,0", std::nullopt},
        {"1__0", std::nullopt}, {"_1", std::nullopt}, {"1_", std::nullopt}, {"12a", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(_parse_number(text), expected);
    }
    // NaN is unequal even to itself, so it cannot stand in the table above.
    EXPECT_TRUE(std::isnan(*_parse_number(QStringLiteral("NaN"))));
    EXPECT_EQ(_parse_number(QStringLiteral("-Infinity")), -HUGE_VAL);
}

TEST_F(MainWindowTest, FieldErrorTextsNameTheFieldAndTheValue)
{
    // The quoted text keeps its leading space, although trimming decides whether the field is
    // empty. Values out of range are printed with six significant digits, as 1234567 becomes
    // 1.23457e+06. Both limits belong to the range.
    const std::vector<std::pair<QString, std::optional<std::string>>> cases = {
        {"   ", "Početna temperatura T₀ (°C): polje je prazno"},
        {"1,5,0", "Početna temperatura T₀ (°C): „1,5,0” nije broj"},
        {" 1,5,0", "Početna temperatura T₀ (°C): „ 1,5,0” nije broj"},
        {"-500,5", "Početna temperatura T₀ (°C): -500.5 je izvan dozvoljenog opsega [-500, 5000]"},
        {"1234567", "Početna temperatura T₀ (°C): 1.23457e+06 je izvan dozvoljenog opsega [-500, 5000]"},
        {"-500", std::nullopt},
        {"5000", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        set("editInitT", text);
        EXPECT_EQ(mw->_field_error("editInitT"), expected);
        mw->_mark_field("editInitT");
        EXPECT_EQ(state_of(edit("editInitT")), expected ? "bad" : "ok");
    }
    set("editK", QStringLiteral("0.00001"));
    // Choosing the free material enables editK and keeps the text just set; while disabled, the
    // field would count as valid whatever it held.
    mw->comboMaterial->setCurrentText(QStringLiteral("Slobodan izbor"));
    EXPECT_EQ(mw->_field_error("editK"),
              "Toplotna provodljivost k (W/mK): 1e-05 je izvan dozvoljenog opsega [0.0001, 5000]");
}

TEST_F(MainWindowTest, DisabledFieldsAreValidWhateverTheyHold)
{
    auto* top = mw->form.get<QComboBox>(QStringLiteral("comboTopBC"));
    top->setCurrentIndex(2);  // convection
    EXPECT_TRUE(edit("editTopH")->isEnabled());
    EXPECT_FALSE(edit("editTopT")->isEnabled());
    set("editTopH", QStringLiteral("abc"));
    mw->_mark_field("editTopH");
    EXPECT_EQ(state_of(edit("editTopH")), "bad");

    // Changing the kind of boundary has to clear the "bad" mark by itself, since _mark_field is
    // not called again here.
    top->setCurrentIndex(1);  // insulated
    for (const char* name : {"editTopT", "editTopH", "editTopTf"}) {
        EXPECT_FALSE(edit(name)->isEnabled()) << name;
        EXPECT_EQ(state_of(edit(name)), "ok") << name;
    }
    EXPECT_EQ(mw->_field_error("editTopH"), std::nullopt);

    // An insulated side still carries all three values, 0 for what is unreadable.
    const core::Record bc = mw->collect_params()["bc"]["top"];
    EXPECT_EQ(bc["kind"], "insulated");
    // The field still holds "abc", which is carried as 0 and does not make collect_params fail.
    EXPECT_EQ(bc["h"], 0.0);
    EXPECT_EQ(bc.size(), 4u);
}

TEST_F(MainWindowTest, MaterialSwitchFillsOrFreesTheThreeFields)
{
    // Another material comes first, so that the copper values below are known to be written by the
    // switch and not left over from construction.
    mw->comboMaterial->setCurrentText(QStringLiteral("Čelik"));
    EXPECT_EQ(edit("editRho")->text(), "7850");
    EXPECT_EQ(edit("editK")->text(), "50.2");

    mw->comboMaterial->setCurrentText(QStringLiteral("Bakar (Cu)"));
    EXPECT_EQ(edit("editRho")->text(), "8960");
    EXPECT_EQ(edit("editCp")->text(), "385");
    EXPECT_EQ(edit("editK")->text(), "401");
    // 401 / (8960 * 385) = 1.162e-04.
    EXPECT_EQ(mw->editAlpha->text(), "1.162e-04");
    for (const char* name : {"editRho", "editCp", "editK"})
        EXPECT_FALSE(edit(name)->isEnabled()) << name;

    mw->comboMaterial->setCurrentText(QStringLiteral("Slobodan izbor"));
    // Freeing the fields keeps the last material's values as a starting point.
    EXPECT_EQ(edit("editRho")->text(), "8960");
    for (const char* name : {"editRho", "editCp", "editK"})
        EXPECT_TRUE(edit(name)->isEnabled()) << name;

    set("editRho", QString());  // textChanged refreshes the read-outs at once
    EXPECT_EQ(mw->editAlpha->text(), "---");
    EXPECT_EQ(mw->labelFoInfo->text(), "Stabilnost: Fo = ---  (provjerite ulazne podatke)");
    EXPECT_EQ(state_of(mw->labelFoInfo), "bad");

    const core::Record material = mw->collect_params()["material"];
    // The emptied density is carried as 0, and the other two keep the copper values.
    EXPECT_EQ(material.dump(), R"({"rho":0.0,"cp":385.0,"k":401.0})");
}

// A free material with alpha = 0.125 m²/s on a 1 m plate with 0.5 m steps: Fo = dt exactly.
class StabilityLabel : public MainWindowTest {
protected:
    // The base class creates the window, so its SetUp must run before any field is set. With these
    // values Fo = 0.125 * dt * (1/0.5² + 1/0.5²) = dt. A total time of 100 leaves room for dt = 40
    // but not for 200.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        use_unit_plate("0.125", "0.5");
        set("editTotalTime", QStringLiteral("100"));
    }
    void show(int method, const char* dt)
    {
        mw->comboMethod->setCurrentIndex(method);
        set("editDt", QString::fromLatin1(dt));
        // Called directly, so the label is up to date without waiting for the timer.
        mw->_update_fourier();
    }
};

TEST_F(StabilityLabel, ShowsTheFourTextsWithTheirStates)
{
    struct Case {
        int method;
        const char* dt;
        const char* text;
        const char* state;
    };
    // The state follows the unrounded number: 0.5000001 is displayed as 0,50000, the same text as
    // for 0.5, and is still "bad". Likewise 1.000001 already brings the warning although the label
    // reads 1,00000.
    const Case cases[] = {
        {0, "0.5", "Stabilnost: Fo = 0,50000  (Fo ≤ 0,50)", "ok"},
        {0, "0.5000001", "Stabilnost: Fo = 0,50000  (Fo ≤ 0,50)", "bad"},
        {1, "1", "Stabilnost: Fo = 1,00000 — bezuslovno stabilno", "ok"},
        {1, "1.000001",
         "Stabilnost: Fo = 1,00000 — stabilno, ali CN pri Fo > 1 sporo prigušuje oscilacije (za stacionarno: "
         "implicitna)",
         "warn"},
        {2, "40", "Stabilnost: Fo = 40,00000 — bezuslovno stabilno", "ok"},
        {2, "200", "Stabilnost: Fo = ---  (provjerite ulazne podatke)", "bad"},  // dt above the total time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        show(c.method, c.dt);
        EXPECT_EQ(mw->labelFoInfo->text().toStdString(), c.text);
        EXPECT_EQ(state_of(mw->labelFoInfo), c.state);
    }
}

TEST_F(StabilityLabel, TheFormBelowStaysWhereItIsWhateverTheText)
{
    QFile style_sheet(join_path(RESOURCES_DIR(), "style.qss"));
    ASSERT_TRUE(style_sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(style_sheet.readAll()));
    set("editTotalTime", QStringLiteral("100000"));
    const QWidget* boundary = mw->window->findChild<QWidget*>(QStringLiteral("groupBoundary"));
    ASSERT_NE(boundary, nullptr);
    mw->show();
    for (const QSize size : {mw->window->minimumSize(), QSize(1280, 800), QSize(1920, 1080)}) {
        mw->window->resize(size);
        // Filled by the first text at each size and compared with the later ones; it starts empty
        // again because a new window size may move the group.
        std::optional<int> top;
        // Short and long texts, the warning with a five-digit Fourier number among them.
        for (const auto& [method, dt] : {std::pair{1, "0.5"}, {1, "1.5"}, {0, "0.7"}, {1, "99999.5"}, {2, "0"}, {1, "2"}}) {
            SCOPED_TRACE(::testing::Message() << size.width() << " x " << size.height() << ", dt " << dt);
            // The total time was raised to 100000 above so that dt = 99999.5 is still valid and
            // yields the five-digit number.
            show(method, dt);
            process_for(20);
            if (!top)
                top = boundary->geometry().top();
            EXPECT_EQ(boundary->geometry().top(), *top) << mw->labelFoInfo->text().toStdString();
            // The label must be tall enough for its wrapped text, or the form could stay still
            // merely because the text is cut off.
            EXPECT_GE(mw->labelFoInfo->height(), mw->labelFoInfo->heightForWidth(mw->labelFoInfo->width()));
        }
    }
    // The sheet belongs to the application object, which outlives this test, so it is taken off
    // again for the tests that follow.
    qApp->setStyleSheet({});
}

TEST_F(MainWindowTest, BurstOfEditsGivesOneRefreshAfterTheTimer)
{
    int refreshes = 0;
    QObject::connect(mw->_param_timer, &QTimer::timeout, [&] { ++refreshes; });
    const QString before = mw->labelFoInfo->text();
    for (const char* text : {"0", "0.", "0.0", "0.02"}) {
        set("editDx", QString::fromLatin1(text));
        // Each pause is shorter than the timer's delay, so the next edit restarts the timer before
        // it can fire.
        process_for(30);
    }
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(mw->labelFoInfo->text(), before);
    process_for(400);
    EXPECT_EQ(refreshes, 1);
    // The step ends at 0.02 in place of 0.01, which changes the Fourier number and with it the
    // text.
    EXPECT_NE(mw->labelFoInfo->text(), before);

    // Fields outside the five refresh nothing while typing.
    set("editTotalTime", QStringLiteral("0.001"));
    process_for(300);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(MainWindowTest, StartListsEveryInputErrorInOrder)
{
    set("editInitT", QString());
    set("editBotT", QStringLiteral("9999"));
    set("editDt", QStringLiteral("abc"));
    // The limit itself is excluded: 1000 is refused here, whereas 999.9 passes in the next test.
    mw->editConvergence->setText(QStringLiteral("1000"));
    mw->start_simulation();
    // All the errors share one box.
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, "warning");
    EXPECT_EQ(dialogs->shown[0].title, "Neispravan unos");
    EXPECT_EQ(dialogs->shown[0].text.toStdString(),
              "Simulacija nije pokrenuta. Ispravite sljedeće:\n\n"
              "• Početna temperatura T₀ (°C): polje je prazno\n"
              "• Donja granica — T (°C): 9999 je izvan dozvoljenog opsega [-500, 5000]\n"
              "• Vremenski korak dt (s): „abc” nije broj\n"
              "• Stacionarnost: mora biti pozitivan broj manji od 1000 (K/s)");
    EXPECT_EQ(state_of(edit("editDt")), "bad");
    EXPECT_FALSE(mw->_is_running());
    EXPECT_EQ(mw->result, nullptr);
}

TEST_F(MainWindowTest, SolverMessageAloneWhenEveryFieldIsValid)
{
    set("editDt", QStringLiteral("60"));  // above the total time of 50 s
    // 60 is within the field's own range, so only the comparison with the total time fails, and
    // its message comes without a field label.
    const std::vector<std::string> errors = mw->_validate_inputs();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Vremenski korak dt = 60 s veći je od ukupnog vremena t = 50 s.");
    for (const char* tolerance : {"999.9", "1e-12"}) {
        mw->editConvergence->setText(QString::fromLatin1(tolerance));
        set("editDt", QStringLiteral("0.01"));
        EXPECT_TRUE(mw->_validate_inputs().empty()) << tolerance;
    }
}

// A field whose lookup by kind raises `failure` while it is set: an error on the way to the field.
class FailingField : public QLineEdit {
public:
    // Qt asks for the meta-object in casts and in property access alike, so an armed failure is
    // raised by either.
    const QMetaObject* metaObject() const override
    {
        if (failure)
            failure();
        return QLineEdit::metaObject();
    }
    std::function<void()> failure;
};

TEST_F(MainWindowTest, MarkingSwallowsARunTimeErrorOnTheWayAndPassesOthersOn)
{
    QLineEdit* bound = edit("editDt");
    // Lives only as long as the test body, while the window lasts until TearDown, so the real
    // field has to be bound again before the end.
    FailingField stand_in;  // empty, so marking it would make it "bad"
    _set_state(&stand_in, "ok");
    mw->form.bind(QStringLiteral("editDt"), &stand_in);

    const auto mark_failing_with = [&](std::function<void()> failure) {
        stand_in.failure = std::move(failure);
        // Disarms even when _mark_field throws; otherwise the next state_of, which reads a
        // property through metaObject, would raise the failure again.
        const auto disarm = qScopeGuard([&] { stand_in.failure = nullptr; });
        mw->_mark_field("editDt");
    };
    EXPECT_NO_THROW(mark_failing_with([] { throw core::RuntimeError("the field is gone"); }));
    // The empty field would have turned "bad" had the marking gone through, so the unchanged "ok"
    // shows that it stopped on the way.
    EXPECT_EQ(state_of(&stand_in), "ok");
    EXPECT_THROW(mark_failing_with([] { throw core::ValueError("not a run-time error"); }), core::ValueError);
    mw->_mark_field("editDt");
    EXPECT_EQ(state_of(&stand_in), "bad");

    // A field no longer bound keeps its state; a name that is no bounded field is an error.
    mw->form.bind(QStringLiteral("editDt"), nullptr);
    // An empty text is invalid, so keeping "ok" proves that the unbound field was not touched.
    bound->clear();
    EXPECT_NO_THROW(mw->_mark_field("editDt"));
    EXPECT_EQ(state_of(bound), "ok");
    // editConvergence has its own check and is not in the table of bounded fields.
    EXPECT_THROW(mw->_mark_field("editConvergence"), core::LookupError);
    mw->form.bind(QStringLiteral("editDt"), bound);
    EXPECT_TRUE(dialogs->shown.empty());
}

} // namespace
} // namespace tovelin::gui::testing
