#pragma once
// One built page of a share sheet, scaled to fit its item with its aspect
// ratio kept and centred. It decodes its page from the sheet's PNG bytes at
// the size it is drawn, and holds it only while the page is shown or next to
// it, as one texture: an open sheet holds a few small pages rather than
// eight full ones and their painted copies.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

#include "share/share_sheet_model.h"

namespace vibeloom::app {

class StoryPreviewImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vibeloom::app::ShareSheetModel* sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)

  public:
    explicit StoryPreviewImage(QQuickItem* parent = nullptr);

    ShareSheetModel* sheet() const { return sheet_; }
    void setSheet(ShareSheetModel* sheet);
    int page() const { return page_; }
    void setPage(int page);

  signals:
    void sheetChanged();
    void pageChanged();

  protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

  private:
    bool nearShownPage() const;

    QPointer<ShareSheetModel> sheet_;
    int page_ = 0;
    // What the node's texture shows; read and written while the scene syncs.
    QSize drawnPixels_;
    const void* drawnIdentity_ = nullptr;
};

}  // namespace vibeloom::app
