import QtQuick
import QtQuick.Controls
import Vibeloom

// The bordered button beside ProminentButton: the same shape and size, so
// every screen and dialog shows one style of button.
Button {
    id: button
    padding: 8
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
