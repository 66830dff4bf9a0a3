import QtQuick

// One notch of a mouse wheel moves a list or page by the same distance every
// time; Qt's own wheel flick makes it depend on how fast the wheel turns. A
// touchpad's pixel deltas move the content by exactly that much.
WheelHandler {
    id: handler
    required property Flickable flickable
    property real notch: 72
    signal scrolled()

    target: null
    onWheel: event => {
        const f = handler.flickable
        const delta = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * handler.notch
        const top = f.originY - f.topMargin
        const bottom = Math.max(top, f.originY + f.contentHeight + f.bottomMargin - f.height)
        f.cancelFlick()
        f.contentY = Math.max(top, Math.min(bottom, f.contentY - delta))
        event.accepted = true
        handler.scrolled()
    }
}
