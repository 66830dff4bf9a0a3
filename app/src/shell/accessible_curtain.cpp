/*
 * Answers accessibility queries for AccessibleCurtain through its own QAccessibleObject.
 * Completing a curtain registers curtainFactory, which creates a CurtainInterface for it. Child
 * count, lookup and hit test go through shownChildren(), which reads covered() on each call, so
 * covering empties the subtree with no cached list to refresh. setCovered() stores the flag before
 * it announces the change.
 */
#include "shell/accessible_curtain.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

namespace vibeloom::app {
namespace {

class CurtainInterface : public QAccessibleObject {
  public:
    explicit CurtainInterface(AccessibleCurtain* curtain) : QAccessibleObject(curtain) {}

    AccessibleCurtain* curtain() const { return static_cast<AccessibleCurtain*>(object()); }

    QList<QQuickItem*> shownChildren() const {
        if (curtain()->covered())
            return {};
        return curtain()->childItems();
    }

    // Climbs to the topmost item and reports the window as parent, passing over the items in
    // between. A curtain without a parent item falls back to its own window, or null.
    QAccessibleInterface* parent() const override {
        for (QQuickItem* item = curtain()->parentItem(); item; item = item->parentItem()) {
            if (item->parentItem() == nullptr && item->window())
                return QAccessible::queryAccessibleInterface(item->window());
        }
        return curtain()->window() ? QAccessible::queryAccessibleInterface(curtain()->window())
                                   : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        const QList<QQuickItem*> children = shownChildren();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }
    int childCount() const override { return int(shownChildren().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(shownChildren().indexOf(qobject_cast<QQuickItem*>(child->object())))
                     : -1;
    }
    // Goes backwards so that, where children 0 and 2 overlap, 2 is found first. A covered curtain
    // has a count of 0 and finds nothing.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface* found = child(i);
            if (found && found->rect().contains(x, y))
                return found;
        }
        return nullptr;
    }
    QAccessible::Role role() const override { return QAccessible::Pane; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = curtain()->covered() || !curtain()->isVisible();
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
    QRect rect() const override {
        const QQuickWindow* window = curtain()->window();
        if (!window)
            return {};
        const QRectF scene = curtain()->mapRectToScene(curtain()->boundingRect());
        return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }
    QWindow* window() const override { return curtain()->window(); }
};

// Returning null for other objects lets QAccessible ask the next factory.
QAccessibleInterface* curtainFactory(const QString&, QObject* object) {
    if (auto* curtain = qobject_cast<AccessibleCurtain*>(object))
        return new CurtainInterface(curtain);
    return nullptr;
}

}  // namespace

AccessibleCurtain::AccessibleCurtain(QQuickItem* parent) : QQuickItem(parent) {}

// Runs for each curtain; removing the factory before installing it avoids piling up duplicate
// entries.
void AccessibleCurtain::componentComplete() {
    QQuickItem::componentComplete();
    // Factories installed last are asked first: after Qt Quick's own.
    QAccessible::removeFactory(curtainFactory);
    QAccessible::installFactory(curtainFactory);
}

void AccessibleCurtain::setCovered(bool covered) {
    if (covered == covered_)
        return;
    covered_ = covered;
    emit coveredChanged();
    if (QAccessible::isActive()) {
        // The bit names which state changed, not its new value, so it is set for uncovering too.
        // Clients read the value from state(), which is why covered_ is updated first.
        QAccessible::State changed;
        changed.invisible = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace vibeloom::app
