#include "gui/canvases.hpp"
#include "gui/tick_labels.hpp"

#include <gtest/gtest.h>

using namespace tovelin::gui;

namespace {

QStringList texts(std::initializer_list<const char*> utf8)
{
    QStringList list;
    for (const char* t : utf8)
        list << QString::fromUtf8(t);
    return list;
}

struct LabelCase {
    TickFormat format;
    std::vector<double> ticks;
    double step;
    QStringList labels;
    double unit = 1;
};

void expect_labels(const std::vector<LabelCase>& cases)
{
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.labels.join(' ').toStdString());
        EXPECT_EQ(tick_labels(c.format, c.ticks, c.step, c.unit), c.labels);
    }
}

} // namespace

TEST(TickLabels, TheFormatsStandWhereverTheyNameTheirTicks)
{
    expect_labels({
        {COMMA, {0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5}, 0.1, texts({"0", "0,1", "0,2", "0,3", "0,4", "0,5"})},
        {COMMA, {-5, -2.5, 0, 2.5}, 2.5, texts({"−5", "−2,5", "0", "2,5"})},
        {COMMA, {10, 12.5, 15}, 2.5, texts({"10", "12,5", "15"})},
        {COMMA, {1.5e6, 2e6}, 5e5, texts({"1,5e+06", "2e+06"})},
        {COMMA, {0.00001, 0.00002}, 0.00001, texts({"1e−05", "2e−05"})},
        {COMMA, {-2e186, -1.75e186}, 2.5e185, texts({"−2e+186", "−1,75e+186"})},
        {COMMA_2DEC, {0, 16, 32, 144}, 16, texts({"0,00", "16,00", "32,00", "144,00"})},
        {COMMA_2DEC, {-3.5, 25}, 28.5, texts({"−3,50", "25,00"})},
        {COMMA_2DEC, {9.9000000000000021, 10.800000000000002, 11.700000000000003}, 0.9,
         texts({"9,90", "10,80", "11,70"})},
        // Rounding residues of zero read as zero, without a sign, in either format.
        {COMMA, {-0.2, -0.1, 5.551115123125783e-17, 0.1}, 0.1, texts({"−0,2", "−0,1", "0", "0,1"})},
        {COMMA_2DEC, {-15, -7.5, -1.7763568394002505e-15, 7.5}, 7.5, texts({"−15,00", "−7,50", "0,00", "7,50"})},
        {COMMA, {-0.0}, 0, texts({"0"})},
    });
}

TEST(TickLabels, AnAxisGetsTheFewestExtraDigitsThatNameEveryTick)
{
    expect_labels({
        // The colour bar of a field from 0 to 0,1: every third level of a step of 0,005.
        {COMMA_2DEC, {0, 0.015, 0.03, 0.045, 0.06, 0.075, 0.09}, 0.015,
         texts({"0,000", "0,015", "0,030", "0,045", "0,060", "0,075", "0,090"})},
        // From −0,004 to 0,004, a level with a rounding residue included.
        {COMMA_2DEC, {-0.0036, -0.0024, -0.0012, 0, 0.0012000000000000005, 0.0024, 0.0036}, 0.0012,
         texts({"−0,0036", "−0,0024", "−0,0012", "0,0000", "0,0012", "0,0024", "0,0036"})},
        // From 20 to 20,001: a step of 0,00015, not 1, 2, 2, 1 in the last digit.
        {COMMA_2DEC, {20, 20.000149999999998, 20.000299999999999, 20.000450000000001, 20.000599999999999}, 0.00015,
         texts({"20,00000", "20,00015", "20,00030", "20,00045", "20,00060"})},
        // The centre curve early in a run.
        {COMMA, {10, 10.000002500000001, 10.000005, 10.000007500000001, 10.00001}, 2.5e-6,
         texts({"10", "10,0000025", "10,000005", "10,0000075", "10,00001"})},
        // Distinct but rounded to a signed zero, or to neighbours that read alike.
        {COMMA_2DEC, {-0.004, 0.996, 1.996}, 1, texts({"−0,004", "0,996", "1,996"})},
        {COMMA, {123456.1, 123456.2, 123456.3}, 0.1, texts({"123456,1", "123456,2", "123456,3"})},
        {COMMA_2DEC, {20, 20.0002, 20.0004}, 0.0002, texts({"20,0000", "20,0002", "20,0004"})},
    });
}

TEST(TickLabels, FixedPointTakesTheExponentFormOutsideItsRange)
{
    expect_labels({
        {COMMA_2DEC, {1e200, 1.075e200, 1.15e200}, 7.5e198, texts({"1e+200", "1,075e+200", "1,15e+200"})},
        {COMMA_2DEC, {-4e304, -2e304, 0, 2e304}, 2e304, texts({"−4e+304", "−2e+304", "0", "2e+304"})},
        {COMMA_2DEC, {1e-21, 1.15e-21, 1.3e-21}, 1.5e-22, texts({"1e−21", "1,15e−21", "1,3e−21"})},
        {COMMA_2DEC, {0, 4e-8, 8e-8, 1.2000000000000002e-7}, 4e-8, texts({"0", "4e−08", "8e−08", "1,2e−07"})},
        {COMMA_2DEC, {-1e-20, -0.5e-20, 0, 0.5e-20}, 0.5e-20, texts({"−1e−20", "−5e−21", "0", "5e−21"})},
        // The edges of the fixed-point range.
        {COMMA_2DEC, {0, 0.0001}, 0.0001, texts({"0,0000", "0,0001"})},
        {COMMA_2DEC, {0, 0.00005}, 0.00005, texts({"0", "5e−05"})},
        {COMMA_2DEC, {0, 4e8, 8e8}, 4e8, texts({"0,00", "400000000,00", "800000000,00"})},
        {COMMA_2DEC, {0, 5e8, 1e9}, 5e8, texts({"0", "5e+08", "1e+09"})},
        // A lone tick of zero in the form of the ticks it was picked from.
        {COMMA_2DEC, {0}, 0.5, texts({"0,00"})},
        {COMMA_2DEC, {1.6e-292}, 1e308, texts({"0"})},
        // A spread of a millionth of the largest magnitude still reads in few characters.
        {COMMA_2DEC, {1e200, 1.00000015e200, 1.0000003e200}, 1.5e193,
         texts({"1e+200", "1,00000015e+200", "1,0000003e+200"})},
    });
}

TEST(TickLabels, TicksFartherApartThanTheLargestDoubleNameTheirTicks)
{
    // Their distance, 1,8e308, has a value only in units of 2^1023, as the colour bar's coordinates.
    constexpr double unit = 0x1p1023;
    constexpr double step = 8e307 / unit + 1e308 / unit;
    expect_labels({
        {COMMA_2DEC, {-1e308, 8e307}, step, texts({"−1e+308", "8e+307"}), unit},
        {COMMA_2DEC, {-1e308}, step, texts({"−1e+308"}), unit},
        {COMMA_2DEC, {-9e307}, step, texts({"−9e+307"}), unit},
        {COMMA_2DEC, {-9e307, 1.1e292, 9e307}, 9e307 / unit, texts({"−9e+307", "0", "9e+307"}), unit},
        {COMMA, {-1.5e308, 1.5e308}, 1.5e308 / unit * 2, texts({"−1,5e+308", "1,5e+308"}), unit},
    });
}
