// The style sheet colours the three validity states on fields and on the stability read-out.
#include "gui/paths.hpp"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

using namespace tovelin::gui;

namespace {

class StyleSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile file(join_path(RESOURCES_DIR(), "style.qss"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        qApp->setStyle(QStyleFactory::create("Fusion"));
        qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    }
    void TearDown() override { qApp->setStyleSheet({}); }
};

// The colour inside the widget near its left edge, once drawn with property state = `state`.
QRgb drawn_with_state(QWidget& widget, const char* state)
{
    widget.setProperty("state", state);
    widget.style()->unpolish(&widget);
    widget.style()->polish(&widget);
    widget.resize(120, 30);
    const QImage image = widget.grab().toImage();
    return image.pixel(6, image.height() / 2);
}

} // namespace

TEST_F(StyleSheet, FieldsAndStabilityLabelShowEachStateInItsOwnColour)
{
    QLineEdit edit;
    QLabel label;
    label.setObjectName("labelFoInfo");
    for (QWidget* widget : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&label)}) {
        const QRgb ok = drawn_with_state(*widget, "ok");
        const QRgb bad = drawn_with_state(*widget, "bad");
        const QRgb warn = drawn_with_state(*widget, "warn");
        EXPECT_NE(ok, bad);
        EXPECT_NE(ok, warn);
        EXPECT_NE(bad, warn);
        EXPECT_GT(qRed(bad), qGreen(bad)) << "bad reads as red";
    }
}
