/*
 * Turns text into a tinted, blurred image in two stages. A property change measures the text, sets
 * the implicit size with room for the blur and drops the cached image. The next paint draws the
 * glyphs into an offscreen image, keeps their alpha, blurs it along rows and then columns, and
 * caches the coloured result. Later paints reuse that cache until a property changes again.
 */
#include "glow_shadow.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <vector>

namespace vibeloom::app {
namespace {

// One horizontal box-blur pass over an alpha plane of width × height.
void boxBlurRows(std::vector<float>& plane, int width, int height, int radius) {
    // Results go to a separate row because the running sum still has to subtract the original
    // values of pixels already passed.
    std::vector<float> row(static_cast<size_t>(width));
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        float* line = plane.data() + static_cast<ptrdiff_t>(y) * width;
        float sum = 0;
        // Pixels outside the row count as zero while the divisor stays the full window, so alpha
        // fades towards the image edge.
        for (int x = -radius; x <= radius; ++x) sum += (x >= 0 && x < width) ? line[x] : 0;
        for (int x = 0; x < width; ++x) {
            row[static_cast<size_t>(x)] = sum * scale;
            const int out = x - radius;
            const int in = x + radius + 1;
            if (out >= 0)
                sum -= line[out];
            if (in < width)
                sum += line[in];
        }
        std::copy(row.begin(), row.end(), line);
    }
}

// The result is height wide and width high: in a plane 3 wide and 2 high, the value at x 2, y 0
// moves from index 2 to index 4.
std::vector<float> transposed(const std::vector<float>& plane, int width, int height) {
    std::vector<float> out(plane.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<size_t>(x) * height + y] = plane[static_cast<size_t>(y) * width + x];
    return out;
}

}  // namespace

QImage blurredSilhouette(const QImage& image, int radius, const QColor& color) {
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width();
    const int height = source.height();
    std::vector<float> plane(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) plane[static_cast<size_t>(y) * width + x] = qAlpha(line[x]);
    }
    // Three box passes of a third of the radius each approximate a Gaussian.
    const int passRadius = std::max(1, radius / 3 + (radius % 3 ? 1 : 0));
    for (int pass = 0; pass < 3; ++pass) boxBlurRows(plane, width, height, passRadius);
    plane = transposed(plane, width, height);
    // The plane is on its side here, so width and height swap and the row pass blurs columns.
    for (int pass = 0; pass < 3; ++pass) boxBlurRows(plane, height, width, passRadius);
    plane = transposed(plane, height, width);

    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float alpha = plane[static_cast<size_t>(y) * width + x] / 255.0f * color.alphaF();
            QColor pixel = color;
            pixel.setAlphaF(std::clamp(alpha, 0.0f, 1.0f));
            line[x] = qPremultiply(pixel.rgba());
        }
    }
    return out;
}

GlowShadow::GlowShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &GlowShadow::appearanceChanged, this, &GlowShadow::rebuild);
    // No change signal has fired for the default values, so the first size is set directly.
    rebuild();
}

void GlowShadow::rebuild() {
    // Only the size now; the blur waits for the first paint.
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize_);
    const QSizeF textSize = QFontMetricsF(font).size(Qt::TextSingleLine, text_);
    const int margin = 2 * blurRadius_;
    setImplicitSize(std::ceil(textSize.width()) + 2 * margin,
                    std::ceil(textSize.height()) + 2 * margin);
    glow_ = QImage();
    update();
}

void GlowShadow::paint(QPainter* painter) {
    if (glow_.isNull()) {
        QFont font = QGuiApplication::font();
        font.setPixelSize(pixelSize_);
        const QFontMetricsF metrics(font);
        const int margin = 2 * blurRadius_;
        QImage glyphs(QSize(int(implicitWidth()), int(implicitHeight())),
                      QImage::Format_ARGB32_Premultiplied);
        glyphs.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is read for blurring.
            QPainter glyphPainter(&glyphs);
            glyphPainter.setFont(font);
            // The point given is the baseline, so adding the ascent puts the top of the text line
            // at the margin.
            glyphPainter.drawText(QPointF(margin, margin + metrics.ascent()), text_);
        }
        glow_ = blurredSilhouette(glyphs, blurRadius_, color_);
    }
    painter->drawImage(QPointF(0, 0), glow_);
}

}  // namespace vibeloom::app
