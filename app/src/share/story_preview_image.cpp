#include "share/story_preview_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cstdlib>

#include "storypack/story_pack_config.h"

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
    if (sheet_) {
        connect(sheet_, &ShareSheetModel::stateChanged, this, [this] { update(); });
        connect(sheet_, &ShareSheetModel::selectedPageChanged, this, [this] { update(); });
    }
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

// The neighbours too: a swipe shows them before the page changes.
bool StoryPreviewImage::nearShownPage() const {
    return sheet_ && page_ >= 0 && page_ < sheet_->previewCount() &&
           std::abs(page_ - sheet_->selectedPage()) <= 1;
}

void StoryPreviewImage::paint(QPainter* painter) {
    if (!nearShownPage()) {
        scaled_ = QImage();
        scaledIdentity_ = nullptr;
        return;
    }
    QSizeF fitted(storypack::storySize.width, storypack::storySize.height);
    fitted.scale(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                        fitted.width(), fitted.height());
    // Kept until the size or the build changes: repaints cost no decoding.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (fitted * ratio).toSize();
    const void* identity = sheet_->previewIdentity(page_);
    if (scaled_.isNull() || scaledSize_ != pixels || scaledIdentity_ != identity) {
        scaled_ = sheet_->previewImage(page_, pixels);
        scaledSize_ = pixels;
        scaledIdentity_ = identity;
    }
    if (scaled_.isNull())
        return;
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
