/*
 * Checks the CSV export against exact bytes on disk, both when it succeeds and when the file
 * system refuses. An export writes the temperatures first and the coordinates second, under a name
 * derived from the first path, and the failure tests rely on that order. small_result and its two
 * expected texts are the shared reference, while ExportTest gives a test an empty folder of its
 * own.
 */
#include "core/export.hpp"

#include "core/errors.hpp"
#include "core/solver.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

using namespace tovelin::core;
namespace fs = std::filesystem;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

// Bottom row first; a negative zero, values that round to -0.0000 and 0.0001, exact ties, non-finite.
Snapshot small_result()
{
    Snapshot result{};
    result.x = Vector(3);
    result.x << 0.0, 0.01, 0.02;
    result.y = Vector(3);
    result.y << 0.0, 0.00001, 2.5e7;
    result.T = Field(3, 3);
    // The exact ties round to the even digit: 0.03125 becomes 0.0312 and 0.96875 becomes 0.9688.
    // 0.00005 is no tie, as its nearest double lies slightly above it, so it becomes 0.0001. NaN
    // loses its sign; infinity and zero keep theirs.
    result.T << -0.0, -0.00004, 0.00005,
                -nan_value, inf_value, -inf_value,
                0.03125, 0.96875, -273.15;
    return result;
}

constexpr const char* small_temperatures = "-0.0000,-0.0000,0.0001\r\n"
                                           "nan,inf,-inf\r\n"
                                           "0.0312,0.9688,-273.1500\r\n";
// Coordinates are not padded to fixed decimals, and very small or large ones go over to exponents.
constexpr const char* small_coordinates = "# x [m] (kolone matrice T)\r\n"
                                          "0,0.01,0.02\r\n"
                                          "# y [m] (redovi matrice T)\r\n"
                                          "0,1e-05,2.5e+07\r\n";

// Binary mode keeps the \r\n pairs as they are. A file that cannot be opened reads as empty text,
// so the comparison fails rather than throws.
std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name keeps tests that run at the same time apart; the removal before creation
        // clears what an aborted run left behind.
        folder = fs::temp_directory_path() / (std::string("tovelin_export_") + test->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string file(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
};

} // namespace

TEST_F(ExportTest, WritesBothFilesByteForByte)
{
    // The export accepts a FinalResult as well as the bare Snapshot used in the tests below.
    FinalResult result{small_result(), StepReport{}, true};
    const ExportAnswer answer = export_temperature_csv({file("polje.csv"), result});

    EXPECT_EQ(answer.path, file("polje.csv"));
    EXPECT_EQ(answer.coords_path, file("polje_koordinate.csv"));
    EXPECT_EQ(read_bytes(answer.path), small_temperatures);
    EXPECT_EQ(read_bytes(answer.coords_path), small_coordinates);
}

TEST_F(ExportTest, DefaultGridCoordinatesHaveAtMostTwoDecimals)
{
    const Grid g = grid(default_params());
    Snapshot result{};
    result.x = g.x;
    result.y = g.y;
    result.T = Field::Zero(g.ny, g.nx);
    const ExportAnswer answer = export_temperature_csv({file("d.csv"), result});

    // Computed grid points can miss their decimal by a rounding error, which must not show as a
    // long tail of digits. One line serves both axes, since the default grid has the same 51
    // positions each way.
    const std::string line = "0,0.01,0.02,0.03,0.04,0.05,0.06,0.07,0.08,0.09,0.1,0.11,0.12,0.13,0.14,0.15,0.16,"
                             "0.17,0.18,0.19,0.2,0.21,0.22,0.23,0.24,0.25,0.26,0.27,0.28,0.29,0.3,0.31,0.32,0.33,"
                             "0.34,0.35,0.36,0.37,0.38,0.39,0.4,0.41,0.42,0.43,0.44,0.45,0.46,0.47,0.48,0.49,0.5\r\n";
    EXPECT_EQ(read_bytes(answer.coords_path),
              "# x [m] (kolone matrice T)\r\n" + line + "# y [m] (redovi matrice T)\r\n" + line);
}

TEST(ExportNames, CoordinatesFileNameRule)
{
    // Only a final ".csv", in upper or lower case, is cut off before "_koordinate.csv" is added.
    // In "a.csv.bak" it is not final and "csv" has no dot, so both names stay whole; ".csv" alone
    // leaves nothing in front.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"out/a.csv", "out/a_koordinate.csv"},
        {"out/a.CSV", "out/a_koordinate.csv"},
        {"out/a.Csv", "out/a_koordinate.csv"},
        {"out/a.txt", "out/a.txt_koordinate.csv"},
        {"out/a.csv.bak", "out/a.csv.bak_koordinate.csv"},
        {"csv", "csv_koordinate.csv"},
        {".csv", "_koordinate.csv"},
        {"out/čvor.cSv", "out/čvor_koordinate.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coordinates_path(c.path), c.expected) << c.path;
}

TEST_F(ExportTest, MixedCaseEndingPutsCoordinatesBesideTheTemperatureFile)
{
    const ExportAnswer answer = export_temperature_csv({file("polje.CSV"), small_result()});
    EXPECT_EQ(answer.coords_path, file("polje_koordinate.csv"));
    EXPECT_EQ(read_bytes(file("polje_koordinate.csv")), small_coordinates);
}

TEST_F(ExportTest, OverwriteLeavesNoOldLine)
{
    // These 42 temperatures need far more bytes than the nine of small_result, so writing over the
    // old file without emptying it would leave a tail.
    Snapshot larger{};
    larger.x = Vector::LinSpaced(6, 0.0, 0.5);
    larger.y = Vector::LinSpaced(7, 0.0, 0.6);
    larger.T = Field::Constant(7, 6, 1234.5);
    export_temperature_csv({file("r.csv"), larger});

    const ExportAnswer answer = export_temperature_csv({file("r.csv"), small_result()});
    EXPECT_EQ(read_bytes(answer.path), small_temperatures);
    EXPECT_EQ(read_bytes(answer.coords_path), small_coordinates);
}

TEST_F(ExportTest, FailedTemperatureFileLeavesNoCoordinatesFile)
{
    std::ofstream(folder / "plain.txt") << "x";
    fs::create_directory(folder / "taken.csv");
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {file("plain.txt") + "/t.csv", ENOTDIR},
        {file("missing") + "/t.csv", ENOENT},
        {file("taken.csv"), EISDIR}, // its coordinates file could be written, so it shows nothing is
        {"/dev/full", ENOSPC},       // opens, then every write fails
    };
    for (const auto& c : cases) {
        try {
            export_temperature_csv({c.path, small_result()});
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const FileSystemError& error) {
            EXPECT_EQ(error.system_message, std::generic_category().message(c.code));
            EXPECT_EQ(error.path, c.path);
        }
        EXPECT_FALSE(fs::exists(coordinates_path(c.path))) << c.path;
    }
}

TEST_F(ExportTest, FailedCoordinatesFileKeepsTheCompleteTemperatureFile)
{
    // A directory under the second name lets the temperatures succeed and only the coordinates
    // fail. The error then carries the derived path, not the one passed in, and the finished first
    // file is not rolled back.
    fs::create_directory(folder / "r_koordinate.csv");
    try {
        export_temperature_csv({file("r.csv"), small_result()});
        ADD_FAILURE() << "no error";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.system_message, std::generic_category().message(EISDIR));
        EXPECT_EQ(error.path, file("r_koordinate.csv"));
    }
    EXPECT_EQ(read_bytes(file("r.csv")), small_temperatures);
}

TEST_F(ExportTest, PathWithANulByteIsRefusedBeforeAnythingIsWritten)
{
    // Cut at the NUL, both names would be "T.csv": the coordinates would overwrite the temperatures.
    std::ofstream(folder / "T.csv") << "old";
    // Appending a literal with the NUL inside would stop at it, so the byte is added as a string
    // of length one.
    const std::string path = file("T.csv") + std::string(1, '\0') + "x.csv";
    try {
        export_temperature_csv({path, small_result()});
        ADD_FAILURE() << "no error";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.system_message, std::generic_category().message(EINVAL));
        EXPECT_EQ(error.path, path);
        // The path field keeps the raw NUL, while the message spells it as \0; a raw one would cut
        // what() short.
        EXPECT_EQ(std::string(error.what()), error.system_message + ": '" + file("T.csv") + "\\0x.csv'");
    }
    EXPECT_EQ(read_bytes(folder / "T.csv"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}
