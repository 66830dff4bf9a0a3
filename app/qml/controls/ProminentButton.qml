import QtQuick
import QtQuick.Controls
import Vibeloom

// The filled accent button (Fusion draws "highlighted" as a mere outline).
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
