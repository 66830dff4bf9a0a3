#include "bolt_symbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace vibeloom::app {
namespace {

// The bolt in a 12 × 18 box; the symbol is as tall as a capital letter plus
// a little, like a symbol glyph set beside text.
constexpr qreal kBoxWidth = 12;
constexpr qreal kBoxHeight = 18;
constexpr qreal kHeightPerPixelSize = 0.92;

QPainterPath boltPath() {
    QPainterPath path;
    path.moveTo(7.6, 0);
    path.lineTo(0.6, 10.2);
    path.lineTo(5.6, 10.2);
    path.lineTo(4.2, 18);
    path.lineTo(11.4, 7.4);
    path.lineTo(6.4, 7.4);
    path.closeSubpath();
    return path;
}

}  // namespace

BoltSymbol::BoltSymbol(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &BoltSymbol::appearanceChanged, this, [this] { update(); });
    setPixelSize(pixelSize_);
}

void BoltSymbol::setPixelSize(int size) {
    pixelSize_ = size;
    const qreal height = size * kHeightPerPixelSize;
    setImplicitSize(height * kBoxWidth / kBoxHeight, height);
    emit appearanceChanged();
}

void BoltSymbol::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal scale = std::min(width() / kBoxWidth, height() / kBoxHeight);
    painter->translate((width() - kBoxWidth * scale) / 2, (height() - kBoxHeight * scale) / 2);
    painter->scale(scale, scale);
    // A round outline in the fill colour softens the tips, as a symbol font's bolt.
    QPen pen(color_, 1.2);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(color_);
    painter->drawPath(boltPath());
}

}  // namespace vibeloom::app
