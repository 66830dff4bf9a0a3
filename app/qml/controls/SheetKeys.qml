import QtQuick
import QtQuick.Templates as T

// What every sheet does for the keyboard: Ctrl+W closes it as Escape does,
// and when it closes the focus goes back to where it was when it opened
// (the button that opened it), not to the window at large. The window counts
// the sheets that are open, to hide what is behind them from screen readers.
Shortcut {
    id: keys
    required property T.Popup sheet
    // Another sheet is open over this one: that one gets Ctrl+W.
    property bool covered: false
    property Item focusBefore: null
    property var window: null
    property bool counted: false

    sequence: "Ctrl+W"
    enabled: sheet.opened && !covered
    onActivated: sheet.close()

    function count(up) {
        if (up === counted || !window || window.openSheets === undefined) return
        counted = up
        window.openSheets += up ? 1 : -1
    }

    readonly property Connections tracker: Connections {
        target: keys.sheet
        function onAboutToShow() {
            const host = keys.sheet.parent
            keys.focusBefore = host ? host.Window.activeFocusItem : null
            keys.window = host ? host.Window.window : null
            keys.count(true)
        }
        function onClosed() {
            keys.count(false)
            const back = keys.focusBefore
            if (back && back.visible && back.enabled) back.forceActiveFocus(Qt.TabFocusReason)
        }
    }
    Component.onDestruction: count(false)
}
