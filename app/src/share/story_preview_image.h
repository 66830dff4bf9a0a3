#pragma once
// One built page of a share sheet, scaled to fit its item with its aspect
// ratio kept and centred. It decodes its page from the sheet's PNG bytes at
// the size it is drawn, and only while the page is shown or next to it, so
// an open sheet holds a few small pages rather than eight full ones.
#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

#include "share/share_sheet_model.h"

namespace vibeloom::app {

class StoryPreviewImage : public QQuickPaintedItem {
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

    void paint(QPainter* painter) override;

  signals:
    void sheetChanged();
    void pageChanged();

  private:
    QPointer<ShareSheetModel> sheet_;
    int page_ = 0;
    bool nearShownPage() const;

    QImage scaled_;
    QSize scaledSize_;  // asked for; the page's ratio may make scaled_ a pixel smaller
    const void* scaledIdentity_ = nullptr;
};

}  // namespace vibeloom::app
