#pragma once
// A story card: a continuous-corner rectangle, filled, with its border drawn
// inside the edge. Drawn once into the image its node shows: a painted item
// would hold its pixels twice (its pixmap and the texture made from it), and
// cards cover most of a 1080 × 1920 page.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickItem>

class QPainter;

namespace vibeloom::app {

class StoryCard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor borderColor MEMBER borderColor_ NOTIFY appearanceChanged)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth_ NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius MEMBER radius_ NOTIFY appearanceChanged)

  public:
    explicit StoryCard(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) const;

  signals:
    void appearanceChanged();

  protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

  private:
    // The story theme's card.
    QColor color_ = QColor(0, 0, 0, 10);
    QColor borderColor_ = QColor::fromRgbF(0, 0.478f, 1, 0.14f);
    qreal borderWidth_ = 1;
    qreal radius_ = 26;
    bool imageStale_ = true;
    qreal drawnRatio_ = 0;
};

}  // namespace vibeloom::app
