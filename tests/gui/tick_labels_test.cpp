#include "gui/canvases.hpp"
#include "gui/round_values.hpp"
#include "gui/tick_labels.hpp"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace tovelin::gui;

namespace {

QStringList texts(std::initializer_list<const char*> utf8)
{
    QStringList list;
    for (const char* t : utf8)
        list << QString::fromUtf8(t);
    return list;
}

// Whether the labels differ from their neighbours and none reads as a signed zero.
bool all_distinct(const QStringList& labels)
{
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (i > 0 && labels[i] == labels[i - 1])
            return false;
        if (labels[i].startsWith(QChar(0x2212)) && !labels[i].contains(QRegularExpression("[1-9]")))
            return false;
    }
    return true;
}

std::vector<double> spaced(double first, double step, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + i * step);
    return values;
}

} // namespace

TEST(DistinctLabels, TheFormatsStandWhereverTheirLabelsDiffer)
{
    struct Case {
        TickFormat format;
        std::vector<double> ticks;
        double step;
        QStringList labels;
    };
    const std::vector<Case> cases = {
        {COMMA, {0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5}, 0.1, texts({"0", "0,1", "0,2", "0,3", "0,4", "0,5"})},
        {COMMA, {-5, -2.5, 0, 2.5}, 2.5, texts({"−5", "−2,5", "0", "2,5"})},
        {COMMA, {1.5e6, 2e6}, 5e5, texts({"1,5e+06", "2e+06"})},
        {COMMA, {0.00001, 0.00002}, 0.00001, texts({"1e−05", "2e−05"})},
        {COMMA_2DEC, {0, 16, 32, 144}, 16, texts({"0,00", "16,00", "32,00", "144,00"})},
        {COMMA_2DEC, {-3.5, 25}, 28.5, texts({"−3,50", "25,00"})},
        // Rounding residues of zero read as zero, without a sign, in either format.
        {COMMA, {-0.2, -0.1, 5.551115123125783e-17, 0.1}, 0.1, texts({"−0,2", "−0,1", "0", "0,1"})},
        {COMMA_2DEC, {-15, -7.5, -1.7763568394002505e-15, 7.5}, 7.5, texts({"−15,00", "−7,50", "0,00", "7,50"})},
        {COMMA, {-0.0}, 0, texts({"0"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.join(' ').toStdString());
        EXPECT_EQ(distinct_labels(c.format, c.ticks, c.step), c.labels);
    }
}

TEST(DistinctLabels, TinySpreadsGetTheFewestDigitsThatTellTheTicksApart)
{
    struct Case {
        const char* what;
        TickFormat format;
        std::vector<double> ticks;
        double step;
    };
    // A colour bar over a spread of 0.004 K, a centre curve over 10 .. 10.00002 K, a level that
    // rounds to a signed zero, and ticks that differ in the seventh significant digit only.
    const std::vector<double> curve = round_values(10, 10.00002, 4, 2, TICK_MANTISSAS);
    const std::vector<Case> cases = {
        {"colour bar, 0.004 K", COMMA_2DEC, spaced(20, 0.0002, 21), 0.0002},
        {"centre curve", COMMA, curve, curve[1] - curve[0]},
        {"signed zero", COMMA_2DEC, {-0.004, 0.996, 1.996}, 1},
        {"seventh digit", COMMA, {123456.1, 123456.2, 123456.3}, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList labels = distinct_labels(c.format, c.ticks, c.step);
        ASSERT_EQ(labels.size(), qsizetype(c.ticks.size()));
        EXPECT_TRUE(all_distinct(labels)) << labels.join(' ').toStdString();
        // They are the labels at the fewest digits that tell the ticks apart, more than the format's own.
        auto at = [&](int digits) {
            QStringList list;
            for (const double tick : c.ticks)
                list << c.format.label(tick, digits);
            return list;
        };
        int digits = c.format.digits;
        while (!all_distinct(at(digits)))
            ++digits;
        EXPECT_GT(digits, c.format.digits);
        EXPECT_EQ(labels, at(digits));
    }
    EXPECT_EQ(distinct_labels(COMMA_2DEC, {-0.004, 0.996, 1.996}, 1), texts({"−0,004", "0,996", "1,996"}));
    EXPECT_EQ(distinct_labels(COMMA, curve, curve[1] - curve[0]).front(), QString("10"));
}
