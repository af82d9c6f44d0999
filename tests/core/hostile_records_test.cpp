// Generated parameter sets, from tables of odd and bad values for every key: each public function
// of the core either returns or throws one of the program's errors, and leaves the caller's record
// exactly as it was.

#include "core/errors.hpp"
#include "core/export.hpp"
#include "core/materials.hpp"
#include "core/solver.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

using namespace tovelin::core;
namespace fs = std::filesystem;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

// Records worth running: a small grid and a short run, so that the whole table stays fast.
constexpr long long small_grid = 1000;
constexpr double short_run = 100;
constexpr long long steps_per_call = 25;

// The length of 5 keeps the text beyond the NUL, and the split literal stops \0 and 1 from being
// read as one octal escape.
const std::string nul_text("0.5\0" "1", 5);

// Values of every kind that no key or only some keys accept.
const std::vector<Record>& odd_values()
{
    // Built once and shared by reference. Among the numbers are the smallest subnormal, the
    // smallest normal double and integers at the ends of the 64-bit ranges; among the texts are
    // decimal commas, underscores in and out of place, magnitudes outside the range of double and
    // bytes that are not valid UTF-8.
    static const std::vector<Record> values{
        nullptr, true, false, Record::array(), Record::array({"\xff"}), Record::array({1.0, 2.0}), Record::object(),
        Record{{"\xff", "\xC3"}}, nan_value, inf_value, -inf_value, 5e-324, -5e-324, 2.2250738585072014e-308, 1e308,
        -1e308, 0.0, -0.0, -1.0, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(),
        "", " ", " 0.5 ", "\t1e-3\n", "0,5", "1,000.5", "1_000", "1__0", "_1", "1_", "1e400", "-1e-400", "nan",
        "-Infinity", "abc", "\xff", "0.5\xff", nul_text, "\xC2\x85", "Bakar (Cu)", "explicit",
    };
    return values;
}

// The values tried for one key: plausible ones, which validate (alone), and bad ones of the key's
// own kind; odd_values come on top of the bad ones.
struct Choices {
    std::vector<Record> plausible;
    // May be empty, as for the temperatures; value_for then turns to odd_values.
    std::vector<Record> bad;
};

Choices choices_for(const std::string& key)
{
    // Plausible holds for one value, not for a pair: a length of 0.025 with a step of 0.01 gives
    // 2.5 intervals.
    if (key == "Lx" || key == "Ly")
        return {{0.02, 0.05, 0.1, "0.05", 0.025, 0.5}, {999.0, 1000.0, 499.0, 1e308, 0.01}};
    if (key == "dx" || key == "dy")
        return {{0.01, 0.005, " 0.01 ", 0.0025, "1_0e-3"}, {1.0, 4e-9, 1e-11, 1e-300, 5e-324}};
    if (key == "material")
        return {{"Bakar (Cu)", "Voda", "Čelik", Record{{"rho", 1000}, {"cp", "4000"}, {"k", 0.5}},
                 Record{{"name", "Voda"}, {"rho", "x"}},
                 Record{{"name", "Slobodan izbor"}, {"rho", 1}, {"cp", 1}, {"k", 1}},
                 Record{{"rho", 5e-324}, {"cp", 1e308}, {"k", 1e308}}, Record{{"rho", nan_value}, {"cp", 1}, {"k", 1}}},
                {"Slobodan izbor", "Zlato", "\xff", Record{{"name", {"\xff"}}}, Record{{"rho", 0}, {"cp", 1}, {"k", 1}},
                 Record{{"rho", 1}, {"cp", 1}}, Record{{"name", 5}}, Record{{"rho", "\xff"}, {"cp", 1}, {"k", 1}}}};
    // The length of 9 makes the NUL part of the text, so that entry is not equal to "explicit".
    if (key == "method")
        return {{"explicit", "crank_nicolson", "implicit"},
                {"abc", "\xff", Record::array({"\xff"}), std::string("explicit\0", 9), "Explicit"}};
    if (key == "dt")
        return {{0.01, 0.001, "0.01", 0.05}, {2.0, 1e-300, 5e-324}};
    if (key == "t_end")
        return {{0.05, 0.1, 1.0, "0.3"}, {1e300, 0.01}};
    if (key == "steady_tol")
        return {{1e-5, "1e-5", 1e3}, {1e-300}};
    if (key == "kind")
        return {{"dirichlet", "insulated", "convection"}, {"zid", Record::array({"\xff"}), "\xff", "Dirichlet"}};
    if (key == "h")
        return {{0.0, 10.0, "5", 1e308}, {-1.0}};
    // The fallback also serves the names "side", "bc" and "record", where a plain number or text
    // then stands in place of a whole record.
    return {{0.0, 150.0, "20", -500.0, 5000.0}, {}}; // T0, T, T_inf, extra keys, whole records
}

// A plausible value, or with probability `badness` a bad or an odd one.
Record value_for(const std::string& key, double badness, std::mt19937& random)
{
    // An empty list must not get here, as size() − 1 would wrap around. The plausible lists always
    // have entries; the bad ones are checked first.
    const auto pick = [&](const std::vector<Record>& values) {
        return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
    };
    const Choices choices = choices_for(key);
    if (!std::bernoulli_distribution(badness)(random))
        return pick(choices.plausible);
    // At a badness of 0.4 about a fifth of the values are bad and a fifth odd; with an empty bad
    // list the odd ones take the whole share.
    if (!choices.bad.empty() && std::bernoulli_distribution(0.5)(random))
        return pick(choices.bad);
    return pick(odd_values());
}

Record side_condition(double badness, std::mt19937& random)
{
    if (std::bernoulli_distribution(badness / 4)(random))
        return value_for("side", badness, random);
    Record side = Record::object();
    for (const char* key : {"kind", "T", "h", "T_inf", "extra"}) {
        // The key is a char pointer, so it is compared as a string, by text and not by address. At
        // badness 0 the four real keys are all present and "extra" never is; at 0.4 they appear
        // with probabilities 0.8 and 0.4.
        if (std::bernoulli_distribution(key == std::string("extra") ? badness : 1.0 - badness / 2)(random))
            side[key] = value_for(key, badness, random);
    }
    return side;
}

Record boundary_conditions(double badness, std::mt19937& random)
{
    if (std::bernoulli_distribution(badness / 4)(random))
        return value_for("bc", badness, random);
    Record bc = Record::object();
    // "front" and "\xff" name no side, yet they are drawn as often as the real ones, even at
    // badness 0.
    for (const char* side : {"top", "bottom", "left", "right", "front", "\xff"}) {
        if (std::bernoulli_distribution(0.5)(random))
            bc[side] = side_condition(badness, random);
    }
    return bc;
}

Record generated_record(std::mt19937& random)
{
    // Most records carry a few bad values among plausible ones; some none, some many.
    constexpr double badness_levels[] = {0.0, 0.02, 0.08, 0.4};
    const double badness = badness_levels[std::uniform_int_distribution<int>(0, 3)(random)];
    if (std::bernoulli_distribution(badness / 10)(random))
        return value_for("record", badness, random);
    Record params = Record::object();
    for (const char* key : {"Lx", "Ly", "dx", "dy", "material", "T0", "method", "dt", "t_end", "steady_tol"}) {
        if (std::bernoulli_distribution(0.75)(random))
            params[key] = value_for(key, badness, random);
    }
    if (std::bernoulli_distribution(0.05)(random)) {
        // Grids at the node limit, on both sides of it, and steps absurdly small for the size.
        constexpr struct {
            // The first entry has 1000 · 500 = 500000 nodes, the second 1001 · 500 = 500500; 0.706
            // by 0.001 gives 707 · 707 = 499849. The last two ask for 2.5e8 and 1e11 intervals
            // along x.
            double Lx, dx, Ly, dy;
        } limit_grids[] = {
            {999.0, 1.0, 499.0, 1.0}, {1000.0, 1.0, 499.0, 1.0}, {0.999, 0.001, 0.499, 0.001},
            {0.706, 0.001, 0.706, 0.001}, {1.0, 4e-9, 1.0, 0.1}, {1.0, 1e-11, 1e-11, 1.0},
        };
        std::uniform_int_distribution<std::size_t> which(0, std::size(limit_grids) - 1);
        const auto& sizes = limit_grids[which(random)];
        params["Lx"] = sizes.Lx;
        params["dx"] = sizes.dx;
        params["Ly"] = sizes.Ly;
        params["dy"] = sizes.dy;
    }
    if (std::bernoulli_distribution(0.6)(random))
        params["bc"] = boundary_conditions(badness, random);
    for (const char* extra : {"zeta", "props", "\xff", ""}) {
        if (std::bernoulli_distribution(0.1)(random))
            params[extra] = value_for(extra, badness, random);
    }
    return params;
}

// Equal down to the bits of every number: NaN equals NaN and -0.0 differs from 0.0.
bool same(const Record& a, const Record& b)
{
    // An integer 1 and a floating 1.0 compare equal with ==, so the types are checked first.
    if (a.type() != b.type())
        return false;
    if (a.is_number_float())
        return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
    if (a.is_structured()) {
        if (a.size() != b.size())
            return false;
        // Equal sizes were checked above, so j cannot pass its end. key() may be asked of object
        // iterators only, hence the test before it.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if ((a.is_object() && i.key() != j.key()) || !same(*i, *j))
                return false;
        }
        return true;
    }
    return a == b;
}

class HostileRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / "tovelin_hostile_records";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs `body`: returning and throwing one of the program's errors both pass.
    bool call(const char* function, const Record& params, const std::function<void()>& body)
    {
        // The result tells exercise whether the call gave something to go on with. Exceptions
        // outside the program's own are recorded as failures and not passed on, so the remaining
        // calls for this record still run.
        try {
            body();
            return true;
        } catch (const Error&) {
            return false;
        } catch (const std::exception& e) {
            ADD_FAILURE() << function << " threw " << typeid(e).name() << " (" << e.what() << ") for "
                          << printable_value(params);
        } catch (...) {
            ADD_FAILURE() << function << " threw a non-standard exception for " << printable_value(params);
        }
        return false;
    }

    // Takes one record through the core in the order a caller would: first the functions that
    // accept raw parameters, then validation, and only for a valid and small case the state, its
    // steps, the snapshot and the export.
    void exercise(const Record& params)
    {
        call("validate_params", params, [&] { validate_params(params); });
        call("grid", params, [&] { grid(params); });
        call("stability", params, [&] { stability(params); });
        call("material_properties", params, [&] { material_properties(params); });
        if (params.is_object()) {
            for (const auto& [key, value] : params.items()) {
                call("to_double", params, [&] { to_double(value); });
                call("printable_value", params, [&] { printable_value(value); });
                call("printable", params, [&] { printable(key); });
            }
            if (params.contains("method") && params["method"].is_string())
                theta_of(params["method"].get_ref<const std::string&>());
            if (params.contains("material")) {
                // material_properties got the whole record above; here it gets the material
                // itself, with a bare name wrapped in a record under "name".
                const Record& material = params["material"];
                call("material_properties", params,
                     [&] { material_properties(material.is_object() ? material : Record{{"name", material}}); });
            }
        }

        Record p;
        // After a refusal, init_state and run still get the raw record, as neither may rely on the
        // caller having validated it.
        if (!call("validate_params", params, [&] { p = validate_params(params); })) {
            call("init_state", params, [&] { init_state(params); });
            call("run", params, [&] { run(params); });
            return;
        }
        const Grid g = grid(p);
        // A plate of 0.05 by 0.05 with steps of 0.0025 has 21 · 21 = 441 nodes and goes on; one of
        // 0.1 by 0.1 has 41 · 41 = 1681 and stops here.
        if (g.nx * g.ny > small_grid)
            return;
        SolverState state;
        if (!call("init_state", params, [&] { state = init_state(params); }))
            return;
        // Nothing returns early from here on: after an advance that ends in an Error, the state
        // must still stand up to a snapshot and a reading of its centre.
        call("advance", params, [&] { advance(state, steps_per_call); });
        Snapshot result;
        call("snapshot", params, [&] { result = snapshot(state); });
        call("center_temperature", params, [&] { center_temperature(state); });
        call("center_temperature", params, [&] { center_temperature(result); });
        if (++built_states % 20 == 0)
            call("export_temperature_csv", params,
                 [&] { export_temperature_csv({(folder / "T.csv").string(), result}); });
        if (p["t_end"].get<double>() / p["dt"].get<double>() <= short_run)
            call("run", params, [&] { run(params); });
    }

    fs::path folder;
    // Counts the states built over the whole table, so that only every twentieth is written to
    // disk.
    int built_states = 0;
};

TEST_F(HostileRecords, EveryPublicFunctionReturnsOrThrowsOurErrorAndKeepsTheRecord)
{
    constexpr unsigned seed = 20260613;
    constexpr int records = 3000;
    // One generator runs through the whole table, so a record depends on the draws before it, and
    // a changed value list or an added draw alters those that follow. The standard leaves the
    // distributions' algorithms open, so the seed is sure to repeat a record only with the same
    // standard library.
    std::mt19937 random(seed);
    for (int n = 0; n < records; ++n) {
        const Record params = generated_record(random);
        const Record before = params;
        exercise(params);
        EXPECT_TRUE(same(params, before)) << "record " << n << " of seed " << seed << " changed";
        if (HasFailure())
            break; // one record's report is enough to reproduce it
    }
}

} // namespace
