#include "gui/plottables.hpp"

#include <algorithm>
#include <cmath>

namespace tovelin::gui {

RasterPlottable::RasterPlottable(QCPAxis* key_axis, QCPAxis* value_axis, QCPRange keys, QCPRange values,
                                 Source source)
    : QCPAbstractPlottable(key_axis, value_axis), _keys(keys), _values(values), _source(std::move(source))
{
}

double RasterPlottable::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange RasterPlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const
{
    foundRange = true;
    return _keys;
}

QCPRange RasterPlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const
{
    foundRange = true;
    return _values;
}

void RasterPlottable::draw(QCPPainter* painter)
{
    const QPointF corner_a = coordsToPixels(_keys.lower, _values.upper);
    const QPointF corner_b = coordsToPixels(_keys.upper, _values.lower);
    const QRectF target = QRectF(corner_a, corner_b).normalized();
    if (target.isEmpty())
        return;
    // Export renders through a scaled painter; the raster follows the device's pixels.
    const double scale_x = std::abs(painter->transform().m11()) * painter->device()->devicePixelRatioF();
    const double scale_y = std::abs(painter->transform().m22()) * painter->device()->devicePixelRatioF();
    const QSize device_size(std::max(1, int(std::lround(target.width() * scale_x))),
                            std::max(1, int(std::lround(target.height() * scale_y))));
    if (_image.isNull() || _image.size() != device_size)
        _image = _source(device_size);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, _image);
    painter->restore();
}

void RasterPlottable::drawLegendIcon(QCPPainter*, const QRectF&) const {}

SegmentsPlottable::SegmentsPlottable(QCPAxis* key_axis, QCPAxis* value_axis, std::vector<Segment> segments)
    : QCPAbstractPlottable(key_axis, value_axis), _segments(std::move(segments))
{
}

double SegmentsPlottable::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

namespace {

// The span of one coordinate (the pair of members `a`, `b`) over all segments; found only when there are any.
QCPRange segment_span(const std::vector<Segment>& segments, bool& found, double Segment::*a, double Segment::*b)
{
    found = !segments.empty();
    if (!found)
        return QCPRange(0, 0);
    QCPRange range(segments.front().*a, segments.front().*a);
    for (const Segment& s : segments) {
        range.expand(s.*a);
        range.expand(s.*b);
    }
    return range;
}

} // namespace

QCPRange SegmentsPlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const
{
    return segment_span(_segments, foundRange, &Segment::x0, &Segment::x1);
}

QCPRange SegmentsPlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const
{
    return segment_span(_segments, foundRange, &Segment::y0, &Segment::y1);
}

void SegmentsPlottable::draw(QCPPainter* painter)
{
    QCPAxis* key_axis = keyAxis();
    QCPAxis* value_axis = valueAxis();
    if (!key_axis || !value_axis || _segments.empty())
        return;
    // A piece that starts where the one before it ended continues its line. Along a line, the points
    // closer than half a device pixel to the last one drawn are passed over: a fine grid's many tiny
    // pieces then cost no more than the pixels they cross, and nothing moves by half a pixel or more.
    const double device_scale = std::abs(painter->transform().m11()) * painter->device()->devicePixelRatioF();
    const double min_step = 0.5 / std::max(device_scale, 1e-9);
    const double min_step2 = min_step * min_step;
    // Both axes are linear: a pixel is an offset plus a scale times the coordinate.
    const double x_offset = key_axis->coordToPixel(0), x_scale = key_axis->coordToPixel(1) - x_offset;
    const double y_offset = value_axis->coordToPixel(0), y_scale = value_axis->coordToPixel(1) - y_offset;
    auto pixel = [&](double x, double y) { return QPointF(x_offset + x_scale * x, y_offset + y_scale * y); };
    _pixel_lines.clear();
    QPointF anchor, pending;
    bool has_pending = false;
    const Segment* previous = nullptr;
    for (const Segment& s : _segments) {
        if (!previous || s.x0 != previous->x1 || s.y0 != previous->y1) {
            if (has_pending)
                _pixel_lines.push_back(QLineF(anchor, pending));
            anchor = pixel(s.x0, s.y0);
            has_pending = false;
        }
        const QPointF end = pixel(s.x1, s.y1);
        const QPointF step = end - anchor;
        if (step.x() * step.x() + step.y() * step.y() >= min_step2) {
            _pixel_lines.push_back(QLineF(anchor, end));
            anchor = end;
            has_pending = false;
        } else {
            pending = end;
            has_pending = true;
        }
        previous = &s;
    }
    if (has_pending)
        _pixel_lines.push_back(QLineF(anchor, pending));
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->drawLines(_pixel_lines);
}

void SegmentsPlottable::drawLegendIcon(QCPPainter*, const QRectF&) const {}

} // namespace tovelin::gui
