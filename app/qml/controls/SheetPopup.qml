import QtQuick
import QtQuick.Controls
import Vibeloom

// A modal sheet over the window, created open. It keeps at least its minimum
// size while the window has room for it, and otherwise takes what the window
// has, so the window never has to grow for a sheet. Its title is what a
// screen reader calls it; the content draws its own heading.
Dialog {
    id: popup
    property alias covered: keys.covered
    property int minimumWidth: 560
    property int minimumHeight: 680
    property int idealWidth: 700
    property int idealHeight: 820
    property int maximumWidth: 900

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 8
    header: null
    readonly property real roomWidth: parent ? parent.width : idealWidth + 48
    readonly property real roomHeight: parent ? parent.height : idealHeight + 48
    width: Math.min(maximumWidth, Math.max(Math.min(idealWidth, roomWidth - 48), Math.min(minimumWidth, roomWidth - 16)))
    height: Math.max(Math.min(idealHeight, roomHeight - 48), Math.min(minimumHeight, roomHeight - 16))

    background: Rectangle {
        color: Theme.palette.window
        radius: 12
        border.color: Theme.hairline
        border.width: 1
    }

    // Qt 6.4 leaves the popup itself out of the accessibility tree: the content is the dialog.
    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.title
    }

    SheetKeys {
        id: keys
        sheet: popup
    }

    Component.onCompleted: open()
}
