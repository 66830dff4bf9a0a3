#pragma once
// The blurred silhouette of a short text (e.g. an emoji) in one colour: a
// soft glow placed behind the text itself. Drawn on the CPU because the
// software scene graph runs no shader effects.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>

namespace vibeloom::app {

class GlowShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER text_ NOTIFY appearanceChanged)
    Q_PROPERTY(int pixelSize MEMBER pixelSize_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY appearanceChanged)
    Q_PROPERTY(int blurRadius MEMBER blurRadius_ NOTIFY appearanceChanged)

  public:
    explicit GlowShadow(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

  signals:
    void appearanceChanged();

  private:
    void rebuild();

    QString text_;
    int pixelSize_ = 18;
    QColor color_ = Qt::black;
    int blurRadius_ = 6;
    QImage glow_;
};

// alpha of `image` blurred with radius `radius` (three box passes, close to a
// Gaussian), tinted with color (its alpha included).
QImage blurredSilhouette(const QImage& image, int radius, const QColor& color);

}  // namespace vibeloom::app
