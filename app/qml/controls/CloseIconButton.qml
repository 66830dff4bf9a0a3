import QtQuick
import QtQuick.Controls
import Vibeloom

// The borderless close button in a sheet's header.
ToolButton {
    id: button
    property real iconSize: 18

    padding: 2
    // Return and Enter press it too, as in KDE and GNOME apps.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    flat: true
    background: Item {
        FocusRing {
            visible: button.visualFocus
            inset: 0
            radius: width / 2
        }
    }
    contentItem: SymbolIcon {
        name: "circle-x-fill"
        color: Theme.secondaryText
        size: button.iconSize
    }
    Accessible.name: "Close"
    ToolTip.visible: hovered || visualFocus
    ToolTip.text: "Close (Esc)"
    ToolTip.delay: 500
}
