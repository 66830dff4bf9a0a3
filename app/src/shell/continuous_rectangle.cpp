/*
 * Fills and optionally outlines the path that continuousRoundedRect() returns. Each setter drops
 * an unchanged value, otherwise stores it and calls changed(), which schedules a repaint. paint()
 * builds the path anew from the fields and the item's current size.
 */
#include "shell/continuous_rectangle.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace vibeloom::app {
ContinuousRectangle::ContinuousRectangle(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ContinuousRectangle::setColor(const QColor& color) {
    if (color == color_)
        return;
    color_ = color;
    changed();
}

void ContinuousRectangle::setBorderColor(const QColor& color) {
    if (color == borderColor_)
        return;
    borderColor_ = color;
    changed();
}

void ContinuousRectangle::setBorderWidth(qreal width) {
    if (width == borderWidth_)
        return;
    borderWidth_ = width;
    changed();
}

void ContinuousRectangle::setRadius(qreal radius) {
    if (radius == radius_)
        return;
    radius_ = radius;
    changed();
}

void ContinuousRectangle::changed() {
    update();
    emit appearanceChanged();
}

void ContinuousRectangle::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so moving the path in by half the border keeps the stroke
    // inside the item: with width 100 and border 2 it runs from 1 to 99, and radius 12 becomes 11.
    const qreal inset = borderWidth_ / 2;
    const QRectF rect = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    const QPainterPath path = continuousRoundedRect(rect, radius_ - inset);
    painter->fillPath(path, color_);
    // A QPen of width 0 draws a one-pixel line rather than none, hence the width test.
    if (borderWidth_ > 0 && borderColor_.alpha() > 0)
        painter->strokePath(path, QPen(borderColor_, borderWidth_));
}

}  // namespace vibeloom::app
