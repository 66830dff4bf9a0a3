import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Opens the read-only view of the request texts a feature sends.
ToolButton {
    id: button
    padding: 2
    // Return and Enter press it too, as in KDE and GNOME apps.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    leftPadding: 0
    rightPadding: 4
    Accessible.name: "Preview what will be sent"
    background: Item {
        FocusRing {
            visible: button.visualFocus
            inset: -1
            radius: 5
        }
    }
    contentItem: RowLayout {
        spacing: 5
        SymbolIcon {
            name: "eye"
            color: Theme.secondaryText
            size: 13
        }
        Label {
            text: "Preview what will be sent"
            font.pointSize: Theme.caption
            font.underline: button.hovered
            color: button.hovered ? Theme.text : Theme.secondaryText
        }
    }
}
