#include "core/numfmt.hpp"
#include "core/record.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace tovelin::core;

namespace {

// Builds a German locale (decimal comma) in a private folder, so the test does not depend on
// which locales the machine has compiled.
bool use_comma_locale()
{
    const auto folder = std::filesystem::temp_directory_path() / "tovelin-locale-test";
    std::filesystem::create_directories(folder);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string()
                                + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

} // namespace

TEST(LocaleIndependence, NumbersReadAndWriteTheSameUnderACommaLocale)
{
    if (!use_comma_locale())
        GTEST_SKIP() << "no comma locale can be built here";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(format_fixed(1.5, 2), "1.50");
    EXPECT_EQ(format_general(0.0232491, 4), "0.02325");
    EXPECT_EQ(format_exponent(1.16245e-4, 3), "1.162e-04");
    EXPECT_EQ(to_double("0.005"), 0.005);
    EXPECT_THROW(to_double("0,005"), std::exception);

    std::setlocale(LC_ALL, "C");
}
