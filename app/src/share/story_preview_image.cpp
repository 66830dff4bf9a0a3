#include "share/story_preview_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <cstdlib>

#include "storypack/story_pack_config.h"

namespace vibeloom::app {
namespace {

// Rounded like a story on a phone, with a hairline so a white page stands
// out from a white box; drawn into the page's own pixels, so the scene holds
// one texture and nothing else.
QImage framed(const QImage& page, qreal ratio) {
    QImage out(page.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QRectF box = QRectF(QPointF(0, 0), page.size()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = page.width() * 0.035;
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(outline);
    painter.drawImage(0, 0, page);
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0, 0, 0, 46), ratio));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    return out;
}

}  // namespace

StoryPreviewImage::StoryPreviewImage(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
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

void StoryPreviewImage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// The neighbours too: a swipe shows them before the page changes.
bool StoryPreviewImage::nearShownPage() const {
    return sheet_ && page_ >= 0 && page_ < sheet_->previewCount() &&
           std::abs(page_ - sheet_->selectedPage()) <= 1;
}

QSGNode* StoryPreviewImage::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    QSizeF fitted(storypack::storySize.width, storypack::storySize.height);
    fitted.scale(size(), Qt::KeepAspectRatio);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (fitted * ratio).toSize();
    if (!nearShownPage() || pixels.isEmpty()) {
        delete node;  // and its texture with it
        drawnIdentity_ = nullptr;
        return nullptr;
    }
    const void* identity = sheet_->previewIdentity(page_);
    if (!node || drawnPixels_ != pixels || drawnIdentity_ != identity) {
        const QImage image = sheet_->previewImage(page_, pixels);
        if (image.isNull()) {
            delete node;
            drawnIdentity_ = nullptr;
            return nullptr;
        }
        delete node;  // a fresh node rather than trusting a swap to free the old texture
        node = window()->createImageNode();
        node->setTexture(window()->createTextureFromImage(framed(image, ratio)));
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        drawnPixels_ = pixels;
        drawnIdentity_ = identity;
    }
    node->setRect(QRectF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                         fitted.width(), fitted.height()));
    return node;
}

}  // namespace vibeloom::app
