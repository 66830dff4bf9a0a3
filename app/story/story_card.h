#pragma once
// A story card: a continuous-corner rectangle, filled, with its border drawn
// inside the edge.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

namespace vibeloom::app {

class StoryCard : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor borderColor MEMBER borderColor_ NOTIFY appearanceChanged)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth_ NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius MEMBER radius_ NOTIFY appearanceChanged)

  public:
    explicit StoryCard(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

  signals:
    void appearanceChanged();

  private:
    // The story theme's card.
    QColor color_ = QColor(0, 0, 0, 10);
    QColor borderColor_ = QColor::fromRgbF(0, 0.478f, 1, 0.14f);
    qreal borderWidth_ = 1;
    qreal radius_ = 26;
};

}  // namespace vibeloom::app
