/*
 * Fills the item's whole rectangle with a continuous-corner shape, then strokes a second, slightly
 * smaller outline unless the border has no width or is fully transparent.
 */
#include "story_card.h"

#include <QPainter>
#include <QPen>

#include "continuous_corners.h"

namespace vibeloom::app {

StoryCard::StoryCard(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &StoryCard::appearanceChanged, this, [this] { update(); });
}

void StoryCard::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width(), height());
    painter->fillPath(continuousRoundedRect(bounds, radius_), color_);
    if (borderWidth_ <= 0 || borderColor_.alpha() == 0)
        return;
    // A pen straddles its path; with width 1 and radius 26, an outline 0.5 further in with radius
    // 25.5 keeps the stroke within the fill.
    const qreal inset = borderWidth_ / 2;
    const QPainterPath outline =
        continuousRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius_ - inset);
    painter->strokePath(outline, QPen(borderColor_, borderWidth_));
}

}  // namespace vibeloom::app
