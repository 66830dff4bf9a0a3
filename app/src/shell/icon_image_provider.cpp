/*
 * Turns an icon id into a tinted image: the id is split at its first slash, the bundled SVG is
 * loaded with the colour written into its text, and the result is drawn on a transparent canvas.
 * An unknown name or invalid SVG leaves that canvas blank at the requested size.
 */
#include "shell/icon_image_provider.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace vibeloom::app {
namespace {

constexpr int kDefaultSize = 24;

// The name becomes part of a resource path, so dots and slashes are not accepted.
bool isIconName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9-]+$"));
    return pattern.match(name).hasMatch();
}

bool isHexColor(const QString& hex) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    return pattern.match(hex).hasMatch();
}

}  // namespace

IconImageProvider::IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QByteArray tintedIconSvg(const QString& name, const QString& hexColor) {
    if (!isIconName(name))
        return {};
    QFile file(QStringLiteral(":/Vibeloom/icons/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // QML writes colours with alpha as #aarrggbb; SVG wants #rrggbb.
    const QString rgb = isHexColor(hexColor) ? hexColor.right(6) : QStringLiteral("000000");
    // "80ff0000" loses its alpha and tints with #ff0000; a missing or malformed colour gives
    // black.
    svg.replace("currentColor", "#" + rgb.toLatin1());
    return svg;
}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? id : id.left(slash);
    const QString color = slash < 0 ? QString() : id.mid(slash + 1);
    // Each side falls back separately: a request for 48 × 0 gives 48 × 24.
    const QSize target(requestedSize.width() > 0 ? requestedSize.width() : kDefaultSize,
                       requestedSize.height() > 0 ? requestedSize.height() : kDefaultSize);
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(tintedIconSvg(name, color));
    if (renderer.isValid()) {
        // The painter's scope ends before the image is returned, so painting on it has finished.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    if (size)
        *size = target;
    return image;
}

}  // namespace vibeloom::app
