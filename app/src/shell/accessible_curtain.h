#pragma once
// What lies behind a modal sheet, hidden from screen readers while it is
// covered: Qt Quick gives no way to take a subtree out of the accessibility
// tree, so this item answers for its children itself, and has none while
// `covered` holds. Each child must be an accessible node of its own (given
// an Accessible role), so that it names the curtain as its parent.
#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

namespace vibeloom::app {

class AccessibleCurtain : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)

  public:
    explicit AccessibleCurtain(QQuickItem* parent = nullptr);

    bool covered() const { return covered_; }
    void setCovered(bool covered);

  signals:
    void coveredChanged();

  protected:
    void componentComplete() override;

  private:
    bool covered_ = false;
};

}  // namespace vibeloom::app
