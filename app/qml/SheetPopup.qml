import QtQuick
import QtQuick.Controls
import Vibeloom

// A modal sheet over the window, created open; the window grows to hold its
// smallest size, like a sheet on the Mac.
Popup {
    id: popup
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
    width: Math.min(maximumWidth, Math.max(minimumWidth, Math.min(idealWidth, parent ? parent.width - 48 : idealWidth)))
    height: Math.max(minimumHeight, Math.min(idealHeight, parent ? parent.height - 48 : idealHeight))

    background: Rectangle {
        color: Theme.palette.window
        radius: 12
        border.color: Theme.hairline
        border.width: 1
    }

    Component.onCompleted: {
        const win = popup.parent ? popup.parent.Window.window : null
        if (win) {
            if (win.width < minimumWidth + 48) win.width = minimumWidth + 48
            if (win.height < minimumHeight + 48) win.height = minimumHeight + 48
        }
        open()
    }
}
