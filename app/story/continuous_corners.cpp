#include "continuous_corners.h"

#include <algorithm>

namespace vibeloom::app {
namespace {

// The corner reaches this far along each edge, in units of the radius; the
// control points follow the well-known approximation of iOS's continuous corners.
constexpr qreal kCornerExtent = 1.52866483;

// One corner in a frame where the corner point is the origin, the incoming
// edge runs along -x and the outgoing edge along +y; `map` places it.
template <typename Map>
void addCorner(QPainterPath& path, qreal r, Map map) {
    path.lineTo(map(-kCornerExtent * r, 0));
    path.cubicTo(map(-1.08849323 * r, 0), map(-0.86840689 * r, 0),
                 map(-0.63149399 * r, 0.07491100 * r));
    path.cubicTo(map(-0.37282392 * r, 0.16905899 * r), map(-0.16905899 * r, 0.37282392 * r),
                 map(-0.07491100 * r, 0.63149399 * r));
    path.cubicTo(map(0, 0.86840689 * r), map(0, 1.08849323 * r), map(0, kCornerExtent * r));
}

}  // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    const qreal r =
        std::clamp(radius, qreal(0), std::min(rect.width(), rect.height()) / (2 * kCornerExtent));
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    path.moveTo(rect.left() + kCornerExtent * r, rect.top());
    addCorner(path, r, [&](qreal x, qreal y) { return QPointF(rect.right() + x, rect.top() + y); });
    addCorner(path, r,
              [&](qreal x, qreal y) { return QPointF(rect.right() - y, rect.bottom() + x); });
    addCorner(path, r,
              [&](qreal x, qreal y) { return QPointF(rect.left() - x, rect.bottom() - y); });
    addCorner(path, r, [&](qreal x, qreal y) { return QPointF(rect.left() + y, rect.top() - x); });
    path.closeSubpath();
    return path;
}

}  // namespace vibeloom::app
