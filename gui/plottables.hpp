#pragma once
// Two plottables that QCustomPlot lacks: a raster image stretched over a data rectangle, and a
// batch of unconnected line segments. Both draw without antialiasing tricks of their own.

#include "gui/contouring.hpp"

#include <qcustomplot.h>

#include <functional>
#include <vector>

namespace tovelin::gui {

// An image covering [keys] x [values] in data coordinates, drawn pixel for pixel without smoothing.
// The source makes the image for the size in device pixels that the rectangle covers; the image
// is kept until that size changes, so repaints of other layers cost nothing here.
class RasterPlottable : public QCPAbstractPlottable {
    Q_OBJECT
public:
    using Source = std::function<QImage(QSize device_pixels)>;

    RasterPlottable(QCPAxis* key_axis, QCPAxis* value_axis, QCPRange keys, QCPRange values, Source source);

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    QCPRange _keys;
    QCPRange _values;
    Source _source;
    QImage _image;
};

// Straight segments in data coordinates, all with the plottable's pen. A segment that starts where
// the one before it ended continues its line, which is drawn without its sub-pixel detail.
class SegmentsPlottable : public QCPAbstractPlottable {
    Q_OBJECT
public:
    SegmentsPlottable(QCPAxis* key_axis, QCPAxis* value_axis, std::vector<Segment> segments);

    const std::vector<Segment>& segments() const { return _segments; }

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    std::vector<Segment> _segments;
    QVector<QLineF> _pixel_lines; // reused between draws
};

} // namespace tovelin::gui
