#include "share/story_preview_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

namespace vibeloom::app {

StoryPreviewImage::StoryPreviewImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void StoryPreviewImage::setSheet(ShareSheetModel* sheet) {
    if (sheet_ == sheet)
        return;
    if (sheet_)
        sheet_->disconnect(this);
    sheet_ = sheet;
    if (sheet_)
        connect(sheet_, &ShareSheetModel::stateChanged, this, [this] { update(); });
    emit sheetChanged();
    update();
}

void StoryPreviewImage::setPage(int page) {
    if (page_ == page)
        return;
    page_ = page;
    emit pageChanged();
    update();
}

void StoryPreviewImage::paint(QPainter* painter) {
    if (!sheet_ || page_ < 0 || page_ >= sheet_->previewCount())
        return;
    const QImage& image = sheet_->previewImage(page_);
    QSizeF fitted = image.size();
    fitted.scale(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                        fitted.width(), fitted.height());
    // Drawing a 1080 × 1920 page straight into a few hundred points aliases
    // its text; a smooth scaled copy, kept until the size changes, does not.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (fitted * ratio).toSize();
    if (scaled_.size() != pixels || scaledKey_ != image.cacheKey()) {
        scaled_ = image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaledKey_ = image.cacheKey();
    }
    // Rounded like a story on a phone, with a hairline so a white page
    // stands out from a white box.
    const qreal radius = target.width() * 0.035;
    QPainterPath outline;
    outline.addRoundedRect(target.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->save();
    painter->setClipPath(outline);
    painter->drawImage(target, scaled_);
    painter->restore();
    painter->setPen(QPen(QColor(0, 0, 0, 46), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline);
}

}  // namespace vibeloom::app
