#pragma once
// A filled lightning bolt sized like a glyph of the given pixel size.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

namespace vibeloom::app {

class BoltSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY appearanceChanged)
    Q_PROPERTY(int pixelSize READ pixelSize WRITE setPixelSize NOTIFY appearanceChanged)

  public:
    explicit BoltSymbol(QQuickItem* parent = nullptr);
    int pixelSize() const { return pixelSize_; }
    void setPixelSize(int size);
    void paint(QPainter* painter) override;

  signals:
    void appearanceChanged();

  private:
    QColor color_ = Qt::black;
    int pixelSize_ = 18;
};

}  // namespace vibeloom::app
