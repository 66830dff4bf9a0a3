import QtQuick
import QtQuick.Controls
import Vibeloom

// The bordered button beside ProminentButton: the same shape and size, so
// every screen and dialog shows one style of button.
Button {
    id: button
    padding: 8
    // Stated, not derived: Qt 6.8 leaves a button unnamed whose content item
    // draws the text (the share sheet's "Save PNGs…").
    Accessible.name: text
    // Return and Enter press it too, as in KDE and GNOME apps.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    leftPadding: 16
    rightPadding: 16

    contentItem: Label {
        text: button.text
        font: button.font
        color: button.enabled ? Theme.text : Theme.faint
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
    background: Rectangle {
        implicitHeight: 30
        radius: 8
        color: button.down ? Qt.darker(Theme.control, 1.12) : (button.hovered ? Qt.lighter(Theme.control, 1.04) : Theme.control)
        border.color: Theme.controlBorder
        border.width: 1
        opacity: button.enabled ? 1 : 0.6
        FocusRing {
            visible: button.visualFocus
            radius: 11
        }
    }
}
