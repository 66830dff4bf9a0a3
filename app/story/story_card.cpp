#include "story_card.h"

#include <QPainter>
#include <QPen>
#include <QQuickWindow>
#include <QSGImageNode>
#include <cmath>

#include "continuous_corners.h"

namespace vibeloom::app {

StoryCard::StoryCard(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    connect(this, &StoryCard::appearanceChanged, this, [this] {
        imageStale_ = true;
        update();
    });
}

void StoryCard::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        imageStale_ = true;
        update();
    }
}

void StoryCard::paint(QPainter* painter) const {
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width(), height());
    painter->fillPath(continuousRoundedRect(bounds, radius_), color_);
    if (borderWidth_ <= 0 || borderColor_.alpha() == 0)
        return;
    const qreal inset = borderWidth_ / 2;
    const QPainterPath outline =
        continuousRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius_ - inset);
    painter->strokePath(outline, QPen(borderColor_, borderWidth_));
}

QSGNode* StoryCard::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    // Pages are drawn at scale 1; a card on a high-density screen stays sharp.
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QSize pixels(static_cast<int>(std::ceil(width() * ratio)),
                       static_cast<int>(std::ceil(height() * ratio)));
    if (pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node || imageStale_ || drawnRatio_ != ratio) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            paint(&painter);
        }
        delete node;  // and its texture: a swapped texture is not freed for sure
        node = window()->createImageNode();
        node->setTexture(window()->createTextureFromImage(image));
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        imageStale_ = false;
        drawnRatio_ = ratio;
    }
    node->setRect(QRectF(QPointF(0, 0), QSizeF(pixels) / ratio));
    return node;
}

}  // namespace vibeloom::app
