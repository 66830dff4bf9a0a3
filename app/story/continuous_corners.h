#pragma once
#include <QPainterPath>
#include <QRectF>

namespace vibeloom::app {

// The outline of `rect` with continuous ("squircle") corners of the given
// radius (limited so the corners never overlap): the curvature eases into the
// straight edges instead of starting abruptly as a circular arc does.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

}  // namespace vibeloom::app
