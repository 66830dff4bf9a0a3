#pragma once
// Serves the bundled Lucide SVG icons tinted to a colour:
// image://icons/<name>/<rrggbb>.
#include <QQuickImageProvider>

namespace vibeloom::app {

class IconImageProvider : public QQuickImageProvider {
  public:
    IconImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// The SVG text of a bundled icon with "currentColor" replaced; empty when unknown.
QByteArray tintedIconSvg(const QString& name, const QString& hexColor);

}  // namespace vibeloom::app
