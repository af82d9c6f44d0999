/*
 * Checks how a loose parameter record becomes a complete one, how a grid is derived from it and
 * how material values are looked up. Validation converts values, fills in defaults, runs its
 * checks in a fixed order and appends the derived props; the tests compare whole error messages,
 * so both wording and order are part of the contract. The grid suites also call grid() on records
 * that skipped validation, where it has to raise the program's own errors by itself. Small helpers
 * build partial records and turn a ValueError into text that a table can hold.
 */
#include "core/errors.hpp"
#include "core/materials.hpp"
#include "core/solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace tovelin::core;

namespace {

// Only ValueError becomes text. A TypeError or LookupError passes through and fails the calling
// test, so a table row cannot mistake one error class for another.
std::string validation_message(const Record& params)
{
    try {
        validate_params(params);
    } catch (const ValueError& error) {
        return error.what();
    }
    return "(accepted)";
}

Record with(std::initializer_list<std::pair<const char*, Record>> entries)
{
    Record params = Record::object();
    for (const auto& [key, value] : entries)
        params[key] = value;
    return params;
}

} // namespace

TEST(ValidateParams, EmptyRecordGivesTheDefaults)
{
    const Record p = validate_params(Record::object());
    Record expected = default_params();
    // default_params() carries no props, so the expected record gets them here, computed from the
    // default material.
    expected["props"] = to_record(material_properties({{"name", "Bakar (Cu)"}}));
    EXPECT_EQ(p, expected);
    EXPECT_EQ(p["material"], "Bakar (Cu)");
    EXPECT_NEAR(p["props"]["alpha"].get<double>(), 1.16245e-4, 1e-9);
    const Grid g = grid(p);
    // Node count is intervals plus one: 51 nodes at a spacing of 0.01 span a side of 0.5.
    EXPECT_EQ(g.nx, 51);
    EXPECT_EQ(g.ny, 51);
    EXPECT_DOUBLE_EQ(g.dx, 0.01);
    EXPECT_EQ(validate_params(p), p); // validating again changes nothing, props stays in place
}

TEST(ValidateParams, MergesBoundaryConditionsAndKeepsExtraKeys)
{
    const Record given = {{"zeta", "keep"}, {"Lx", "0.5"},
                          {"bc", {{"left", {{"kind", "insulated"}, {"T", " 7 "}}}, {"front", {{"kind", "x"}}}}}};
    const Record p = validate_params(given);
    // kind and T come from the caller, with the text " 7 " converted to 7.0, while h and T_inf are
    // filled from the defaults for that side.
    EXPECT_EQ(p["bc"]["left"], Record({{"kind", "insulated"}, {"T", 7.0}, {"h", 10.0}, {"T_inf", 20.0}}));
    EXPECT_EQ(p["bc"]["top"]["T"], 0.0);
    // An unknown side inside bc is dropped, unlike the unknown top-level key zeta, which survives.
    EXPECT_FALSE(p["bc"].contains("front"));
    EXPECT_TRUE(p["Lx"].is_number_float());

    std::vector<std::string> keys;
    for (const auto& item : p.items())
        keys.push_back(item.key());
    // Default keys keep their own order whatever order the caller used, extra keys follow, and
    // props is added last.
    const std::vector<std::string> expected_keys{"Lx", "Ly", "dx", "dy", "material", "T0", "method", "dt",
                                                 "t_end", "steady_tol", "bc", "zeta", "props"};
    EXPECT_EQ(keys, expected_keys);
    EXPECT_EQ(given["Lx"], "0.5"); // the caller's record is untouched
}

TEST(ValidateParams, ChecksInOrderWithExactMessages)
{
    // Several rows break two rules at once to show which check reports first: sizes before times,
    // top and bottom before left, grid size before material. A negative h counts only on a
    // convection side, so the insulated row passes. The node limit is inclusive: 999/1 + 1 = 1000
    // by 500 gives exactly 500000 and is accepted, while 1001 by 500 is refused.
    const struct {
        Record params;
        const char* message;
    } cases[] = {
        {with({{"Lx", 0.0}}), "Dimenzije ploče i koraci mreže moraju biti pozitivni."},
        {with({{"dy", -1.0}, {"dt", -1.0}}), "Dimenzije ploče i koraci mreže moraju biti pozitivni."},
        {with({{"t_end", 0.0}}), "dt i ukupno vrijeme moraju biti pozitivni."},
        {with({{"dt", 2.0}, {"t_end", 1.0}}), "Vremenski korak dt = 2 s veći je od ukupnog vremena t = 1 s."},
        {with({{"dt", 1.0}, {"t_end", 1.0}}), "(accepted)"},
        {with({{"steady_tol", 0.0}}), "Tolerancija stacionarnosti mora biti pozitivna."},
        {with({{"method", "abc"}}), "Nepoznata metoda: 'abc'"},
        {with({{"bc", {{"top", {{"kind", "convection"}, {"h", -1.0}}}, {"left", {{"kind", "zid"}}}}}}),
         "Koeficijent prelaza toplote h ne može biti negativan."},
        {with({{"bc", {{"bottom", {{"kind", "zid"}}}, {"left", {{"kind", "convection"}, {"h", -1}}}}}}),
         "Nepoznat granični uslov na strani bottom: 'zid'"},
        {with({{"bc", {{"top", {{"kind", "insulated"}, {"h", -1.0}}}}}}), "(accepted)"},
        {with({{"Lx", 0.02}}), "(accepted)"},
        {with({{"Lx", 0.01}}),
         "Mreža je premala (2×51 čvorova) — smanjite dx/dy ili povećajte dimenzije ploče (potrebno je bar 3×3)."},
        {with({{"Lx", 999.0}, {"Ly", 499.0}, {"dx", 1.0}, {"dy", 1.0}}), "(accepted)"},
        {with({{"Lx", 1000.0}, {"Ly", 499.0}, {"dx", 1.0}, {"dy", 1.0}}),
         "Mreža je prevelika (1001×500 = 500500 čvorova) — povećajte dx/dy (maksimum je 500000)."},
        {with({{"Lx", 0.01}, {"material", "Zlato"}}),
         "Mreža je premala (2×51 čvorova) — smanjite dx/dy ili povećajte dimenzije ploče (potrebno je bar 3×3)."},
        {with({{"material", "Zlato"}}), "Nepoznat materijal: 'Zlato'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validation_message(c.params), c.message) << c.params.dump();
    }
}

TEST(ValidateParams, AbsurdGridIsRefusedByItsCount)
{
    // The quotient 1/1e-300 is close to 1e300, far beyond any built-in integer type, yet the
    // message must still print the count in full digits instead of overflowing.
    const std::string message = validation_message(with({{"Lx", 1.0}, {"dx", 1e-300}}));
    EXPECT_TRUE(message.starts_with("Mreža je prevelika (99999999999999990380306940742611396889821876611810314"));
    EXPECT_TRUE(message.ends_with(" čvorova) — povećajte dx/dy (maksimum je 500000).")) << message;
}

TEST(ValidateParams, InvalidUtf8InAnyValueGivesTheCheckOwnMessage)
{
    // The byte 0xFF cannot occur in valid UTF-8. Inside an array or object it is shown as the
    // replacement character U+FFFD, while a plain text value shows it as the escape \xff.
    const Record bad_text = Record::array({"\xff"});
    const struct {
        Record params;
        const char* message;
    } cases[] = {
        {with({{"method", bad_text}}), "Nepoznata metoda: [\"\xEF\xBF\xBD\"]"},
        {with({{"method", "\xff"}}), "Nepoznata metoda: '\\xff'"},
        {with({{"bc", {{"left", {{"kind", {{"\xff", "\xff"}}}}}}}}),
         "Nepoznat granični uslov na strani left: {\"\xEF\xBF\xBD\":\"\xEF\xBF\xBD\"}"},
        {with({{"material", {{"name", bad_text}}}}), "Nepoznat materijal: [\"\xEF\xBF\xBD\"]"},
        {with({{"material", "\xC4"}}), "Nepoznat materijal: '\\xc4'"},
    };
    // The failure text uses printable_value because these records hold invalid UTF-8, which it
    // replaces or escapes.
    for (const auto& c : cases)
        EXPECT_EQ(validation_message(c.params), c.message) << printable_value(c.params);
    try {
        validate_params(with({{"Lx", bad_text}}));
        FAIL();
    } catch (const TypeError& error) {
        EXPECT_STREQ(error.what(), "Vrijednost mora biti broj ili tekst, a ne array: [\"\xEF\xBF\xBD\"]");
    }
}

TEST(ValidateParams, ConversionErrorsComeBeforeTheChecks)
{
    // Text that is no number gives a ValueError, whereas a value of the wrong kind, such as an
    // array, gives a TypeError.
    EXPECT_THROW(validate_params(with({{"Lx", 0.0}, {"steady_tol", "abc"}})), ValueError);
    EXPECT_EQ(validation_message(with({{"Lx", 0.0}, {"steady_tol", "1e-5"}})),
              "Dimenzije ploče i koraci mreže moraju biti pozitivni.");
    EXPECT_THROW(validate_params(with({{"dt", Record::array()}})), TypeError);
    // T is converted even on an insulated side, so bad text there is still refused.
    EXPECT_THROW(validate_params(with({{"bc", {{"top", {{"kind", "insulated"}, {"T", "x"}}}}}})), ValueError);
    EXPECT_THROW(validate_params(Record::array()), TypeError);
    EXPECT_THROW(validate_params(with({{"bc", {{"top", 5}}}})), TypeError);
    // A NaN size passes the comparisons and fails when the grid is counted.
    EXPECT_THROW(validate_params(with({{"Lx", "nan"}})), ValueError);
}

TEST(Grid, RoundsHalvesToEvenAndSpacesEvenly)
{
    // 2.5/1.0 is an exact half and rounds to the even 2, giving 3 nodes; 3.5 on the next line
    // rounds to 4, giving 5.
    EXPECT_EQ(grid(with({{"Lx", 0.025}, {"dx", 0.01}, {"Ly", 2.5}, {"dy", 1.0}})).ny, 3);
    EXPECT_EQ(grid(with({{"Lx", 3.5}, {"dx", 1.0}, {"Ly", 2.5}, {"dy", 1.0}})).nx, 5);
    const Grid g = grid(with({{"Lx", 0.3}, {"dx", 0.1}, {"Ly", 1.0}, {"dy", 0.3}}));
    EXPECT_EQ(g.nx, 4);
    // 1.0/0.3 is about 3.33, which rounds to 3 intervals. The real step then becomes 1.0/3 instead
    // of the requested 0.3, so that the nodes end exactly on the edge.
    EXPECT_EQ(g.ny, 4);
    EXPECT_EQ(g.x[0], 0.0);
    EXPECT_EQ(g.x[3], 0.3);
    EXPECT_EQ(g.x[1], 0.3 / 3);
    // Coordinates are the index times the step, not a running sum, so rounding errors do not build
    // up along the axis.
    EXPECT_EQ(g.x[2], 2 * (0.3 / 3));
    EXPECT_EQ(g.dy, 1.0 / 3);
    EXPECT_THROW(grid(with({{"Lx", 1.0}, {"dx", 0.0}, {"Ly", 1.0}, {"dy", 0.1}})), ZeroDivisionError);
    EXPECT_THROW(grid(with({{"Lx", INFINITY}, {"dx", 1.0}, {"Ly", 1.0}, {"dy", 0.1}})), ValueError);
}

TEST(Grid, AnUnvalidatedRecordFailsWithTheProgramsErrors)
{
    // Catches the common base Error, so missing keys and refused grids can both be compared by
    // their text.
    const auto message = [](const Record& params) -> std::string {
        try {
            grid(params);
        } catch (const Error& error) {
            return error.what();
        }
        return "(accepted)";
    };
    EXPECT_EQ(message(Record::object()), "Nedostaje ključ 'Lx'");
    EXPECT_EQ(message(with({{"Lx", 1.0}, {"Ly", 1.0}, {"dy", 0.1}})), "Nedostaje ključ 'dx'");
    EXPECT_EQ(message(with({{"Lx", 1.0}, {"dx", 0.1}, {"dy", 0.1}})), "Nedostaje ključ 'Ly'");
    EXPECT_THROW(grid(Record::array({1.0})), TypeError);
    EXPECT_THROW(grid(Record("Lx")), TypeError);
    // Lx / dx is divided before Ly is looked up.
    EXPECT_THROW(grid(with({{"Lx", 1.0}, {"dx", 0.0}})), ZeroDivisionError);

    // More than MAX_NODES along an axis belongs to no valid grid; such a grid is refused before
    // its coordinates exist (4e-9 would hold 2 GB of them, 1e-11 more than the machine has).
    EXPECT_EQ(message(with({{"Lx", 1.0}, {"dx", 4e-9}, {"Ly", 1.0}, {"dy", 0.1}})),
              "Mreža je prevelika (250000001×11 čvorova) — povećajte dx/dy (maksimum je 500000 po osi).");
    EXPECT_THROW(grid(with({{"Lx", 1.0}, {"dx", 1e-11}, {"Ly", 1.0}, {"dy", 0.1}})), ValueError);
    // The quotient is about -1e300, which no integer count can hold, so it is refused although it
    // is negative.
    EXPECT_THROW(grid(with({{"Lx", -1.0}, {"dx", 1e-300}, {"Ly", 1.0}, {"dy", 0.1}})), ValueError);
    EXPECT_EQ(grid(with({{"Lx", 499999.0}, {"dx", 1.0}, {"Ly", 1.0}, {"dy", 1.0}})).x.size(), 500000);
    // A small negative size is not refused by grid() itself: -3 intervals plus one gives -2 nodes.
    // Rejecting such sizes is the task of validate_params.
    EXPECT_EQ(grid(with({{"Lx", -3.0}, {"dx", 1.0}, {"Ly", 1.0}, {"dy", 1.0}})).nx, -2);
}

TEST(MaterialProperties, NamesAndFreeValues)
{
    // For a known name the table wins and the numbers given beside it are ignored, so rho is 997
    // and not 1.
    const MaterialProps water = material_properties({{"name", "Voda"}, {"rho", 1.0}, {"cp", 1.0}, {"k", 1.0}});
    EXPECT_EQ(water.rho, 997.0);
    EXPECT_EQ(water.alpha, 0.606 / (997.0 * 4182.0));
    const MaterialProps custom = material_properties({{"name", "Slobodan izbor"}, {"rho", 1000}, {"cp", "4000"}, {"k", 0.5}});
    EXPECT_EQ(custom.cp, 4000.0);
    // Without a name the given numbers are used, and alpha is k / (rho * cp) = 2 / (1 * 1).
    EXPECT_EQ(material_properties({{"rho", 1}, {"cp", 1}, {"k", 2}}).alpha, 2.0);
    EXPECT_EQ(material_properties({{"name", "Čelik"}}).k, 50.2);

    // Names are matched with their case.
    EXPECT_THROW(material_properties({{"name", "čelik"}}), ValueError);
    try {
        material_properties({{"rho", 0}, {"cp", 1}, {"k", 1}});
        FAIL();
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "ρ, cₚ i k moraju biti pozitivni.");
    }
    EXPECT_THROW(material_properties({{"name", "Slobodan izbor"}, {"rho", 1}, {"k", 1}}), LookupError);
    // As bare text the free choice brings no rho, cp or k with it, so the lookup of those values
    // fails.
    EXPECT_THROW(validate_params(with({{"material", "Slobodan izbor"}})), LookupError);
}
