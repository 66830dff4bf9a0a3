import QtQuick
import QtQuick.Controls
import Vibeloom

// Keyboard scrolling for a page or list, and the keyboard focus kept in view:
// Tab to a control below the fold brings it up, as a browser does. With
// `followTop` the view stays at its top while its content still grows (a
// header that gets its final height late) until the user scrolls it.
Item {
    id: keeper
    required property Flickable flickable
    property bool followTop: false
    // Room left around a revealed control, so its focus ring shows too.
    property real revealMargin: 12
    property real lineStep: 48

    visible: false

    readonly property real topY: flickable.originY - flickable.topMargin
    readonly property real bottomY: Math.max(topY, flickable.originY + flickable.contentHeight
                                             + flickable.bottomMargin - flickable.height)

    function scrollTo(y) {
        flickable.cancelFlick()
        flickable.contentY = Math.max(topY, Math.min(bottomY, y))
    }

    // The user moved the view: the top no longer holds it.
    function userScrolled() { followTop = false }

    // Up/Down, Page Up/Down, Space (Shift+Space back), Home/End; true when it
    // scrolled. Keys a focused control wants never get here.
    function handleKey(event) {
        const page = Math.max(lineStep, flickable.height * 0.9)
        const plain = (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
        const ctrl = event.modifiers === Qt.ControlModifier
        let target
        if (event.key === Qt.Key_Down && plain) target = flickable.contentY + lineStep
        else if (event.key === Qt.Key_Up && plain) target = flickable.contentY - lineStep
        else if (event.key === Qt.Key_PageDown && plain) target = flickable.contentY + page
        else if (event.key === Qt.Key_PageUp && plain) target = flickable.contentY - page
        else if (event.key === Qt.Key_Space && plain) target = flickable.contentY + page
        else if (event.key === Qt.Key_Space && event.modifiers === Qt.ShiftModifier) target = flickable.contentY - page
        else if (event.key === Qt.Key_Home && (plain || ctrl)) target = topY
        else if (event.key === Qt.Key_End && (plain || ctrl)) target = bottomY
        else return false
        userScrolled()
        scrollTo(target)
        return true
    }

    function holdsItem(item) {
        for (let it = item; it; it = it.parent) {
            if (it === flickable.contentItem) return true
            if (it === flickable) return false
        }
        return false
    }

    function reveal(item) {
        if (!item || !holdsItem(item)) return
        const box = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
        const viewTop = flickable.contentY
        const viewBottom = viewTop + flickable.height
        let target = viewTop
        if (box.y + box.height + revealMargin > viewBottom)
            target = box.y + box.height + revealMargin - flickable.height
        if (box.y - revealMargin < target)
            target = box.y - revealMargin
        if (target !== viewTop) {
            userScrolled()
            scrollTo(target)
        }
    }

    function keepTop() {
        if (followTop) {
            flickable.cancelFlick()
            flickable.contentY = topY
        }
    }

    Connections {
        target: keeper.flickable
        function onMovementStarted() { keeper.userScrolled() }
        function onOriginYChanged() { keeper.keepTop() }
        function onContentHeightChanged() { keeper.keepTop() }
        function onHeightChanged() { keeper.keepTop() }
    }
    Connections {
        target: keeper.flickable.ScrollBar.vertical
        function onPressedChanged() { keeper.userScrolled() }
    }
    Connections {
        target: keeper.Window.window
        function onActiveFocusItemChanged() { keeper.reveal(keeper.Window.activeFocusItem) }
    }
    Component.onCompleted: keepTop()
}
