import QtQuick
import QtQuick.Controls
import Vibeloom

// An on/off switch drawn in the app's colours, with the same focus mark as
// its buttons; the plain style's grey squares read as neither on nor off.
Switch {
    id: toggle
    spacing: 8

    indicator: Rectangle {
        implicitWidth: 36
        implicitHeight: 20
        x: toggle.leftPadding
        y: (toggle.height - height) / 2
        radius: height / 2
        color: toggle.checked ? Theme.blue : Theme.quaternaryText
        border.color: toggle.checked ? Theme.blue : Theme.controlBorder
        border.width: 1
        opacity: toggle.enabled ? 1 : 0.5
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: 2
            x: toggle.checked ? parent.width - width - 2 : 2
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.15)
            Behavior on x { NumberAnimation { duration: 120 } }
        }
        FocusRing {
            visible: toggle.visualFocus
            radius: parent.radius + 3
        }
    }
    contentItem: Label {
        leftPadding: toggle.indicator.width + toggle.spacing
        text: toggle.text
        color: toggle.enabled ? Theme.text : Theme.faint
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
}
