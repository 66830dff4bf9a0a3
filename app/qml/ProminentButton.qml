import QtQuick
import QtQuick.Controls
import Vibeloom

// The filled accent button (Fusion draws "highlighted" as a mere outline).
Button {
    id: button
    padding: 8
    leftPadding: 16
    rightPadding: 16

    contentItem: Label {
        text: button.text
        font: button.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
    background: Rectangle {
        implicitHeight: 30
        radius: 8
        color: button.down ? Qt.darker(Theme.blue, 1.25) : (button.hovered ? Qt.lighter(Theme.blue, 1.08) : Theme.blue)
        opacity: button.enabled ? 1 : 0.45
        FocusRing {
            visible: button.visualFocus
            radius: 11
        }
    }
}
