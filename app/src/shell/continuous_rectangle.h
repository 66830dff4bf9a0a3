/*
 * Declares a painted QML item whose properties all share one notify signal, so changing one of
 * them makes bindings on the others evaluate again too. Writes pass through the setters into one
 * private method that repaints and signals.
 */
#pragma once
// A rounded rectangle with continuous ("squircle") corners: the curvature
// eases into the straight edges instead of starting abruptly as a circular
// arc does.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

#include "continuous_corners.h"

namespace vibeloom::app {

class ContinuousRectangle : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY appearanceChanged)

  public:
    explicit ContinuousRectangle(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    qreal borderWidth() const { return borderWidth_; }
    void setBorderWidth(qreal width);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);

    void paint(QPainter* painter) override;

  signals:
    void appearanceChanged();

  private:
    void changed();

    QColor color_ = Qt::white;
    // A transparent colour or a zero width is each enough to suppress the outline, so a visible
    // border needs both properties set.
    QColor borderColor_ = Qt::transparent;
    qreal borderWidth_ = 0;
    // Measured at the border's outer edge; paint() takes off half the border width for the path
    // itself.
    qreal radius_ = 12;
};

}  // namespace vibeloom::app
